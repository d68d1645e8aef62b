// Values read and stored as numbers. The document holds text only: numbers
// are stored as decimal text and read back from a small buffer.
#include <cwchar>
#include <limits>

#include "src/api/Registry.h"
#include "src/document/Decimal.h"

using namespace tamsel;

namespace {

// A value of this many characters or more counts as absent.
const size_t kSignedReadChars = 16;

template <size_t Chars>
void FormatDecimal(wchar_t (&buffer)[Chars], bool negative, TamselU64 magnitude) {
    wchar_t digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    size_t at = 0;
    if (negative) buffer[at++] = L'-';
    while (count) buffer[at++] = digits[--count];
    buffer[at] = L'\0';
}

}  // namespace

TamselLong ConfigGetLongValue(void* handle, const wchar_t* section, const wchar_t* key, TamselLong defaultValue) {
    return WithDocument(handle, [&](const CTamsel& document) {
        wchar_t buffer[kSignedReadChars] = {};
        document.GetString(section, key, nullptr, buffer, kSignedReadChars);
        if (!buffer[0]) return defaultValue;
        bool negative;
        const TamselU64 largest = static_cast<TamselU64>(std::numeric_limits<int32_t>::max());
        const TamselU64 number = ReadDecimal(buffer, largest + 1, &negative);
        if (negative) return static_cast<TamselLong>(0 - static_cast<int64_t>(number));
        return static_cast<TamselLong>(number > largest ? largest : number);
    });
}

TamselU64 ConfigGetU64Value(void* handle, const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) {
    return WithDocument(handle, [&](const CTamsel& document) { return document.GetU64(section, key, defaultValue); });
}

TamselDword ConfigGetDwordValue(void* handle, const wchar_t* section, const wchar_t* key, TamselDword defaultValue) {
    return WithDocument(handle, [&](const CTamsel& document) {
        return static_cast<TamselDword>(document.GetU64(section, key, defaultValue) & 0xFFFFFFFFu);
    });
}

int ConfigSetLongValue(void* handle, const wchar_t* section, const wchar_t* key, TamselLong value) {
    wchar_t text[16];
    const int64_t wide = value;
    FormatDecimal(text, wide < 0, static_cast<TamselU64>(wide < 0 ? -wide : wide));
    return ConfigSetStringValue(handle, section, key, text);
}

int ConfigSetU64Value(void* handle, const wchar_t* section, const wchar_t* key, TamselU64 value) {
    wchar_t text[64];
    FormatDecimal(text, false, value);
    return ConfigSetStringValue(handle, section, key, text);
}

int ConfigSetDwordValue(void* handle, const wchar_t* section, const wchar_t* key, TamselDword value) {
    return ConfigSetU64Value(handle, section, key, value);
}
