// Generated INI texts shaped like real configuration files: sections of keys
// with comments, blank lines and some quoted values.
#ifndef TAMSEL_BENCH_TEXT_GENERATOR_H
#define TAMSEL_BENCH_TEXT_GENERATOR_H

#include <cstdint>
#include <string>

// The name of section number `section` in a generated text.
inline std::string GeneratedSectionName(int section) { return "module" + std::to_string(section); }
inline std::string GeneratedKeyName(int key) { return "key" + std::to_string(key); }

// Sections of keysPerSection keys until the text reaches targetBytes or holds
// maxSections sections, whichever comes first.
inline std::string GenerateIni(size_t targetBytes, int keysPerSection = 25, int maxSections = INT32_MAX) {
    std::string text;
    text.reserve(targetBytes < SIZE_MAX - 256 ? targetBytes + 256 : 0);
    for (int section = 0; section < maxSections && text.size() < targetBytes; ++section) {
        text += "; settings of module " + std::to_string(section) + "\r\n";
        text += "[" + GeneratedSectionName(section) + "] ; generated\r\n";
        for (int key = 0; key < keysPerSection && text.size() < targetBytes; ++key) {
            const std::string name = GeneratedKeyName(key);
            if (key % 5 == 0)
                text += name + " = \"quoted value " + std::to_string(key) + "\" ; note\r\n";
            else
                text += name + "=value" + std::to_string(section * 100 + key) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// Exactly `sections` sections of keysPerSection keys.
inline std::string GenerateSections(int sections, int keysPerSection) {
    return GenerateIni(SIZE_MAX, keysPerSection, sections);
}

#endif
