#include "tools/tamsel/Utf8.h"

#include <cwchar>
#include <vector>

#include "platform/Charset.h"

std::string EncodeUtf8(const wchar_t* text) {
    std::string utf8(wcslen(text) * kMaxBytesPerUnit + 1, '\0');
    utf8.resize(WideToUtf8(&utf8[0], text));
    return utf8;
}

bool DecodeUtf8(const std::string& utf8, std::wstring* wide) {
    bool multiByte;
    if (!IsUtf8(utf8.data(), utf8.size(), &multiByte)) return false;
    std::vector<wchar_t> units(utf8.size() + 1);
    wide->assign(units.data(), Utf8ToWide(units.data(), utf8.data(), utf8.size()));
    return true;
}
