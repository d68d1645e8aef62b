#include "tools/tamsel/Encoding.h"

#include <cwchar>
#include <vector>

#include "platform/Charset.h"

bool DocumentText(const CTamsel& document, const std::string& bytes, std::wstring* text) {
    bool multiByte;
    if (document.m_Encoding == TextEncoding::Utf8 && !IsUtf8(bytes.data(), bytes.size(), &multiByte)) return false;
    std::vector<wchar_t> wide(bytes.size() + 1);
    text->assign(wide.data(), DecodeText(document.m_Encoding, wide.data(), bytes.data(), bytes.size()));
    return true;
}

std::string FileBytes(const CTamsel& document, const wchar_t* text) {
    std::string bytes(wcslen(text) * kMaxBytesPerUnit + 1, '\0');
    bytes.resize(EncodeText(document.m_Encoding, &bytes[0], text));
    return bytes;
}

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
