// Built against the installed package: opens a document, changes a value and
// uses one of the exported containers. Exits with 0 when all went as expected.
#include <Tamsel.h>

#include <cstdio>

int main() {
    char text[] = "[server]\r\nport = 8080\r\n";
    void* ini = ConfigOpenIni(text);
    if (!ini) {
        std::puts("the text was refused");
        return 1;
    }
    const TamselLong port = ConfigGetLongValue(ini, L"server", L"port", 0);
    const int stored = ConfigSetLongValue(ini, L"server", L"port", port + 1);
    const TamselLong changed = ConfigGetLongValue(ini, L"server", L"port", 0);
    const int closed = ConfigCloseIni(ini);

    CDynArray<tag_IniKey> keys;
    tag_IniKey key = {};
    key.szName[0] = L'a';
    keys.Add(key);
    key.szName[0] = L'b';
    keys.ReplaceAt(0, key);
    const bool replaced = keys.GetAt(0).szName[0] == L'b';

    std::printf("port %ld, then %ld; key replaced: %s\n", static_cast<long>(port), static_cast<long>(changed),
                replaced ? "yes" : "no");
    return port == 8080 && stored == 1 && changed == 8081 && closed == 1 && replaced ? 0 : 1;
}
