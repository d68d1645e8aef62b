// Sections and key lines by position, deleting, and why a call failed.
#include <Tamsel.h>

#include <cstdio>

int main() {
    char text[] = "[server]\r\nhost = example.org\r\n; the port\r\nport = 8080\r\n[paths]\r\nroot = /srv\r\n";
    void* ini = ConfigOpenIni(text);
    ConfigKeepLayout(ini, 1);  // saves change only the lines that changed
    for (TamselLong s = 0; s < ConfigGetSectionCount(ini); ++s) {
        wchar_t name[TAMSEL_NAME_CHARS];
        ConfigGetSectionName(ini, s, name, TAMSEL_NAME_CHARS);  // "" for the lines above any header
        std::printf("[%ls]\n", name);
        for (TamselLong k = 0; k < ConfigGetKeyCount(ini, s); ++k)     // key lines only, never comments
            if (ConfigGetKeyName(ini, s, k, name, TAMSEL_NAME_CHARS))  // and ConfigGetKeyValue
                std::printf("%ls\n", name);
    }
    ConfigDeleteKey(ini, L"server", L"host");  // 1 when a line went; comments around it stay
    ConfigDeleteSection(ini, L"paths");        // the first [paths] with all its lines
    ConfigCloseIni(ini);

    char refused[] = "[server]\r\nport = 8080\r\n[paths\r\n";
    TamselU64 line;
    if (!ConfigOpenIni(refused) && ConfigGetLastError(&line) == TAMSEL_ERROR_HEADER_NOT_CLOSED)
        std::printf("line %llu has no \"]\"\n", static_cast<unsigned long long>(line));
    return 0;
}
