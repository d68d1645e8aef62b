/*
 * What the Win32 profile API reads of one INI file, as one JSON object on
 * standard output: {SECTION: {KEY: VALUE}}, in the file's order.
 *
 *   windows-profile.exe FILE          the common form of the dialect readers
 *   windows-profile.exe --raw FILE    {SECTION: ["line", ...]}: what
 *                                     GetPrivateProfileSectionW gives each
 *                                     section, entry by entry
 *
 * FILE is a full Windows path (under wine, Z:\ and the Linux path). Each
 * name comes from the API itself: the sections from
 * GetPrivateProfileSectionNamesW, a section's keys from
 * GetPrivateProfileStringW with no key, and each value from
 * GetPrivateProfileStringW with that key, so that a value is the one the
 * API's own lookup gives. The API finds names whatever their case, so a
 * name that differs from an earlier one by case alone is the same section
 * or key and is printed once, as first spelled: its lookup gives what the
 * first one's does.
 *
 * The API decodes the file itself (UTF-16 by its byte order mark, else the
 * ANSI code page), so the program sees UTF-16 only. It writes it out as
 * UTF-8; a lone surrogate, which UTF-8 cannot carry, is written as a \u
 * escape, so that nothing the API gave is lost.
 *
 * Exits with 0 when it printed the object, with 2 for a wrong call, a file
 * that is missing or a folder, or memory it could not get. The API opens
 * any file, so there is no refusal.
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* A list or a string the API filled in, with its length in WCHARs (for a
 * list: the entries and their NULs, without the list's final NUL). */
typedef struct {
    WCHAR* text;
    DWORD length;
} Result;

enum Call { SECTION_NAMES, KEY_NAMES, VALUE, SECTION_LINES };

static void fail(const char* reason) {
    fprintf(stderr, "windows-profile: %s\n", reason);
    exit(2);
}

/*
 * Calls the API with a buffer that grows until the result fits. The API
 * cuts a result that does not fit without a word: it returns the buffer's
 * size less 2 for a list and less 1 for a string. A result of exactly that
 * length may be whole, but only a larger buffer tells, so it is asked again.
 */
static Result call(enum Call what, const WCHAR* section, const WCHAR* key, const WCHAR* file) {
    DWORD size = 256;
    for (;;) {
        WCHAR* text = malloc((size_t)size * sizeof(WCHAR));
        if (text == NULL) fail("out of memory");
        DWORD got = 0;
        DWORD cut = size - 2;
        switch (what) {
            case SECTION_NAMES:
                got = GetPrivateProfileSectionNamesW(text, size, file);
                break;
            case KEY_NAMES:
                got = GetPrivateProfileStringW(section, NULL, L"", text, size, file);
                break;
            case VALUE:
                got = GetPrivateProfileStringW(section, key, L"", text, size, file);
                cut = size - 1;
                break;
            case SECTION_LINES:
                got = GetPrivateProfileSectionW(section, text, size, file);
                break;
        }
        if (got < cut) {
            Result result = {text, got};
            return result;
        }
        free(text);
        if (size > 0x3fffffff) fail("a result longer than a billion characters");
        size *= 2;
    }
}

/* The entries of a list: each ends at a NUL. An entry may be empty (a key
 * with no name), so the list's end is its length, not the first empty one. */
typedef struct {
    const WCHAR** entries;
    size_t count;
} Entries;

static Entries split(Result list) {
    Entries result = {NULL, 0};
    size_t room = 0;
    DWORD at = 0;
    while (at < list.length) {
        if (result.count == room) {
            room = room == 0 ? 16 : room * 2;
            result.entries = realloc(result.entries, room * sizeof(*result.entries));
            if (result.entries == NULL) fail("out of memory");
        }
        result.entries[result.count++] = list.text + at;
        at += (DWORD)wcslen(list.text + at) + 1;
    }
    return result;
}

/* Whether the API takes two names for one: it compares them case-blind. */
static int same_name(const WCHAR* a, const WCHAR* b) { return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; }

