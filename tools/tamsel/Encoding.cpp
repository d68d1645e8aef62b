#include "tools/tamsel/Encoding.h"

#include <cwchar>
#include <vector>

#include "platform/Charset.h"

bool DocumentText(const CTamsel& document, const std::string& bytes, std::wstring* text) {
    bool multiByte;
    // A UTF-16 file's text is taken and printed as UTF-8.
    const bool utf8 = document.m_Encoding == TextEncoding::Utf8 || IsUtf16(document.m_Encoding);
    if (utf8 && !IsUtf8(bytes.data(), bytes.size(), &multiByte)) return false;
    std::vector<wchar_t> wide(bytes.size() + 1);
    text->assign(wide.data(), DecodeText(document.m_Encoding, wide.data(), bytes.data(), bytes.size()));
    return true;
}

std::string FileBytes(const CTamsel& document, const wchar_t* text) {
    std::string bytes(wcslen(text) * kMaxBytesPerUnit + 1, '\0');
    bytes.resize(EncodeText(document.m_Encoding, &bytes[0], text));
    return bytes;
}
