/* A C99 host of the UTF-8 functions of tamsel_c.h: documents of each
 * character set read and changed through UTF-8 strings, the size query and
 * the copy into buffers of every size that matters, the path limit, the
 * refusal of what is not UTF-8, and the message of every error code. Exits
 * with 0 when all gave what they should, else with 1 after naming each check
 * that failed. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tamsel_c.h>
#include <wchar.h>
#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

/* Shared by the whole program: Check raises it, no test resets it, and main turns it into the exit
   status. As a static it starts at 0. */
static int failures;

/* A failed check is counted and printed, but the test goes on, so one run names every check that
   fails. The condition is worked out before the call. Where it joins a library call and
   LastErrorIs with &&, the call runs first and the error read is the one that call left. */
static void Check(int passed, const char* what) {
    if (passed) return;
    ++failures;
    printf("failed: %s\n", what);
}

/* Compares the whole code, including the part that holds the system's error. It suits codes whose
   full value is known beforehand; the file errors, whose system part differs between platforms,
   are compared through TAMSEL_ERROR_REASON instead. It has to follow the call it asks about,
   before another library call. */
static int LastErrorIs(int32_t code) { return tamsel_last_error(NULL) == code; }

/* The value of section and key as UTF-8 equals expected. */
static int Reads(void* document, const char* section, const char* key, const char* expected) {
    char buffer[64];
    /* The buffer takes at most 63 bytes and a NUL, so 99 cannot be the length of a text that fits.
       A call that succeeds without setting the length is caught by the comparison below. */
    size_t length = 99;
    return tamsel_get_utf8(document, section, key, buffer, sizeof buffer, &length) == 1 &&
           strcmp(buffer, expected) == 0 && length == strlen(expected) && LastErrorIs(TAMSEL_ERROR_NONE);
}

/* The bytes of a file equal expected, its count bytes. */
static int FileHolds(const char* path, const char* expected, size_t count) {
    /* Longer than any contents the tests expect. A file with surplus bytes therefore gives a
       larger count than expected and fails, rather than matching on its first bytes. */
    char bytes[256];
    /* Binary mode keeps Windows from turning "\r\n" into "\n", which would hide the line ends the
       tests compare. */
    FILE* file = fopen(path, "rb");
    size_t got;
    if (!file) return 0;
    got = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    return got == count && memcmp(bytes, expected, count) == 0;
}

static void Windows1252Document(void) {
    /* "café" and "naïve" in Windows-1252 */
    static const char text[] = "[caf\xE9]\r\nname = na\xEFve\r\n";
    const char path[] = "tamsel-utf8-1252.ini";
    char name[16];
    size_t length = 0;
    /* The size less 1 leaves out the NUL the compiler adds to the literal, which would otherwise
       count as a byte of the document. */
    void* document = tamsel_open_bytes(text, sizeof text - 1);
    Check(document != NULL && LastErrorIs(TAMSEL_ERROR_NONE), "open Windows-1252 bytes");
    /* The length is in bytes of UTF-8, not in characters or in bytes of the document: "caf" takes
       3 and the "é", one byte in Windows-1252, takes 2, which makes 5. */
    Check(tamsel_section_name_utf8(document, 0, name, sizeof name, &length) == 1 && strcmp(name, "caf\xC3\xA9") == 0 &&
              length == 5,
          "name a Windows-1252 section in UTF-8");
    Check(Reads(document, "caf\xC3\xA9", "name", "na\xC3\xAFve"), "read a Windows-1252 value in UTF-8");
    Check(tamsel_key_name_utf8(document, 0, 0, name, sizeof name, &length) == 1 && strcmp(name, "name") == 0 &&
              length == 4,
          "name a key by position");
    /* The euro sign is 0x80 in Windows-1252; the check mark has no byte there. */
    Check(tamsel_set_utf8(document, "caf\xC3\xA9", "price", "5 \xE2\x82\xAC") == 1 && LastErrorIs(TAMSEL_ERROR_NONE),
          "store UTF-8 into a Windows-1252 document");
    /* The store succeeds although the document's character set has no check mark. The loss shows
       in the file, where a "?" stands in its place. */
    Check(tamsel_set_utf8(document, "caf\xC3\xA9", "mark", "\xE2\x9C\x93") == 1, "store what Windows-1252 lacks");
    Check(tamsel_save_utf8(document, path, 0) == 1 && LastErrorIs(TAMSEL_ERROR_NONE), "save to a UTF-8 path");
    {
        /* The two stored keys follow the key already there, in the order they were stored, with
           the same spaces around "=" and the same "\r\n". The euro sign has become the single byte
           0x80. */
        static const char saved[] = "[caf\xE9]\r\nname = na\xEFve\r\nprice = 5 \x80\r\nmark = ?\r\n";
        Check(FileHolds(path, saved, sizeof saved - 1), "write the document's own character set");
    }
    Check(tamsel_close(document) == 1, "close the Windows-1252 document");
    remove(path);
}

