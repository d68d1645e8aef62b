// The library's text open (ConfigOpenIni(char*), CTamsel::ParseText) parses
// in place, so tests and fuzz targets hand it a writable copy of their text:
// every byte of it, NULs among them, and a NUL after them.
#ifndef TAMSEL_TESTS_WRITABLETEXT_H
#define TAMSEL_TESTS_WRITABLETEXT_H

#include <string>
#include <vector>

#include "Tamsel.h"

inline std::vector<char> WritableText(const std::string& text) {
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// The handle of the document opened from a copy of text, or null.
inline void* OpenText(const std::string& text) { return ConfigOpenIni(WritableText(text).data()); }

#endif
