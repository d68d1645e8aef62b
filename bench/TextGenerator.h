// Generated INI texts shaped like real configuration files: sections of keys
// with comments, blank lines and some quoted values.
#ifndef TAMSEL_BENCH_TEXT_GENERATOR_H
#define TAMSEL_BENCH_TEXT_GENERATOR_H

#include <string>

const int kGeneratedKeysPerSection = 25;

// The name of section number `section` in a generated text.
inline std::string GeneratedSectionName(int section) { return "module" + std::to_string(section); }
inline std::string GeneratedKeyName(int key) { return "key" + std::to_string(key); }

// Whole sections of kGeneratedKeysPerSection keys until the text reaches
// targetBytes, so that every section holds the same keys.
inline std::string GenerateIni(size_t targetBytes) {
    std::string text;
    text.reserve(targetBytes + 1024);
    for (int section = 0; text.size() < targetBytes; ++section) {
        text += "; settings of module " + std::to_string(section) + "\r\n";
        text += "[" + GeneratedSectionName(section) + "] ; generated\r\n";
        for (int key = 0; key < kGeneratedKeysPerSection; ++key) {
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

// How many sections GenerateIni wrote: each header starts a line with "[".
inline int CountGeneratedSections(const std::string& text) {
    int sections = 0;
    for (size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) ++sections;
    return sections;
}

#endif
