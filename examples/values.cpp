// The life of a document: open a text, read a number, store a text, save
// it and close it.
#include <Tamsel.h>

#include <cstdio>

int main() {
    char text[] = "[server]\r\nport = 8080\r\n";
    void* ini = ConfigOpenIni(text);  // null when the text is refused
    TamselLong port = ConfigGetLongValue(ini, L"server", L"port", 80);
    ConfigSetStringValue(ini, L"server", L"host", L"example.org");
    int saved = ConfigSaveIni(ini, L"app.ini", 0);  // 1 when the new file is in place
    ConfigCloseIni(ini);
    std::printf("port %ld, saved %d\n", static_cast<long>(port), saved);
    return saved ? 0 : 1;
}
