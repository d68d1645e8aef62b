// Reads, changes and saves an INI file through tamsel.hpp:
//   document IN.ini OUT.ini
#include <cstdio>
#include <tamsel.hpp>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        tamsel::Document ini = tamsel::Document::load(argv[1]);
        int port = ini.get_as<int>("server", "port").value_or(80);
        std::string host = ini.get("server", "host").value_or("localhost");
        std::printf("%s:%d\n", host.c_str(), port);
        for (const std::string& section : ini.sections())
            for (const auto& [key, value] : ini.keys(section))
                std::printf("[%s] %s = %s\n", section.c_str(), key.c_str(), value.c_str());
        ini.set("server", "port", std::to_string(port + 1));
        ini.erase("paths", "logs");
        ini.save(argv[2]);  // save() writes back to IN.ini
    } catch (const tamsel::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());  // "app.ini:3: section header has no closing "]""
        return 1;
    }
}
