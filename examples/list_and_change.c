/* Lists every section and key of an INI file, changes one value, deletes a
 * key and saves the result to a second file: a host in C, through the C
 * names of tamsel_c.h.
 *
 *   list_and_change IN.ini OUT.ini
 */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <tamsel_c.h>
#include <wchar.h>

#define NAME_CHARS 256
#define VALUE_CHARS 1024

static int WidePath(const char* bytes, wchar_t* path, size_t chars) {
    /* The path as the terminal's character set gives it. */
    const size_t length = mbstowcs(path, bytes, chars);
    return length != (size_t)-1 && length < chars;
}

static void List(void* document) {
    wchar_t name[NAME_CHARS];
    wchar_t value[VALUE_CHARS];
    int32_t section, key;
    for (section = 0; section < tamsel_section_count(document); ++section) {
        if (tamsel_section_name(document, section, name, NAME_CHARS)) printf("[%ls]\n", name);
        for (key = 0; key < tamsel_key_count(document, section); ++key) {
            if (tamsel_key_name(document, section, key, name, NAME_CHARS) &&
                tamsel_key_value(document, section, key, value, VALUE_CHARS))
                printf("  %ls = %ls\n", name, value);
        }
    }
}

int main(int argc, char** argv) {
    wchar_t in[260], out[260];
    void* document;
    uint64_t line = 0;
    int32_t error;
    setlocale(LC_CTYPE, "");
    if (argc != 3 || !WidePath(argv[1], in, 260) || !WidePath(argv[2], out, 260)) {
        fprintf(stderr, "usage: list_and_change IN.ini OUT.ini\n");
        return 2;
    }
    document = tamsel_open_file(in, 0);
    if (!document) {
        error = tamsel_last_error(&line);
        fprintf(stderr, "%s: refused (reason %d, system error %d, line %llu)\n", argv[1],
                (int)TAMSEL_ERROR_REASON(error), (int)TAMSEL_ERROR_SYSTEM(error), (unsigned long long)line);
        return 1;
    }
    List(document);
    tamsel_set_long(document, L"server", L"port", tamsel_get_long(document, L"server", L"port", 80) + 1);
    tamsel_delete_key(document, L"paths", L"logs");
    if (!tamsel_save(document, out, 0)) {
        fprintf(stderr, "%s: cannot be written\n", argv[2]);
        tamsel_close(document);
        return 1;
    }
    printf("saved %s with the port one higher and no logs path\n", argv[2]);
    tamsel_close(document);
    return 0;
}