static void Utf8Document(void) {
    /* "général", "日本", and a character beyond the 16-bit range. */
    const char path[] = "tamsel-utf8-caf\xC3\xA9.ini";
    static const char text[] = "[g\xC3\xA9n\xC3\xA9ral]\nk = \xE6\x97\xA5\xE6\x9C\xAC\n";
    const char beyond[] = "\xF0\x9F\x98\x80";
    char value[16];
    size_t length = 0;
    void* document = tamsel_open_bytes(text, sizeof text - 1);
    Check(document != NULL, "open UTF-8 bytes");
    /* Just the ASCII letters differ in case from the document's names. The "é" is given as the
       same two bytes in both, so the check does not ask for folding beyond ASCII. */
    Check(Reads(document, "G\xC3\xA9N\xC3\xA9RAL", "K", "\xE6\x97\xA5\xE6\x9C\xAC"),
          "read a UTF-8 value, names folded in ASCII");
    Check(tamsel_set_utf8(document, "g\xC3\xA9n\xC3\xA9ral", beyond, beyond) == 1, "store a key beyond 16 bits");
    Check(Reads(document, "g\xC3\xA9n\xC3\xA9ral", beyond, beyond), "read it back whole");
    /* Positions count from 0: "k" is key 0, and the key just stored comes after it as key 1. Its
       value is one character of four UTF-8 bytes, hence the length 4. */
    Check(tamsel_key_value_utf8(document, 0, 1, value, sizeof value, &length) == 1 && strcmp(value, beyond) == 0 &&
              length == 4,
          "read a value by position");
    Check(tamsel_save_utf8(document, path, 0) == 1, "save under a name beyond ASCII");
    Check(tamsel_close(document) == 1, "close the UTF-8 document");

    document = tamsel_open_file_utf8(path, 0);
    Check(document != NULL && LastErrorIs(TAMSEL_ERROR_NONE), "open a file by its UTF-8 name");
    Check(Reads(document, "g\xC3\xA9n\xC3\xA9ral", beyond, beyond), "find the stored key in the file");
    Check(tamsel_delete_key_utf8(document, "g\xC3\xA9n\xC3\xA9ral", beyond) == 1 && LastErrorIs(TAMSEL_ERROR_NONE),
          "delete a key by UTF-8 names");
    /* The same delete a second time has nothing left to remove. It returns 0 as a refusal does,
       and the error code is what tells a missing key from a bad argument. */
    Check(tamsel_delete_key_utf8(document, "g\xC3\xA9n\xC3\xA9ral", beyond) == 0 && LastErrorIs(TAMSEL_ERROR_NOT_FOUND),
          "say that no key was deleted");
    /* With a null path the document goes back to the file it was opened from. The key is already
       deleted at this point and the section is not, so the file should hold the section with "k"
       alone. */
    Check(tamsel_save_utf8(document, NULL, 0) == 1, "save to the path it was loaded from");
    /* This deletion comes after the save and is not saved itself. When the file is opened again
       below, the section must still be there. */
    Check(tamsel_delete_section_utf8(document, "G\xC3\xA9N\xC3\xA9RAL") == 1 && LastErrorIs(TAMSEL_ERROR_NONE),
          "delete a section by its UTF-8 name");
    Check(tamsel_delete_section_utf8(document, "g\xC3\xA9n\xC3\xA9ral") == 0 && LastErrorIs(TAMSEL_ERROR_NOT_FOUND),
          "say that no section was deleted");
    Check(tamsel_close(document) == 1, "close the reopened document");

    document = tamsel_open_file_utf8(path, 0);
    /* Shows which changes reached the file: "k" is still there, so the section's deletion stayed
       in memory, and the other key is gone, so the save without a path did write. The length, left
       over from an earlier call, must be set to 0 for the missing key. */
    Check(Reads(document, "g\xC3\xA9n\xC3\xA9ral", "k", "\xE6\x97\xA5\xE6\x9C\xAC") &&
              tamsel_get_utf8(document, "g\xC3\xA9n\xC3\xA9ral", beyond, value, sizeof value, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NOT_FOUND) && length == 0,
          "keep what the save without a path wrote");
    tamsel_close(document);
#if defined(_WIN32)
    /* The narrow remove would take the bytes of the name in the process's code page rather than as
       UTF-8, so on Windows the file is removed by its wide name. */
    _wremove(L"tamsel-utf8-caf\u00E9.ini");
#else
    remove(path);
#endif
    /* Null bytes are accepted with a length of 0; Refusals checks that the same null with a length
       of 1 is an error. */
    document = tamsel_open_bytes(NULL, 0);
    Check(document != NULL && LastErrorIs(TAMSEL_ERROR_NONE), "open no bytes as an empty document");
    tamsel_close(document);
}

/* UTF-16 of 16-bit units, little-endian: "[café]\nk = 日😀\n" after its
 * byte order mark, the last character a surrogate pair. */
static const char kUtf16Text[] = "\xFF\xFE[\0c\0a\0f\0\xE9\0]\0\n\0k\0 \0=\0 \0\xE5\x65\x3D\xD8\x00\xDE\n\0";

