/* A C99 host of the library: calls every wchar_t function of tamsel_c.h by
 * its C name (Utf8InterfaceTest.c calls the UTF-8 ones) and checks what each
 * gives. Exits with 0 when all gave what they
 * should, else with 1 after naming each check that failed. */
#include <stdio.h>
#include <string.h>
#include <tamsel_c.h>
#include <wchar.h>

/* Six functions, run in turn by main, each open their own documents through the C names, check
   what the calls return and close what they opened. Check adds to this shared count and lets the
   run go on, and main turns the total into the exit code. tamsel_last_error tells of the latest
   call that set it, so each question about a failure has to come before another call replaces the
   answer. */
static int failures;

/* The text says what should have happened, so a printed line names the expectation that was not
   met. */
static void Check(int passed, const char* what) {
    if (passed) return;
    ++failures;
    printf("failed: %s\n", what);
}

/* No default is passed, so a missing key gives 0 and cannot pass for a value. The buffer is
   compared only after a successful read, as it is uninitialized before that. */
static int Reads(void* document, const wchar_t* section, const wchar_t* key, const wchar_t* expected) {
    wchar_t buffer[32];
    return tamsel_get_string(document, section, key, NULL, buffer, 32) == 1 && wcscmp(buffer, expected) == 0;
}

static void ValuesAndFiles(void) {
    /* A relative path, so the file lands in the current directory. The remove at the end repeats
       the name in narrow characters, and the two must stay the same. */
    const wchar_t path[] = L"tamsel-c-interface-test.ini";
    char text[] = "; kept\r\n[host]\r\nname = first\r\n";
    void* document = tamsel_open_text(text);
    Check(document != NULL, "open a text");
    Check(Reads(document, L"HOST", L"name", L"first"), "read a text value");
    Check(tamsel_set_string(document, L"host", L"name", L"second") == 1, "store a text value");
    Check(tamsel_set_long(document, L"host", L"long", -7) == 1, "store a long value");
    Check(tamsel_set_dword(document, L"host", L"dword", 0xFFFFFFFFu) == 1, "store a dword value");
    Check(tamsel_set_u64(document, L"host", L"u64", UINT64_MAX) == 1, "store a u64 value");
    Check(tamsel_save(document, path, 0) == 1, "save the document");
    /* Closing before the file is opened again means the values checked below can come only from
       what was saved. */
    Check(tamsel_close(document) == 1, "close the document");
    Check(tamsel_close(document) == 0, "close it twice");

    document = tamsel_open_file(path, 0);
    Check(document != NULL, "open the saved file");
    Check(Reads(document, L"host", L"name", L"second"), "read the stored text back");
    /* The defaults of 0 here and in the next two reads differ from the stored numbers, so a value
       lost in the file would show. */
    Check(tamsel_get_long(document, L"host", L"long", 0) == -7, "read the long value back");
    Check(tamsel_get_dword(document, L"host", L"dword", 0) == 0xFFFFFFFFu, "read the dword value back");
    Check(tamsel_get_u64(document, L"host", L"u64", 0) == UINT64_MAX, "read the u64 value back");
    Check(tamsel_get_long(document, L"host", L"absent", 5) == 5, "read a default");
    Check(tamsel_close(document) == 1, "close the reopened document");
    remove("tamsel-c-interface-test.ini");
}

