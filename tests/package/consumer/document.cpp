// Built against the installed package through tamsel.hpp alone: parses a
// text, reads a number, changes a value and lists a section. Exits with 0
// when all went as expected.
#include <cstdio>
#include <tamsel.hpp>

int main() {
    try {
        tamsel::Document ini = tamsel::Document::parse("[server]\nport = 8080\n");
        const int port = ini.get_as<int>("server", "port").value_or(0);
        ini.set("server", "host", "example.org");
        const auto keys = ini.keys("server");
        std::printf("port %d, %zu keys\n", port, keys.size());
        return port == 8080 && keys.size() == 2 && ini.get("server", "host") == "example.org" ? 0 : 1;
    } catch (const tamsel::Error& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