static void Utf16Document(void) {
    const char path[] = "tamsel-utf8-utf16.ini";
    /* The document's first text unchanged, byte order mark included, and then the stored line in
       the same 16-bit units, low byte first: "é" is E9 00 and the euro sign AC 20. */
    static const char saved[] =
        "\xFF\xFE[\0c\0a\0f\0\xE9\0]\0\n\0k\0 \0=\0 \0\xE5\x65\x3D\xD8\x00\xDE\n\0"
        "v\0 \0=\0 \0\xE9\0\xAC\x20\n\0";
    char name[16];
    size_t length = 0;
    /* The length has to come from sizeof: every ASCII character here has a zero byte as its second
       half, so strlen would stop after the "[". */
    void* document = tamsel_open_bytes(kUtf16Text, sizeof kUtf16Text - 1);
    Check(document != NULL && LastErrorIs(TAMSEL_ERROR_NONE), "open UTF-16 bytes");
    Check(tamsel_charset(document) == TAMSEL_CHARSET_UTF16LE, "read them as UTF-16");
    Check(tamsel_section_name_utf8(document, 0, name, sizeof name, &length) == 1 && strcmp(name, "caf\xC3\xA9") == 0 &&
              length == 5,
          "name a UTF-16 section in UTF-8");
    /* The value is two characters but three 16-bit units. In UTF-8 "日" takes 3 bytes, and the pair
       D83D DE00 must be joined into one character of 4 bytes, not turned into two of 3. */
    Check(Reads(document, "caf\xC3\xA9", "k", "\xE6\x97\xA5\xF0\x9F\x98\x80"),
          "read a UTF-16 value with a surrogate pair in UTF-8");
    Check(tamsel_set_utf8(document, "caf\xC3\xA9", "v", "\xC3\xA9\xE2\x82\xAC") == 1, "store UTF-8 into UTF-16");
    Check(tamsel_save_utf8(document, path, 0) == 1 && FileHolds(path, saved, sizeof saved - 1),
          "save the document as UTF-16");
    tamsel_close(document);
    document = tamsel_open_file_utf8(path, 0);
    Check(Reads(document, "caf\xC3\xA9", "v", "\xC3\xA9\xE2\x82\xAC"), "read the UTF-16 file back");
    tamsel_close(document);
    remove(path);
}

/* The size of a text, asked for before it is copied. */
static void SizeQuery(void) {
    static const char text[] = "[s]\nurl = https://example.org/a/long/path\n";
    const char url[] = "https://example.org/a/long/path";
    /* Holds a known text, so that a refused call which writes even part of the value, or just a
       NUL, is noticed. With 8 bytes it is too small for the 31 bytes of the URL. */
    char small[8] = "unset";
    char exact[sizeof url];
    size_t length = 0;
    void* document = tamsel_open_bytes(text, sizeof text - 1);
    Check(tamsel_get_utf8(document, "s", "url", NULL, 0, &length) == 0 && length == strlen(url) &&
              LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL),
          "tell the size with a null buffer");
    Check(tamsel_get_utf8(document, "s", "url", small, sizeof small, &length) == 0 && length == strlen(url) &&
              strcmp(small, "unset") == 0 && LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL),
          "tell the size with a small buffer, left as it was");
    /* A capacity of 31 equals the length told but has no byte for the NUL, so it is refused. The
       next call offers 32 and succeeds, which also shows that the length pointer may be null. */
    Check(tamsel_get_utf8(document, "s", "url", exact, strlen(url), &length) == 0, "leave room for the NUL");
    Check(tamsel_get_utf8(document, "s", "url", exact, sizeof exact, NULL) == 1 && strcmp(exact, url) == 0,
          "copy into a buffer of the size told");
    Check(tamsel_section_name_utf8(document, 0, NULL, 0, &length) == 0 && length == 1, "tell a section name's size");
    Check(tamsel_key_name_utf8(document, 0, 0, NULL, 0, &length) == 0 && length == 3, "tell a key name's size");
    Check(tamsel_key_value_utf8(document, 0, 0, small, sizeof small, &length) == 0 && length == strlen(url),
          "tell a value's size by position");
    /* The document has one section, so index 1 is past the end. A length of 0 with the not-found
       code sets this apart from a small buffer, where the length is that of the text. */
    Check(tamsel_section_name_utf8(document, 1, small, sizeof small, &length) == 0 && length == 0 &&
              LastErrorIs(TAMSEL_ERROR_NOT_FOUND),
          "name no section past the last");
    Check(
        tamsel_key_name_utf8(document, 0, 1, small, sizeof small, &length) == 0 && LastErrorIs(TAMSEL_ERROR_NOT_FOUND),
        "name no key past the last");
    Check(tamsel_key_value_utf8(document, 0, -1, small, sizeof small, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NOT_FOUND),
          "read no value before the first");
    tamsel_close(document);
}

/* The texts a document gives as UTF-8: a value by its names, and a section
 * name, a key name and a value by position. */
enum Text { VALUE, SECTION_NAME, KEY_NAME, KEY_VALUE };

/* Where a text is found, by names or by position. VALUE uses the two names, SECTION_NAME the
   section index alone, and the other two both indices, all counted from 0. A test that asks for
   one value both ways must keep the names and the indices pointing at the same key. */
