/*
 * Both conversions use the library's codec: encoding measures before it writes, decoding reserves
 * the largest possible size.
 */
#include "tools/tamsel/Utf8.h"

#include <vector>

#include "Tamsel.h"

std::string EncodeUtf8(const wchar_t* text) {
    const uint64_t length = tamsel_encode(TAMSEL_CHARSET_UTF8, text, nullptr, 0);
    std::string utf8(static_cast<size_t>(length) + 1, '\0');
    tamsel_encode(TAMSEL_CHARSET_UTF8, text, &utf8[0], utf8.size());
    utf8.resize(static_cast<size_t>(length));
    return utf8;
}

bool DecodeUtf8(const std::string& utf8, std::wstring* wide) {
    // Enough in one pass: no UTF-8 sequence yields more units than bytes, four bytes giving at
    // most two.
    std::vector<wchar_t> units(utf8.size() + 1);
    const uint64_t length = tamsel_decode(TAMSEL_CHARSET_UTF8, utf8.data(), utf8.size(), units.data(), units.size());
    if (length == UINT64_MAX) return false;
    wide->assign(units.data(), static_cast<size_t>(length));
    return true;
}
