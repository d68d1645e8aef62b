/* A C99 host of the library: calls every function of tamsel_c.h by its C
 * name and checks what each gives. Exits with 0 when all gave what they
 * should, else with 1 after naming each check that failed. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <tamsel_c.h>

static int failures;

static void Check(int passed, const char* what) {
    if (passed) return;
    ++failures;
    printf("failed: %s\n", what);
}

static int Reads(void* document, const wchar_t* section, const wchar_t* key, const wchar_t* expected) {
    wchar_t buffer[32];
    return tamsel_get_string(document, section, key, NULL, buffer, 32) == 1 && wcscmp(buffer, expected) == 0;
}

static void ValuesAndFiles(void) {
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
    Check(tamsel_close(document) == 1, "close the document");
    Check(tamsel_close(document) == 0, "close it twice");

    document = tamsel_open_file(path, 0);
    Check(document != NULL, "open the saved file");
    Check(Reads(document, L"host", L"name", L"second"), "read the stored text back");
    Check(tamsel_get_long(document, L"host", L"long", 0) == -7, "read the long value back");
    Check(tamsel_get_dword(document, L"host", L"dword", 0) == 0xFFFFFFFFu, "read the dword value back");
    Check(tamsel_get_u64(document, L"host", L"u64", 0) == UINT64_MAX, "read the u64 value back");
    Check(tamsel_get_long(document, L"host", L"absent", 5) == 5, "read a default");
    Check(tamsel_close(document) == 1, "close the reopened document");
    remove("tamsel-c-interface-test.ini");
}

static void EnumerationAndDeletion(void) {
    char text[] = "top = 1\n[a]\n; c\nk = v\nK = w\n[b]\n";
    void* document = tamsel_open_text(text);
    wchar_t buffer[8];
    Check(tamsel_section_count(document) == 3, "count the sections");
    Check(tamsel_section_name(document, 0, buffer, 8) == 1 && buffer[0] == 0, "name the nameless section");
    Check(tamsel_section_name(document, 1, buffer, 8) == 1 && wcscmp(buffer, L"a") == 0, "name a section");
    Check(tamsel_section_name(document, 3, buffer, 8) == 0, "name no section past the last");
    Check(tamsel_key_count(document, 1) == 2, "count the keys, not the comment");
    Check(tamsel_key_name(document, 1, 1, buffer, 8) == 1 && wcscmp(buffer, L"K") == 0, "name a key");
    Check(tamsel_key_value(document, 1, 1, buffer, 8) == 1 && wcscmp(buffer, L"w") == 0, "read a key by position");
    Check(tamsel_key_value(document, 1, 1, buffer, 1) == 0, "refuse a buffer without room for the terminator");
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
    Check(TAMSEL_ERROR_REASON(tamsel_last_error(&line)) == TAMSEL_ERROR_FILE_NOT_READABLE && line == 0,
          "say that a file cannot be read");
    Check(TAMSEL_ERROR_SYSTEM(tamsel_last_error(NULL)) != 0, "give the system's error");
    char text[] = "[a]\n";
    void* document = tamsel_open_text(text);
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_NONE, "no failure after an open");
    Check(tamsel_set_string(document, L"a", L"k", L"two\nlines") == 0, "refuse a store");
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK, "say why a store was refused");
    tamsel_close(document);
    Check(tamsel_set_long(document, L"a", L"k", 1) == 0, "refuse a store into a closed document");
    Check(tamsel_last_error(NULL) == TAMSEL_ERROR_NO_SUCH_HANDLE, "say that the document is closed");
}

/* The build passes the project's version, which the header must carry. */
static void Version(void) {
    Check(strcmp(TAMSEL_VERSION, TAMSEL_PROJECT_VERSION) == 0, "TAMSEL_VERSION is the project's version");
    Check(TAMSEL_VERSION_NUMBER == TAMSEL_PROJECT_VERSION_NUMBER, "TAMSEL_VERSION_NUMBER is the project's version");
    Check(strcmp(tamsel_version(), TAMSEL_VERSION) == 0, "the library is the version of its header");
}

int main(void) {
    Version();
    ValuesAndFiles();
    EnumerationAndDeletion();
    LastError();
    if (failures == 0) printf("every call by its C name gave what it should\n");
    return failures == 0 ? 0 : 1;
}