struct Place {
    const char* section;
    const char* key;
    int32_t sectionIndex, keyIndex;
};

/* Puts the four reading functions behind one signature, so that CopiesOut and
   MissingTextsHaveNoLength can hold them all to the same rules. */
static int Give(void* document, enum Text text, struct Place place, char* buffer, size_t capacity, size_t* length) {
    switch (text) {
        case VALUE:
            return tamsel_get_utf8(document, place.section, place.key, buffer, capacity, length);
        case SECTION_NAME:
            return tamsel_section_name_utf8(document, place.sectionIndex, buffer, capacity, length);
        case KEY_NAME:
            return tamsel_key_name_utf8(document, place.sectionIndex, place.keyIndex, buffer, capacity, length);
        /* Leaves the switch for the return below it, so that the function returns a value on every
           path, also for a number outside the enum. */
        case KEY_VALUE:
            break;
    }
    return tamsel_key_value_utf8(document, place.sectionIndex, place.keyIndex, buffer, capacity, length);
}

/* Tells whether a refused call left the buffer alone. No text passed to CopiesOut contains a "#",
   so a byte copied from one shows up. A count of 0 gives 1. */
static int IsFilled(const char* buffer, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i)
        if (buffer[i] != '#') return 0;
    return 1;
}

/* The text at place is expected, by the rule of copying out: the size asked
 * with a null buffer or a capacity of 0, and a buffer of exactly the text's
 * length (no room for the NUL), get the length and the refusal, the buffer
 * as it was; a byte more takes the text. The buffers are the heap's, of
 * exactly their capacity, so that a sanitizer sees a byte written past one. */
static int CopiesOut(void* document, enum Text text, struct Place place, const char* expected) {
    const size_t count = strlen(expected);
    /* malloc(0) may give null, which is then a null buffer. */
    char* const exact = malloc(count);
    /* One byte more than the text, for the NUL: the smallest buffer that must succeed. */
    char* const room = malloc(count + 1);
    size_t length = 99;
    /* The results are gathered with &= and not &&, so each later call is still made after one has
       failed. If room could not be allocated, the result is already 0 and the last call is
       skipped. */
    int passed = room != NULL;
    if (exact) memset(exact, '#', count);
    /* The refusal holds for an empty text too: its length is 0, yet the NUL needs a byte. A length
       of 0 alone therefore does not mean that the text is missing; the error code tells the two
       apart. */
    passed &= Give(document, text, place, NULL, 0, &length) == 0 && length == count &&
              LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL);
    length = 99;
    /* A null buffer stays a size query even when the capacity given with it would be enough. A
       call that looked at the capacity alone would write through the null pointer. */
    passed &= Give(document, text, place, NULL, count + 1, &length) == 0 && length == count &&
              LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL);
    length = 99;
    passed &= Give(document, text, place, exact, 0, &length) == 0 && length == count &&
              LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL) && (!exact || IsFilled(exact, count));
    length = 99;
    /* The case one byte short. For "日" the buffer has 3 bytes, all of which the character would
       fill; since no NUL fits after it, nothing may be written, not even a part of the text. */
    passed &= Give(document, text, place, exact, count, &length) == 0 && length == count &&
              LastErrorIs(TAMSEL_ERROR_BUFFER_TOO_SMALL) && (!exact || IsFilled(exact, count));
    length = 99;
    /* Compares count + 1 bytes, so the NUL is checked along with the text. */
    passed &= room && Give(document, text, place, room, count + 1, &length) == 1 && length == count &&
              LastErrorIs(TAMSEL_ERROR_NONE) && memcmp(room, expected, count + 1) == 0;
    free(exact);
    free(room);
    return passed;
}

/* Texts whose UTF-8 fills the most room a unit can take (characters beyond
 * the first 64 Ki, four bytes each), texts of none, and names as long as
 * they can be and values about the sizes of the library's own buffers, each
 * asked for by every way the rule of copying out has. */
