// Generated INI texts of a given size, shaped like real configuration files:
// sections of keys with comments, blank lines and some quoted values.
#ifndef TAMSEL_BENCH_TEXT_GENERATOR_H
#define TAMSEL_BENCH_TEXT_GENERATOR_H

#include <string>

inline std::string GenerateIni(size_t targetBytes, int keysPerSection = 25) {
    std::string text;
    text.reserve(targetBytes + 256);
    for (int section = 0; text.size() < targetBytes; ++section) {
        text += "; settings of module " + std::to_string(section) + "\r\n";
        text += "[module" + std::to_string(section) + "] ; generated\r\n";
        for (int key = 0; key < keysPerSection && text.size() < targetBytes; ++key) {
            const std::string name = "key" + std::to_string(key);
            if (key % 5 == 0)
                text += name + " = \"quoted value " + std::to_string(key) + "\" ; note\r\n";
            else
                text += name + "=value" + std::to_string(section * 100 + key) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

#endif
