/*
 * What the Win32 profile API reads of one INI file, as one JSON object on
 * standard output: {SECTION: {KEY: VALUE}}, in the file's order.
 *
 *   windows-profile.exe FILE          the common form of the dialect readers
 *   windows-profile.exe --raw FILE    what the API lists, as it lists it:
 *       [{"section": NAME, "keys": [KEY, ...], "lines": [LINE, ...]}, ...]
 *     one entry for each name of GetPrivateProfileSectionNamesW, repeats
 *     and all (after one for "" when the API gives lines for it), with the
 *     key names GetPrivateProfileStringW lists for it and the lines
 *     GetPrivateProfileSectionW gives for it
 *
 * FILE is a full Windows path (under wine, Z:\ and the Linux path). The
 * sections are those of GetPrivateProfileSectionNamesW, and "" first when
 * the API finds keys in it: the keys above the first header, which it finds
 * under the name "" but does not list. A section's keys are the names of
 * the lines GetPrivateProfileSectionW gives for it (up to the first '=',
 * trimmed as the API trims them) and those GetPrivateProfileStringW lists
 * for it with no key, for that list is cut short, or given as the default
 * value, where a key has an empty name. Each value is what
 * GetPrivateProfileStringW gives for that key: a value is the one the API's
 * own lookup gives. A name the lookup does not find is no key (a line with
 * no '=' is a name with no value, which the lookup gives as the caller's
 * default; two lookups with two defaults tell it from a value).
 *
 * The API finds names whatever the case of their ASCII letters, and only of
 * those (wine 8: [\u00c9] and [\u00e9] are two sections), so a name that
 * differs from an earlier one by that case alone is the same section or key
 * and is printed once, as first spelled: its lookup gives what the first
 * one's does, the first section of that name or the first key in it.
 *
 * The API decodes the file itself: UTF-16 LE or BE, or UTF-8, by its byte
 * order mark, else the ANSI code page (under wine-run.sh's C.UTF-8 locale,
 * wine 8 takes 1252, as a Windows in English does, and maps each byte to a
 * character), so the program sees UTF-16 only; non-UTF-8 text needs no
 * choice here. It writes it out as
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
static Result call(enum Call what, const WCHAR* section, const WCHAR* key, const WCHAR* file, const WCHAR* fallback) {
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
                got = GetPrivateProfileStringW(section, NULL, fallback, text, size, file);
                break;
            case VALUE:
                got = GetPrivateProfileStringW(section, key, fallback, text, size, file);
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
    WCHAR** entries;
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

static WCHAR fold(WCHAR unit) { return unit >= 'A' && unit <= 'Z' ? (WCHAR)(unit - 'A' + 'a') : unit; }

/* Whether the API takes two names for one: blind to ASCII case alone. */
static int same_name(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && fold(*a) == fold(*b)) ++a, ++b;
    return fold(*a) == fold(*b);
}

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

static void put_list(Result list) {
    Entries entries = split(list);
    putchar('[');
    for (size_t index = 0; index < entries.count; ++index) {
        if (index > 0) fputs(", ", stdout);
        put_json(entries.entries[index]);
    }
    putchar(']');
    free(entries.entries);
}

/* One entry of the API's own list of sections, repeats and all: the keys
 * it lists for that name and the lines GetPrivateProfileSectionW gives. */
static void print_raw_section(const WCHAR* section, const WCHAR* file) {
    fputs("{\"section\": ", stdout);
    put_json(section);
    fputs(", \"keys\": ", stdout);
    Result keys = call(KEY_NAMES, section, NULL, file, L"");
    put_list(keys);
    free(keys.text);
    fputs(", \"lines\": ", stdout);
    Result lines = call(SECTION_LINES, section, NULL, file, NULL);
    put_list(lines);
    free(lines.text);
    putchar('}');
}

static void add_name(Entries* names, WCHAR* name) {
    for (size_t index = 0; index < names->count; ++index) {
        if (same_name(names->entries[index], name)) return;
    }
    names->entries = realloc(names->entries, (names->count + 1) * sizeof(*names->entries));
    if (names->entries == NULL) fail("out of memory");
    names->entries[names->count++] = name;
}

/* The value the API's lookup gives for a key, or NULL when it finds none:
 * when it gives back the caller's default twice, for two defaults. */
static WCHAR* look_up(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
    static const WCHAR* const defaults[2] = {L"\x01no such key", L"\x02no such key"};
    for (int which = 0; which < 2; ++which) {
        Result value = call(VALUE, section, key, file, defaults[which]);
        if (wcscmp(value.text, defaults[which]) != 0) return value.text;
        free(value.text);
    }
    return NULL;
}

/* Prints the section as {KEY: VALUE} after its name, but only when it has a
 * key or must be printed whatever it holds (a section the API lists). */
static int print_section(const WCHAR* section, const WCHAR* file, int always, int first) {
    Result lines = call(SECTION_LINES, section, NULL, file, NULL);
    Result listed = call(KEY_NAMES, section, NULL, file, L"");
    Entries names = {NULL, 0};
    Entries entries = split(lines);
    for (size_t index = 0; index < entries.count; ++index) {
        WCHAR* equals = wcschr(entries.entries[index], L'=');
        if (equals != NULL) *equals = 0;
        add_name(&names, entries.entries[index]);
    }
    free(entries.entries);
    entries = split(listed);
    for (size_t index = 0; index < entries.count; ++index) add_name(&names, entries.entries[index]);
    free(entries.entries);

    int printed = 0;
    for (size_t index = 0; index < names.count; ++index) {
        WCHAR* value = look_up(section, names.entries[index], file);
        if (value == NULL) continue;
        if (!printed) {
            if (!first) fputs(", ", stdout);
            put_json(section);
            fputs(": {", stdout);
        } else {
            fputs(", ", stdout);
        }
        printed = 1;
        put_json(names.entries[index]);
        fputs(": ", stdout);
        put_json(value);
        free(value);
    }
    if (!printed && always) {
        if (!first) fputs(", ", stdout);
        put_json(section);
        fputs(": {", stdout);
        printed = 1;
    }
    if (printed) putchar('}');
    free(names.entries);
    free(listed.text);
    free(lines.text);
    return printed;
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

    Result sections = call(SECTION_NAMES, NULL, NULL, file, NULL);
    Entries names = split(sections);
    putchar(raw ? '[' : '{');
    int first = 1;
    if (raw) {
        Result above = call(SECTION_LINES, L"", NULL, file, NULL);
        if (above.length > 0) {
            print_raw_section(L"", file);
            first = 0;
        }
        free(above.text);
        for (size_t index = 0; index < names.count; ++index) {
            if (!first) fputs(", ", stdout);
            first = 0;
            print_raw_section(names.entries[index], file);
        }
    } else {
        if (print_section(L"", file, 0, first)) first = 0;
        for (size_t index = 0; index < names.count; ++index) {
            /* "" is the keys above the first header, printed above. */
            if (names.entries[index][0] == 0 || seen_before(&names, index)) continue;
            if (print_section(names.entries[index], file, 1, first)) first = 0;
        }
    }
    fputs(raw ? "]\n" : "}\n", stdout);
    free(names.entries);
    free(sections.text);
    return fflush(stdout) == 0 ? 0 : 2;
}