static void CopyingOut(void) {
    /* "[😀😁]", "🎉=😀😁🎉", "e=", "m=aé日😀" */
    static const char utf8[] =
        "[\xF0\x9F\x98\x80\xF0\x9F\x98\x81]\n\xF0\x9F\x8E\x89=\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x8E\x89\n"
        "e=\nm=a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\n";
    const char section[] = "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", key[] = "\xF0\x9F\x8E\x89";
    /* UTF-16: "k=😀", "l=" and a lone surrogate, which comes out as "?". */
    static const char utf16[] = "\xFF\xFEk\0=\0\x3D\xD8\x00\xDE\n\0l\0=\0\x00\xD8";
    /* The sizes follow from the data below. A value of 513 and its NUL fit in 520. The text comes
       to 516 bytes for the header and the first key, and 2340 for the six values with their names,
       2856 in all. A larger or further size needs both arrays checked again. */
    static char many[520], text[3000];
    const int longest = 255;
    /* Values about a value's first buffer of 256 units and its doublings. */
    const int sizes[] = {255, 256, 257, 511, 512, 513};
    char name[8];
    /* Filled in step by step: each block below changes the fields it needs and keeps the rest, so
       the blocks depend on their order. */
    struct Place place = {NULL, NULL, 0, 0};
    size_t i;
    int position;
    void* document = tamsel_open_bytes(utf8, sizeof utf8 - 1);
    Check(tamsel_charset(document) == TAMSEL_CHARSET_UTF8, "read UTF-8 of four bytes a character");
    place.section = section;
    Check(CopiesOut(document, SECTION_NAME, place, section), "copy out a section name beyond 64 Ki");
    Check(CopiesOut(document, KEY_NAME, place, key), "copy out a key name beyond 64 Ki");
    place.key = key;
    Check(CopiesOut(document, VALUE, place, "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x8E\x89") &&
              CopiesOut(document, KEY_VALUE, place, "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x8E\x89"),
          "copy out a value beyond 64 Ki");
    /* The name and the index move together, since the value is asked for both ways: "e" is the
       second key and so has index 1. */
    place.key = "e";
    place.keyIndex = 1;
    Check(CopiesOut(document, VALUE, place, "") && CopiesOut(document, KEY_VALUE, place, ""),
          "copy out an empty value");
    place.key = "m";
    place.keyIndex = 2;
    /* One character of each UTF-8 length, 1, 2, 3 and 4 bytes, gives a text of 10 bytes from a
       value of four characters. */
    Check(CopiesOut(document, VALUE, place, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"),
          "copy out a value of each length of UTF-8");
    tamsel_close(document);

    document = tamsel_open_bytes(utf16, sizeof utf16 - 1);
    /* The text has no header, so its keys belong to the section with the empty name, which is
       found by "" and stands at index 0. */
    place.section = "";
    place.key = "k";
    place.keyIndex = 0;
    Check(CopiesOut(document, VALUE, place, "\xF0\x9F\x98\x80") &&
              CopiesOut(document, KEY_VALUE, place, "\xF0\x9F\x98\x80"),
          "copy out a UTF-16 surrogate pair");
    place.key = "l";
    place.keyIndex = 1;
    /* The unit D800 ends the text with no second half after it. UTF-8 has no form for it alone, so
       the value is the single byte "?" and its length is 1. */
    Check(CopiesOut(document, VALUE, place, "?"), "copy out a lone surrogate");
    Check(CopiesOut(document, SECTION_NAME, place, ""), "copy out the name of the section without one");
    tamsel_close(document);

    /* Leaves the last byte at the 0 it has as a static, so the array is a string of 519 "n". The
       precisions in the formats below cut it to each length wanted. */
    memset(many, 'n', sizeof many - 1);
    /* The position grows by what snprintf returns, which is the length the text would have without
       a limit. It is the true end of the text just as long as everything fits, which the size of
       the array ensures. */
    position = snprintf(text, sizeof text, "[%.*s]\n%.*s=x\n", longest, many, longest, many);
    for (i = 0; i < sizeof sizes / sizeof sizes[0]; ++i)
        position += snprintf(text + position, sizeof text - (size_t)position, "v%d=%.*s\n", sizes[i], sizes[i], many);
    document = tamsel_open_bytes(text, (size_t)position);
    /* Shortened to the 255 characters of the names after the text has been built, because the
       values needed up to 513. From here on it serves as the expected section and key name. */
    many[longest] = '\0';
    place.section = many;
    place.keyIndex = 0;
    Check(CopiesOut(document, SECTION_NAME, place, many) && CopiesOut(document, KEY_NAME, place, many),
          "copy out names of 255 characters");
    for (i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        char value[sizeof many];
        memset(value, 'n', (size_t)sizes[i]);
        value[sizes[i]] = '\0';
        snprintf(name, sizeof name, "v%d", sizes[i]);
        place.key = name;
        /* Key 0 is the one with the long name, so the values start at 1: "v255" is key 1 and
           "v513" is key 6. */
        place.keyIndex = (int32_t)i + 1;
        Check(CopiesOut(document, VALUE, place, value) && CopiesOut(document, KEY_VALUE, place, value),
              "copy out values about the sizes of the library's buffers");
    }
    tamsel_close(document);
}

/* Whenever the text does not exist, for whatever reason, *length is 0. */
static void MissingTextsHaveNoLength(void) {
    static const char text[] = "[s]\nk=v\n";
    /* Each row asks for a text that is not there and names the error that must say why: an unknown
       name, a name that is not UTF-8, a null name, or an index before the first or past the last.
       The document has one section with one key, so index 1 is already past the end. */
    const struct {
        enum Text text;
        struct Place place;
        int32_t error;
    } cases[] = {
        {VALUE, {"s", "missing", 0, 0}, TAMSEL_ERROR_NOT_FOUND},
        {VALUE, {"missing", "k", 0, 0}, TAMSEL_ERROR_NOT_FOUND},
        {VALUE, {"s", "\xC3", 0, 0}, TAMSEL_ERROR_NOT_UTF8},
        {VALUE, {NULL, "k", 0, 0}, TAMSEL_ERROR_NULL_ARGUMENT},
        {SECTION_NAME, {NULL, NULL, 1, 0}, TAMSEL_ERROR_NOT_FOUND},
        {SECTION_NAME, {NULL, NULL, -1, 0}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_NAME, {NULL, NULL, 0, 1}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_NAME, {NULL, NULL, 0, -1}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_NAME, {NULL, NULL, 1, 0}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_NAME, {NULL, NULL, -1, 0}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_VALUE, {NULL, NULL, 0, 1}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_VALUE, {NULL, NULL, 0, -1}, TAMSEL_ERROR_NOT_FOUND},
        {KEY_VALUE, {NULL, NULL, 1, 0}, TAMSEL_ERROR_NOT_FOUND},
    };
    const size_t count = sizeof cases / sizeof cases[0];
    char buffer[8];
    size_t i, length;
    void* document = tamsel_open_bytes(text, sizeof text - 1);
    for (i = 0; i < count; ++i) {
        /* A value no call here should give, set again before each call, so that a length left
           untouched is not taken for the 0 that is asked for. */
        length = 77;
        Check(Give(document, cases[i].text, cases[i].place, buffer, sizeof buffer, &length) == 0 && length == 0 &&
                  LastErrorIs(cases[i].error),
              "give no length for a text that does not exist");
        length = 77;
        /* In a size query both outcomes return 0. A missing text must then not be reported as a
           buffer too small, or a caller would allocate room and ask again. */
        Check(Give(document, cases[i].text, cases[i].place, NULL, 0, &length) == 0 && length == 0 &&
                  LastErrorIs(cases[i].error),
              "give no length to a size query for a text that does not exist");
    }
    tamsel_close(document);
    for (i = 0; i < count; ++i) {
        /* Names the key that did exist, by its names and its indices alike, so the closed document
           is the one reason left for the refusal. Of each row just the kind of text is used here. */
        const struct Place place = {"s", "k", 0, 0};
        length = 77;
        Check(Give(document, cases[i].text, place, NULL, 0, &length) == 0 && length == 0 &&
                  LastErrorIs(TAMSEL_ERROR_NO_SUCH_HANDLE),
              "give no length from a closed document");
    }
}

/* A path of 259 characters, the most there may be, fits however many bytes
 * of UTF-8 they take; one character more does not, to open or to save to.
 * Its file name is as long as Linux takes: 127 "é" (254 bytes), and an "x". */
static void PathLimit(void) {
    static const char text[] = "[s]\nk=v\n";
    /* The folder gets what the other parts leave: 259 - 1 - 127 = 131 characters. In UTF-8 the
       whole path takes 131 + 1 + 2 * 127 = 386 bytes, so a limit that counted bytes would refuse
       it. */
    enum { PATH_CHARS = 259, NAME_CHARS = 127, FOLDER_CHARS = PATH_CHARS - 1 - NAME_CHARS };
    char folder[FOLDER_CHARS + 1], fits[400], tooLong[400];
    size_t i;
    void* document;
    void* reopened;
    memset(folder, 'f', FOLDER_CHARS);
    /* Copies the 17 characters of the prefix without a NUL over the start of the filling, so the
       name keeps its full 131 characters. */
    memcpy(folder, "tamsel-utf8-path-", 17);
    folder[FOLDER_CHARS] = '\0';
    strcpy(fits, folder);
    strcat(fits, "/");
    for (i = 0; i < NAME_CHARS; ++i) strcat(fits, "\xC3\xA9");
    /* The longer path differs by one character at its end. Its file name takes 255 bytes, which
       Linux still allows, so the refusal has to come from the library's own limit and not from the
       system. */
    strcpy(tooLong, fits);
    strcat(tooLong, "x");
#if defined(_WIN32)
    _mkdir(folder);
#else
    /* The result is not looked at, so a folder left by an earlier run is used again. If there is
       no folder at all, the save below fails its check. */
    mkdir(folder, 0700);
#endif
    document = tamsel_open_bytes(text, sizeof text - 1);
    Check(tamsel_save_utf8(document, fits, 0) == 1 && LastErrorIs(TAMSEL_ERROR_NONE),
          "save to a path of 259 characters in 386 bytes");
    reopened = tamsel_open_file_utf8(fits, 0);
    Check(reopened != NULL && LastErrorIs(TAMSEL_ERROR_NONE) && Reads(reopened, "s", "k", "v"),
          "open a path of 259 characters in 386 bytes");
    tamsel_close(reopened);
    /* Cut to the limit, the path too long would name the file saved. */
    Check(tamsel_set_utf8(document, "s", "k", "changed") == 1, "change the document");
    Check(tamsel_save_utf8(document, tooLong, 0) == 0 && LastErrorIs(TAMSEL_ERROR_PATH_TOO_LONG),
          "refuse to save to a path of 260 characters");
    Check(tamsel_open_file_utf8(tooLong, 0) == NULL && LastErrorIs(TAMSEL_ERROR_PATH_TOO_LONG),
          "refuse to open a path of 260 characters");
    reopened = tamsel_open_file_utf8(fits, 0);
    Check(Reads(reopened, "s", "k", "v"), "write nothing for a path refused");
    tamsel_close(reopened);
    tamsel_close(document);
#if defined(_WIN32)
    {
        /* The same path in wide characters, to remove the file by: the folder at 0 to 130, the
           slash at 131, the "é" from 132 to 258 and the NUL at 259. */
        wchar_t wide[PATH_CHARS + 1];
        for (i = 0; i < FOLDER_CHARS; ++i) wide[i] = (wchar_t)folder[i];
        wide[FOLDER_CHARS] = L'/';
        for (i = FOLDER_CHARS + 1; i < PATH_CHARS; ++i) wide[i] = L'\u00E9';
        wide[PATH_CHARS] = L'\0';
        _wremove(wide);
    }
    _rmdir(folder);
#else
    remove(fits);
    /* Has to come after the file is removed, since rmdir takes just an empty folder. */
    rmdir(folder);
#endif
}

/* A length no copy could be made of, as a negative length cast to size_t
 * gives, is refused before a byte is read. */
static void AbsurdLengths(void) {
    static const char text[] = "[s]\nk=v\n";
    /* The text has 8 bytes, so a call that began reading would run past its end. SIZE_MAX is also
       the length at which adding 1 for a NUL wraps round to 0, and the last entry is the first
       with the top bit set. */
    const size_t lengths[] = {SIZE_MAX, SIZE_MAX - 1, (size_t)-4096, SIZE_MAX / 2 + 1};
    size_t i;
    for (i = 0; i < sizeof lengths / sizeof lengths[0]; ++i)
        Check(tamsel_open_bytes(text, lengths[i]) == NULL && LastErrorIs(TAMSEL_ERROR_OUT_OF_MEMORY),
              "refuse a length no copy could be made of");
    /* The null pointer is reported before the length: the same length with real bytes gives the
       out-of-memory code above. */
    Check(tamsel_open_bytes(NULL, SIZE_MAX) == NULL && LastErrorIs(TAMSEL_ERROR_NULL_ARGUMENT),
          "refuse null bytes of any length");
}

static void Refusals(void) {
    static const char text[] = "[s]\nk = v\n[b";
    char long_path[300];
    char value[8];
    size_t length = 1;
    uint64_t line = 0;
    void* document;
    Check(tamsel_open_bytes(text, sizeof text - 1) == NULL &&
              tamsel_last_error(&line) == TAMSEL_ERROR_HEADER_NOT_CLOSED && line == 3,
          "refuse bytes as a text is refused");
    /* The length ends just before the "[b" that was refused above. Reading even one byte further
       would give a second header and fail here. */
    document = tamsel_open_bytes(text, 10);
    Check(document != NULL && tamsel_section_count(document) == 1, "read no byte past the length");
    Check(tamsel_open_bytes(NULL, 1) == NULL && LastErrorIs(TAMSEL_ERROR_NULL_ARGUMENT), "refuse null bytes");

    /* A lone continuation byte, an overlong "/", a surrogate, a cut sequence. */
    Check(tamsel_set_utf8(document, "s", "k", "\x80") == 0 && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse a value that is not UTF-8");
    Check(tamsel_set_utf8(document, "\xC0\xAF", "k", "v") == 0 && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse an overlong form");
    Check(tamsel_get_utf8(document, "s", "\xED\xA0\x80", value, sizeof value, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NOT_UTF8) && length == 0,
          "refuse a surrogate");
    Check(tamsel_delete_key_utf8(document, "s", "\xE6\x97") == 0 && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse a cut sequence");
    Check(tamsel_delete_section_utf8(document, "\xFF") == 0 && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse a byte UTF-8 never has");
    Check(tamsel_open_file_utf8("caf\xE9.ini", 0) == NULL && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse a path that is not UTF-8");
    Check(tamsel_save_utf8(document, "caf\xE9.ini", 0) == 0 && LastErrorIs(TAMSEL_ERROR_NOT_UTF8),
          "refuse to save to a path that is not UTF-8");
    /* The refused calls above named this section and key or tried to delete in the document, so
       the value must still be the one it was opened with. */
    Check(Reads(document, "s", "k", "v"), "change nothing for what is refused");

    /* The text is valid UTF-8, so this refusal comes from the rules on what a value may hold: a
       line break inside it would end its line in the file and make the rest a line of its own. */
    Check(tamsel_set_utf8(document, "s", "k", "a\nb") == 0 && LastErrorIs(TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK),
          "keep the store rules");
    Check(tamsel_set_utf8(document, "s", NULL, "v") == 0 && LastErrorIs(TAMSEL_ERROR_NULL_ARGUMENT),
          "refuse a null name");
    Check(tamsel_get_utf8(document, NULL, "k", value, sizeof value, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NULL_ARGUMENT),
          "refuse a null section");
    Check(tamsel_open_file_utf8(NULL, 0) == NULL && LastErrorIs(TAMSEL_ERROR_NULL_ARGUMENT), "refuse a null path");
    /* Looks at the reason alone, because the code also carries the system's error, whose number
       differs between platforms. */
    Check(tamsel_open_file_utf8("no-such-folder/file.ini", 0) == NULL &&
              TAMSEL_ERROR_REASON(tamsel_last_error(NULL)) == TAMSEL_ERROR_FILE_NOT_READABLE,
          "say that a file cannot be read");
    /* The document was opened from bytes, so there is no file for a null path to fall back on, as
       there is in Utf8Document. */
    Check(tamsel_save_utf8(document, NULL, 0) == 0 &&
              TAMSEL_ERROR_REASON(tamsel_last_error(NULL)) == TAMSEL_ERROR_FILE_NOT_WRITTEN,
          "save no text without a path");
    Check(tamsel_save_utf8(document, "no-such-folder/file.ini", 0) == 0 &&
              TAMSEL_ERROR_REASON(tamsel_last_error(NULL)) == TAMSEL_ERROR_FILE_NOT_WRITTEN &&
              TAMSEL_ERROR_SYSTEM(tamsel_last_error(NULL)) != 0,
          "say why a file cannot be written, with the system's error");
    memset(long_path, 'p', sizeof long_path - 1);
    long_path[sizeof long_path - 1] = '\0';
    Check(tamsel_save_utf8(document, long_path, 0) == 0 && LastErrorIs(TAMSEL_ERROR_PATH_TOO_LONG),
          "refuse a path too long");
    tamsel_close(document);

    /* The closed handle is used on purpose from here on: each call must recognise it and answer
       with its own code rather than reach for the document. */
    Check(tamsel_get_utf8(document, "s", "k", value, sizeof value, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NO_SUCH_HANDLE),
          "say that the document is closed");
    Check(tamsel_set_utf8(document, "s", "k", "v") == 0 && LastErrorIs(TAMSEL_ERROR_NO_SUCH_HANDLE),
          "store nothing into a closed document");
    Check(tamsel_save_utf8(document, NULL, 0) == 0 && LastErrorIs(TAMSEL_ERROR_NO_SUCH_HANDLE),
          "save no closed document");
    Check(tamsel_section_name_utf8(document, 0, value, sizeof value, &length) == 0 &&
              LastErrorIs(TAMSEL_ERROR_NO_SUCH_HANDLE),
          "name nothing in a closed document");
}

static int IsUnknown(int32_t code) { return strcmp(tamsel_error_message(code), "unknown error code") == 0; }

/* Every code of the table, by its name, has its message, and no two codes
 * share one; a code with the system's error keeps its reason's message; any
 * other number still gets a text. */
static void Messages(void) {
    /* Expands the table to its messages in order, so the place of a message serves as its code.
       This holds while the table numbers its codes from 0 without a gap, which the checks by name
       below test. */
    static const char* const messages[] = {
#define TAMSEL_MESSAGE_OF(name, number, message) message,
        TAMSEL_ERROR_TABLE(TAMSEL_MESSAGE_OF)
#undef TAMSEL_MESSAGE_OF
    };
    const int32_t count = (int32_t)(sizeof messages / sizeof messages[0]);
    int32_t code, other;
/* One check for each row of the table. The test against count comes first, so that a code numbered
   past the end of the table fails there and is not used as an index into messages. The name also
   goes into the text of the check, so a failure tells which code it was. */
#define TAMSEL_CHECK_MESSAGE(name, number, message)                                                                   \
    Check((name) < count && tamsel_error_message(name) != NULL && strcmp(tamsel_error_message(name), message) == 0 && \
              strcmp(messages[name], message) == 0,                                                                   \
          "give the message of " #name);
    TAMSEL_ERROR_TABLE(TAMSEL_CHECK_MESSAGE)
#undef TAMSEL_CHECK_MESSAGE
    for (code = 0; code < count; ++code)
        for (other = code + 1; other < count; ++other)
            Check(strcmp(tamsel_error_message(code), tamsel_error_message(other)) != 0,
                  "give each code its own message");
    /* The system's error sits above the low 8 bits, and the shift is done before the or. With 13
       the part added is 13 * 256 = 3328, and the message must still be found by the low 8 bits. */
    Check(strcmp(tamsel_error_message(TAMSEL_ERROR_FILE_NOT_READABLE | 2 << 8), "file cannot be read") == 0 &&
              strcmp(tamsel_error_message(TAMSEL_ERROR_FILE_NOT_WRITTEN | 13 << 8), "file cannot be written") == 0,
          "give a code with the system's error its reason's message");
    /* The first number past the table and those far outside it get the text for unknown codes. So
       does the path-too-long code with a system's error added, since that part is not accepted
       with every reason. */
    Check(IsUnknown(-1) && IsUnknown(count) && IsUnknown(0xFF) && IsUnknown(TAMSEL_ERROR_PATH_TOO_LONG | 1 << 8) &&
              IsUnknown(INT32_MIN),
          "give a message for a number that is no code");
}

/* Each test opens and closes its own documents and removes the files it saved, so they share
   nothing but the count of failures. The files are written to the current folder, which must
   therefore be writable. */
int main(void) {
    Windows1252Document();
    Utf8Document();
    Utf16Document();
    SizeQuery();
    CopyingOut();
    MissingTextsHaveNoLength();
    PathLimit();
    AbsurdLengths();
    Refusals();
    Messages();
    if (failures == 0) printf("every UTF-8 call gave what it should\n");
    return failures == 0 ? 0 : 1;
}
