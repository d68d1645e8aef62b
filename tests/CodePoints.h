// Characters beyond the first 64 Ki as tests write them into wide strings:
// a pair of code units where wchar_t has 16 bits (Windows), one where it has
// 32 (Linux).
#ifndef TAMSEL_TESTS_CODEPOINTS_H
#define TAMSEL_TESTS_CODEPOINTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// The code point given, times times over.
inline std::wstring CodePoint(uint32_t code, size_t times = 1) {
    std::wstring one;
    if (sizeof(wchar_t) == 2 && code >= 0x10000) {
        one = {static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)),
               static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
    } else {
        one = std::wstring(1, static_cast<wchar_t>(code));
    }
    std::wstring out;
    for (size_t i = 0; i < times; ++i) out += one;
    return out;
}

#endif