static void EnumerationAndDeletion(void) {
    /* The key ahead of any header belongs to a nameless section at position 0, so [a] is 1, [b] is
       2 and 3 is past the end. */
    char text[] = "top = 1\n[a]\n; c\nk = v\nK = w\n[b]\n";
    void* document = tamsel_open_text(text);
    wchar_t buffer[8];
    Check(tamsel_section_count(document) == 3, "count the sections");
    Check(tamsel_section_name(document, 0, buffer, 8) == 1 && buffer[0] == 0, "name the nameless section");
    Check(tamsel_section_name(document, 1, buffer, 8) == 1 && wcscmp(buffer, L"a") == 0, "name a section");
    Check(tamsel_section_name(document, 3, buffer, 8) == 0, "name no section past the last");
    /* The comment line takes no position among the keys: k is 0 and K is 1. Reading by position
       also reaches K, which a search by name would not, since k comes first and case is folded. */
    Check(tamsel_key_count(document, 1) == 2, "count the keys, not the comment");
    Check(tamsel_key_name(document, 1, 1, buffer, 8) == 1 && wcscmp(buffer, L"K") == 0, "name a key");
    Check(tamsel_key_value(document, 1, 1, buffer, 8) == 1 && wcscmp(buffer, L"w") == 0, "read a key by position");
    /* "w" needs two characters with its terminator, so a size of 1 is refused. */
    Check(tamsel_key_value(document, 1, 1, buffer, 1) == 0, "refuse a buffer without room for the terminator");
    /* Only the first match goes, k = v. The same name then finds K = w, which had been hidden
       behind it. */
    Check(tamsel_delete_key(document, L"A", L"k") == 1, "delete a key");
    Check(tamsel_key_count(document, 1) == 1 && Reads(document, L"a", L"k", L"w"), "find the next key of the name");
    Check(tamsel_delete_section(document, L"b") == 1 && tamsel_section_count(document) == 2, "delete a section");
    Check(tamsel_delete_section(document, L"b") == 0, "delete nothing");
    Check(tamsel_close(document) == 1, "close the document");
    Check(tamsel_section_count(document) == 0, "count nothing in a closed document");
}

static void LastError(void) {
    char refused[] = "[a]\n[b\n";
    uint64_t line = 0;
    Check(tamsel_open_text(refused) == NULL, "refuse a text");
    Check(tamsel_last_error(&line) == TAMSEL_ERROR_HEADER_NOT_CLOSED && line == 2, "say why a text was refused");
    Check(tamsel_open_file(L"no-such-folder/file.ini", 0) == NULL, "refuse a missing file");
    /* A failure that concerns no line sets the number back to 0, replacing the 2 left from before.
       The code carries both a reason and a system error, which the two macros take apart. */
    Check(TAMSEL_ERROR_REASON(tamsel_last_error(&line)) == TAMSEL_ERROR_FILE_NOT_READABLE && line == 0,
          "say that a file cannot be read");
    /* Asking does not clear the error, so the same failure can be read twice, and the line pointer
       may be null. */
    Check(TAMSEL_ERROR_SYSTEM(tamsel_last_error(NULL)) != 0, "give the system's error");
    char text[] = "[a]\n";
    void* document = tamsel_open_text(text);
    /* A successful open clears the failure left by the one before it. */
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_NONE, "no failure after an open");
    Check(tamsel_set_string(document, L"a", L"k", L"two\nlines") == 0, "refuse a store");
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK, "say why a store was refused");
    tamsel_close(document);
    Check(tamsel_set_long(document, L"a", L"k", 1) == 0, "refuse a store into a closed document");
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_NO_SUCH_HANDLE, "say that the document is closed");
}

static void Layout(void) {
    char text[] = "[a]\n  k=1 ; c\n";
    void* document = tamsel_open_text(text);
    Check(tamsel_keep_layout(document, 1) == 1, "keep the layout");
    /* The same value meets both modes: while the layout is kept, "x;y" is refused in a line that
       has its own comment, and once that is turned off, the store below accepts it. */
    Check(tamsel_set_string(document, L"a", L"k", L"x;y") == 0 &&
              tamsel_last_error(NULL) == TAMSEL_ERROR_VALUE_NOT_READ_BACK,
          "refuse a value that would not read back in its line");
    Check(tamsel_keep_layout(document, 0) == 1 && tamsel_set_string(document, L"a", L"k", L"x;y") == 1,
          "store it in the fixed form");
    tamsel_close(document);
    Check(tamsel_keep_layout(document, 1) == 0, "keep nothing of a closed document");
    char kept[] = "[mysqld]\nskip-name-resolve\n; c\nport=1\n  continued\n";
    document = tamsel_open_text(kept);
    Check(tamsel_line_kept_as_text(document, 0) == 2 && tamsel_line_kept_as_text(document, 1) == 5 &&
              tamsel_line_kept_as_text(document, 2) == 0,
          "tell the lines kept as text for want of an \"=\"");
    tamsel_close(document);
    Check(tamsel_line_kept_as_text(document, 0) == 0, "tell no line of a closed document");
}

