#include "platform/Charset.h"

#include <stdint.h>

#include <cstring>

namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes that Windows-1252
// leaves undefined stand for the C1 control of the same value.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct ByteTable {
    wchar_t units[256] = {};
    constexpr ByteTable() {
        for (int byte = 0; byte < 256; ++byte)
            units[byte] = static_cast<wchar_t>(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
};
constexpr ByteTable kBytes;

char EncodeUnit(wchar_t unit) {
    const uint32_t code = static_cast<uint32_t>(unit);
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

size_t Char2Unicode(wchar_t* destination, const char* source) {
    return Char2Unicode(destination, source, std::strlen(source));
}

size_t Char2Unicode(wchar_t* destination, const char* source, size_t count) {
    for (size_t i = 0; i < count; ++i) destination[i] = kBytes.units[static_cast<unsigned char>(source[i])];
    destination[count] = L'\0';
    return count;
}

size_t Unicode2Char(char* destination, const wchar_t* source) {
    size_t count = 0;
    for (; source[count]; ++count) destination[count] = EncodeUnit(source[count]);
    destination[count] = '\0';
    return count;
}