static int seen_before(const Entries* names, size_t index) {
    for (size_t earlier = 0; earlier < index; ++earlier) {
        if (same_name(names->entries[earlier], names->entries[index])) return 1;
    }
    return 0;
}

static void put_utf8(unsigned long code) {
    if (code < 0x80) {
        putchar((int)code);
    } else if (code < 0x800) {
        putchar((int)(0xc0 | (code >> 6)));
        putchar((int)(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
        putchar((int)(0xe0 | (code >> 12)));
        putchar((int)(0x80 | ((code >> 6) & 0x3f)));
        putchar((int)(0x80 | (code & 0x3f)));
    } else {
        putchar((int)(0xf0 | (code >> 18)));
        putchar((int)(0x80 | ((code >> 12) & 0x3f)));
        putchar((int)(0x80 | ((code >> 6) & 0x3f)));
        putchar((int)(0x80 | (code & 0x3f)));
    }
}

/* A JSON string of UTF-16 text: a pair of surrogates as its one character,
 * a lone one as a \u escape, control characters escaped. */
static void put_json(const WCHAR* text) {
    putchar('"');
    for (size_t at = 0; text[at] != 0; ++at) {
        unsigned long unit = text[at];
        if (unit >= 0xd800 && unit < 0xdc00 && text[at + 1] >= 0xdc00 && text[at + 1] < 0xe000) {
            put_utf8(0x10000 + ((unit - 0xd800) << 10) + (text[at + 1] - 0xdc00));
            ++at;
        } else if (unit == '"' || unit == '\\') {
            printf("\\%c", (int)unit);
        } else if (unit == '\n') {
            fputs("\\n", stdout);
        } else if (unit == '\r') {
            fputs("\\r", stdout);
        } else if (unit == '\t') {
            fputs("\\t", stdout);
        } else if (unit < 0x20 || (unit >= 0xd800 && unit < 0xe000)) {
            printf("\\u%04lx", unit);
        } else {
            put_utf8(unit);
        }
    }
    putchar('"');
}

static void print_section(const WCHAR* section, const WCHAR* file, int raw) {
    if (raw) {
        Result lines = call(SECTION_LINES, section, NULL, file);
        Entries entries = split(lines);
        putchar('[');
        for (size_t index = 0; index < entries.count; ++index) {
            if (index > 0) fputs(", ", stdout);
            put_json(entries.entries[index]);
        }
        putchar(']');
        free(entries.entries);
        free(lines.text);
        return;
    }
    Result keys = call(KEY_NAMES, section, NULL, file);
    Entries names = split(keys);
    putchar('{');
    int first = 1;
    for (size_t index = 0; index < names.count; ++index) {
        if (seen_before(&names, index)) continue;
        Result value = call(VALUE, section, names.entries[index], file);
        if (!first) fputs(", ", stdout);
        first = 0;
        put_json(names.entries[index]);
        fputs(": ", stdout);
        put_json(value.text);
        free(value.text);
    }
    putchar('}');
    free(names.entries);
    free(keys.text);
}

int wmain(int argc, WCHAR** argv) {
    int raw = argc == 3 && wcscmp(argv[1], L"--raw") == 0;
    if (argc != 2 + raw) {
        fputs("usage: windows-profile.exe [--raw] FILE\n", stderr);
        return 2;
    }
    const WCHAR* file = argv[1 + raw];
    DWORD attributes = GetFileAttributesW(file);
    if (attributes == INVALID_FILE_ATTRIBUTES) fail("no such file");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail("a folder, not a file");
    /* The bytes as they are: no CR before each LF. */
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    _setmode(_fileno(stdout), _O_BINARY);

    Result sections = call(SECTION_NAMES, NULL, NULL, file);
    Entries names = split(sections);
    putchar('{');
    int first = 1;
    for (size_t index = 0; index < names.count; ++index) {
        if (seen_before(&names, index)) continue;
        if (!first) fputs(", ", stdout);
        first = 0;
        put_json(names.entries[index]);
        fputs(": ", stdout);
        print_section(names.entries[index], file, raw);
    }
    fputs("}\n", stdout);
    free(names.entries);
    free(sections.text);
    return fflush(stdout) == 0 ? 0 : 2;
}
