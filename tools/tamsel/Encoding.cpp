#include "tools/tamsel/Encoding.h"

#include <cwchar>
#include <vector>

#include "platform/Charset.h"

#if defined(_WIN32)
#include <windows.h>
#endif

std::wstring DocumentText(const std::string& bytes) {
    std::vector<wchar_t> wide(bytes.size() + 1);
    return std::wstring(wide.data(), Char2Unicode(wide.data(), bytes.c_str()));
}

std::string FileBytes(const wchar_t* text) {
    std::string bytes(wcslen(text) + 1, '\0');
    bytes.resize(Unicode2Char(&bytes[0], text));
    return bytes;
}

size_t Utf8Sequence(const char* begin, const char* end, uint32_t* code) {
    const unsigned char lead = static_cast<unsigned char>(*begin);
    size_t length;
    uint32_t smallest;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
        *code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        *code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
        *code = lead & 0x07u;
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - begin) < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(begin[i]);
        if ((next & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (*code < smallest || (*code >= 0xD800 && *code <= 0xDFFF) || *code > 0x10FFFF) return 0;
    return length;
}

#if defined(_WIN32)

std::string EncodeUtf8(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(bytes) - 1);
    return utf8;
}

#else

bool DecodeUtf8(const std::string& utf8, std::wstring* wide) {
    wide->clear();
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data(); at < end;) {
        uint32_t code;
        const size_t length = Utf8Sequence(at, end, &code);
        if (length == 0) return false;
        at += length;
        // wchar_t holds UTF-16 on some systems: a character beyond the BMP is then a pair.
        if (sizeof(wchar_t) == 2 && code >= 0x10000) {
            code -= 0x10000;
            wide->push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            wide->push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        } else {
            wide->push_back(static_cast<wchar_t>(code));
        }
    }
    return true;
}

#endif