static void CharacterSetsAndText(void) {
    /* The same word in three encodings: plain ASCII, which fits either set, a lone byte 351
       (octal) that is not valid UTF-8 before a line break, and the two-byte UTF-8 form. */
    char ascii[] = "[s]\nk = v\n";
    char latin[] = "[s]\nk = caf\351\n";
    char utf8[] = "[s]\nk = caf\303\251\n";
    void* undecided = tamsel_open_text(ascii);
    void* windows1252 = tamsel_open_text(latin);
    void* unicode = tamsel_open_text(utf8);
    wchar_t text[8];
    char bytes[16];
    uint64_t length = 0;
    /* The undecided mark is a bit beside the character set, so it is tested with a mask. */
    Check((tamsel_charset(undecided) & TAMSEL_CHARSET_UNDECIDED) != 0, "decide no character set by ASCII alone");
    Check(tamsel_charset(windows1252) == TAMSEL_CHARSET_WINDOWS_1252, "read bytes that are not UTF-8 as Windows-1252");
    Check(tamsel_charset(unicode) == TAMSEL_CHARSET_UTF8, "read UTF-8 as UTF-8");
    Check(tamsel_set_charset(unicode, TAMSEL_CHARSET_WINDOWS_1252) == 0, "keep the character set a text decided");
    Check(tamsel_set_charset(undecided, 7) == 0, "refuse an unknown character set");
    /* Choosing a set does not decide it: the text is still plain ASCII, so the mark stays and the
       choice could be changed again. */
    Check(tamsel_set_charset(undecided, TAMSEL_CHARSET_WINDOWS_1252) == 1 &&
              tamsel_charset(undecided) == (TAMSEL_CHARSET_WINDOWS_1252 | TAMSEL_CHARSET_UNDECIDED),
          "choose the character set of an undecided document");
    /* The stored character takes a different byte form in each set, so from here on the change to
       UTF-8 is refused. */
    Check(tamsel_set_string(undecided, L"s", L"k", L"caf\u00e9") == 1 &&
              tamsel_set_charset(undecided, TAMSEL_CHARSET_UTF8) == 0,
          "keep the character set once a character beyond ASCII is stored");

    Check(tamsel_decode(TAMSEL_CHARSET_WINDOWS_1252, "a\351\200", 3, text, 8) == 3 && text[1] == 0xE9 &&
              text[2] == 0x20AC && text[3] == 0,
          "read Windows-1252 bytes");
    /* The result counts characters without the terminator: three bytes become two characters.
       UINT64_MAX reports failure in the calls below. */
    Check(tamsel_decode(TAMSEL_CHARSET_UTF8, "a\303\251", 3, text, 8) == 2 && text[1] == 0xE9 && text[2] == 0,
          "read UTF-8 bytes");
    Check(tamsel_decode(TAMSEL_CHARSET_UTF8, "a\351", 2, text, 8) == UINT64_MAX, "refuse bytes that are not UTF-8");
    Check(tamsel_decode(TAMSEL_CHARSET_UTF8, "abc", 3, text, 3) == UINT64_MAX, "refuse a buffer too small");
    /* Two characters and a terminator fill a size of 3 exactly, where "abc" above would have
       needed 4. */
    Check(tamsel_decode(TAMSEL_CHARSET_UTF8, "a\303\251", 3, text, 3) == 2, "take a buffer just large enough");
    Check(tamsel_encode(TAMSEL_CHARSET_UTF8, L"a\u00e9", NULL, 0) == 3, "give the size of the bytes");
    /* A marker to show that the next call, one byte short for the terminator, leaves the buffer
       alone. Unlike tamsel_decode, it still returns the length needed, 3, rather than a failure. */
    bytes[0] = 'x';
    Check(tamsel_encode(TAMSEL_CHARSET_UTF8, L"a\u00e9", bytes, 3) == 3 && bytes[0] == 'x', "write nothing too large");
    Check(tamsel_encode(TAMSEL_CHARSET_UTF8, L"a\u00e9", bytes, 4) == 3 && strcmp(bytes, "a\303\251") == 0,
          "write UTF-8 bytes");
    Check(tamsel_encode(TAMSEL_CHARSET_WINDOWS_1252, L"\u20ac\u2603", bytes, 16) == 2 && strcmp(bytes, "\200?") == 0,
          "write Windows-1252 bytes, ? for a character it lacks");
    Check(tamsel_encode(0, L"a", bytes, 16) == UINT64_MAX, "refuse an unknown character set's bytes");

    /* The length is given even though the call returns 0: 4 bytes for the header line and 9 for
       the key line. It leaves out the terminator, so 13 is refused and 14 is enough. */
    Check(tamsel_text(windows1252, NULL, 0, &length) == 0 && length == 13, "give the size of the text");
    Check(tamsel_text(windows1252, bytes, 13, &length) == 0, "write no text too large");
    Check(tamsel_text(windows1252, bytes, 14, NULL) == 1 && strcmp(bytes, latin) == 0, "give the bytes a save writes");

    /* The save fails because the folder does not exist, so the current directory must not hold one
       of that name. */
    Check(tamsel_save(windows1252, L"no-such-folder/file.ini", 0) == 0, "fail a save");
    Check(TAMSEL_ERROR_REASON(tamsel_last_error(NULL)) == TAMSEL_ERROR_FILE_NOT_WRITTEN &&
              TAMSEL_ERROR_SYSTEM(tamsel_last_error(NULL)) != 0,
          "say why a save failed, in the system's words");
    Check(
        tamsel_save(windows1252, L"tamsel-c-charset-test.ini", 0) == 1 && tamsel_last_error(NULL) == TAMSEL_ERROR_NONE,
        "no failure after a save");
    remove("tamsel-c-charset-test.ini");
    tamsel_close(undecided);
    tamsel_close(windows1252);
    tamsel_close(unicode);
    /* The closed pointer is passed on purpose, as a mere value to look up. */
    Check(tamsel_charset(unicode) == 0 && tamsel_text(unicode, bytes, 16, &length) == 0,
          "tell nothing of a closed document");
    /* There is no path here either, but the error names the handle. */
    Check(tamsel_save(unicode, NULL, 0) == 0 && tamsel_last_error(NULL) == TAMSEL_ERROR_NO_SUCH_HANDLE,
          "say that a saved document is closed");
}

/* The build passes the project's version, which the header must carry. */
static void Version(void) {
    /* The header is compared with the build's version and the library with the header, so a
       library paired with the header of another version is noticed. */
    Check(strcmp(TAMSEL_VERSION, TAMSEL_PROJECT_VERSION) == 0, "TAMSEL_VERSION is the project's version");
    Check(TAMSEL_VERSION_NUMBER == TAMSEL_PROJECT_VERSION_NUMBER, "TAMSEL_VERSION_NUMBER is the project's version");
    Check(strcmp(tamsel_version(), TAMSEL_VERSION) == 0, "the library is the version of its header");
}

int main(void) {
    Version();
    ValuesAndFiles();
    Layout();
    EnumerationAndDeletion();
    LastError();
    CharacterSetsAndText();
    if (failures == 0) printf("every call by its C name gave what it should\n");
    /* The exit code is only 0 or 1, since a raw count could be cut to its low bits by the system
       and turn into 0. */
    return failures == 0 ? 0 : 1;
}
