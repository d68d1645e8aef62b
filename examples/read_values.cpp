// Opens an INI file (the path given) or a built-in text, reads a few values
// as text and as numbers, changes one and prints them: the whole life of a
// document through the exported functions.
#include <Tamsel.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

int main(int argc, char** argv) {
    char text[] =
        "; Settings of a small web service\r\n"
        "[server]\r\n"
        "host = example.org   ; where it listens\r\n"
        "port = 8080\r\n"
        "\r\n"
        "[paths]\r\n"
        "root = \"/srv/www\"\r\n";
    void* document = nullptr;
    if (argc > 1) {
        // The path as the terminal's character set gives it.
        std::setlocale(LC_CTYPE, "");
        wchar_t path[TAMSEL_PATH_CHARS];
        if (std::mbstowcs(path, argv[1], TAMSEL_PATH_CHARS) < TAMSEL_PATH_CHARS) document = ConfigOpenIni(path, 0);
    } else {
        document = ConfigOpenIni(text);
    }
    if (!document) {
        std::fprintf(stderr, "%s was refused or cannot be read\n", argc > 1 ? argv[1] : "the text");
        return 1;
    }
    wchar_t host[64];
    wchar_t root[64];
    ConfigGetStringValue(document, L"server", L"host", L"localhost", host, 64);
    ConfigGetStringValue(document, L"Paths", L"ROOT", L"/", root, 64);
    const TamselLong port = ConfigGetLongValue(document, L"server", L"port", 80);
    const TamselDword workers = ConfigGetDwordValue(document, L"server", L"workers", 4);
    std::printf("host = %ls\nport = %ld\nroot = %ls\nworkers = %lu (default)\n", host, static_cast<long>(port), root,
                static_cast<unsigned long>(workers));
    ConfigSetLongValue(document, L"server", L"port", port + 1);
    std::printf("port after the change = %ld\n",
                static_cast<long>(ConfigGetLongValue(document, L"server", L"port", 0)));
    ConfigCloseIni(document);
    return 0;
}
