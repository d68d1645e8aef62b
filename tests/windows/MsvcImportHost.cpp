// A host built as Microsoft's tools build one: compiled against Tamsel.h by
// clang in Microsoft's mode, linked to Tamsel.lib by lld-link, with no C
// run-time. Each function is linked by its decorated name through the import
// library. Exits with 0 when every call gave what it should, else with the
// number of the first check that failed, which it also prints.
#include <Tamsel.h>

// The few system functions it needs, declared here: windows.h of mingw-w64
// does not build in Microsoft's mode.
extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) int __stdcall DeleteFileW(const wchar_t* path);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
}

namespace {

const unsigned long kStandardOutput = static_cast<unsigned long>(-11);

bool Same(const wchar_t* left, const wchar_t* right) {
    for (; *left && *left == *right; ++left, ++right) {
    }
    return *left == *right;
}

void Print(const char* text) {
    unsigned long length = 0;
    while (text[length]) ++length;
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStandardOutput), text, length, &written, nullptr);
}

int failed = 0;
int checks = 0;

void Check(bool passed, const char* what) {
    ++checks;
    if (passed || failed) return;
    failed = checks;
    Print("failed: ");
    Print(what);
    Print("\n");
}

bool ReadsText(void* document, const wchar_t* key, const wchar_t* expected) {
    wchar_t buffer[32];
    return ConfigGetStringValue(document, L"host", key, nullptr, buffer, 32) && Same(buffer, expected);
}

void Run() {
    const wchar_t path[] = L"tamsel-msvc-import-host.ini";
    char text[] = "; kept\r\n[host]\r\nname = first\r\n";
    void* document = ConfigOpenIni(text);
    Check(document != nullptr, "open a text");
    Check(ReadsText(document, L"name", L"first"), "read a text value");
    Check(ConfigSetStringValue(document, L"host", L"name", L"second") == 1, "store a text value");
    Check(ConfigSetLongValue(document, L"host", L"long", -7) == 1, "store a long value");
    Check(ConfigSetDwordValue(document, L"host", L"dword", 0xFFFFFFFFul) == 1, "store a dword value");
    Check(ConfigSetU64Value(document, L"host", L"u64", 0xFFFFFFFFFFFFFFFFull) == 1, "store a u64 value");
    Check(ConfigSaveIni(document, path, 0) == 1, "save the document");
    Check(ConfigCloseIni(document) == 1, "close the document");

    document = ConfigOpenIni(path, 0);
    Check(document != nullptr, "open the saved file");
    Check(ReadsText(document, L"name", L"second"), "read the stored text back");
    Check(ConfigGetLongValue(document, L"host", L"long", 0) == -7, "read the long value back");
    Check(ConfigGetDwordValue(document, L"host", L"dword", 0) == 0xFFFFFFFFul, "read the dword value back");
    Check(ConfigGetU64Value(document, L"host", L"u64", 0) == 0xFFFFFFFFFFFFFFFFull, "read the u64 value back");
    Check(ConfigCloseIni(document) == 1, "close the reopened document");
    DeleteFileW(path);

    char listed[] = "top = 1\r\n[host]\r\n; kept\r\nname = first\r\n[gone]\r\nk = v\r\n";
    document = ConfigOpenIni(listed);
    Check(ConfigGetLastError(nullptr) == TAMSEL_ERROR_NONE, "no failure after an open");
    Check(ConfigGetSectionCount(document) == 3, "count the sections");
    wchar_t name[32];
    Check(ConfigGetSectionName(document, 1, name, 32) == 1 && Same(name, L"host"), "name a section");
    Check(ConfigGetKeyCount(document, 1) == 1, "count the keys of a section");
    Check(ConfigGetKeyName(document, 1, 0, name, 32) == 1 && Same(name, L"name"), "name a key");
    Check(ConfigGetKeyValue(document, 1, 0, name, 32) == 1 && Same(name, L"first"), "read a key by position");
    Check(ConfigDeleteKey(document, L"host", L"name") == 1 && ConfigGetKeyCount(document, 1) == 0, "delete a key");
    Check(ConfigDeleteSection(document, L"gone") == 1 && ConfigGetSectionCount(document) == 2, "delete a section");
    Check(ConfigSetStringValue(document, L"a]b", L"k", L"v") == 0, "refuse a store");
    Check(ConfigGetLastError(nullptr) == TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET, "say why a store was refused");
    Check(ConfigKeepLayout(document, 1) == 1, "keep the layout");
    Check(ConfigCloseIni(document) == 1, "close the listed document");
    char refused[] = "[host]\r\n[no end\r\n";
    unsigned long long line = 0;
    Check(ConfigOpenIni(refused) == nullptr, "refuse a text");
    Check(ConfigGetLastError(&line) == TAMSEL_ERROR_HEADER_NOT_CLOSED && line == 2, "say why a text was refused");
}

}  // namespace

extern "C" void HostEntry() {
    Run();
    if (!failed) Print("every call through Tamsel.lib gave what it should\n");
    ExitProcess(static_cast<unsigned int>(failed));
}
