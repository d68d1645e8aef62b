// The exported functions that tell and choose the character set of a
// document's file, and convert between a file's bytes and the library's wide
// text through the character-set component (platform/Charset.cpp).
#include <memory>
#include <string>

#include "Tamsel.h"
#include "platform/Charset.h"
#include "src/api/Guarded.h"
#include "src/api/Registry.h"

using namespace tamsel;

namespace {

const uint64_t kFailed = UINT64_MAX;

// A UTF-16 file's text is held as bytes of UTF-8 (platform/Charset.h): its
// character sets convert as UTF-8 does. No document is made UTF-16 but by
// its file.
bool EncodingOf(int32_t charset, TextEncoding* encoding, bool utf16 = true) {
    if (charset == TAMSEL_CHARSET_WINDOWS_1252)
        *encoding = TextEncoding::Windows1252;
    else if (charset == TAMSEL_CHARSET_UTF8)
        *encoding = TextEncoding::Utf8;
    else if (utf16 && charset == TAMSEL_CHARSET_UTF16LE)
        *encoding = TextEncoding::Utf16Le;
    else if (utf16 && charset == TAMSEL_CHARSET_UTF16BE)
        *encoding = TextEncoding::Utf16Be;
    else
        return false;
    return true;
}

int32_t CharsetOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Windows1252:
            break;
        case TextEncoding::Utf8:
            return TAMSEL_CHARSET_UTF8;
        case TextEncoding::Utf16Le:
            return TAMSEL_CHARSET_UTF16LE;
        case TextEncoding::Utf16Be:
            return TAMSEL_CHARSET_UTF16BE;
    }
    return TAMSEL_CHARSET_WINDOWS_1252;
}

}  // namespace

int32_t tamsel_charset(void* handle) {
    return Guarded<int32_t>([&] {
        return WithDocument(handle, [](CTamsel& document) {
            const int32_t charset = CharsetOf(document.Form().encoding);
            return document.Form().asciiOnly ? charset | TAMSEL_CHARSET_UNDECIDED : charset;
        });
    });
}

int tamsel_set_charset(void* handle, int32_t charset) {
    return Guarded<int>([&] {
        TextEncoding encoding;
        if (!EncodingOf(charset, &encoding, false)) return 0;
        return WithDocument(handle,
                            [encoding](CTamsel& document) { return document.ChooseEncoding(encoding) ? 1 : 0; });
    });
}

uint64_t tamsel_decode(int32_t charset, const char* bytes, uint64_t length, wchar_t* buffer, uint64_t bufferChars) {
    return Guarded<uint64_t>([&]() -> uint64_t {
        TextEncoding encoding;
        bool multiByte;
        if (!EncodingOf(charset, &encoding) || !bytes || !buffer || length >= SIZE_MAX) return kFailed;
        const size_t count = static_cast<size_t>(length);
        if (encoding != TextEncoding::Windows1252 && !IsUtf8(bytes, count, &multiByte)) return kFailed;
        // Each byte gives at most one character.
        if (bufferChars > count) return DecodeText(encoding, buffer, bytes, count);
        std::unique_ptr<wchar_t[]> text(new wchar_t[count + 1]);
        const size_t chars = DecodeText(encoding, text.get(), bytes, count);
        if (chars >= bufferChars) return kFailed;
        std::char_traits<wchar_t>::copy(buffer, text.get(), chars + 1);
        return chars;
    });
}

uint64_t tamsel_encode(int32_t charset, const wchar_t* text, char* buffer, uint64_t capacity) {
    return Guarded<uint64_t>([&]() -> uint64_t {
        TextEncoding encoding;
        if (!EncodingOf(charset, &encoding) || !text) return kFailed;
        std::string bytes(std::char_traits<wchar_t>::length(text) * kMaxBytesPerUnit + 1, '\0');
        bytes.resize(EncodeText(encoding, &bytes[0], text));
        if (buffer && bytes.size() < capacity) std::char_traits<char>::copy(buffer, bytes.c_str(), bytes.size() + 1);
        return bytes.size();
    });
}
