// Values read and stored as numbers. The document holds text only: numbers
// are stored as decimal text and read back from a small buffer.
#include <cwchar>
#include <limits>

#include "src/api/Registry.h"
#include "src/document/LastError.h"

namespace {

// A value of this many characters or more counts as absent.
const size_t kSignedReadChars = 16;
const size_t kUnsignedReadChars = 32;

bool IsNumberSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' || c == 0x00A0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Leading white space, an optional sign, then digits up to the first other
// character. The magnitude saturates at limit; sets *negative for a "-".
TamselU64 ReadDecimal(const wchar_t* text, TamselU64 limit, bool* negative) {
    while (IsNumberSpace(*text)) ++text;
    *negative = *text == L'-';
    if (*text == L'-' || *text == L'+') ++text;
    TamselU64 number = 0;
    for (; IsDigit(*text); ++text) {
        const unsigned digit = static_cast<unsigned>(*text - L'0');
        number = number > (limit - digit) / 10 ? limit : number * 10 + digit;
    }
    return number;
}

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

TamselU64 CTamsel::GetU64(const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) const {
    wchar_t buffer[kUnsignedReadChars] = {};
    GetString(section, key, nullptr, buffer, kUnsignedReadChars);
    if (!buffer[0]) return defaultValue;
    bool negative;
    const TamselU64 number = ReadDecimal(buffer, std::numeric_limits<TamselU64>::max(), &negative);
    // Older files hold 2^64 - 1 as -1: a minus sign negates modulo 2^64.
    return negative ? 0 - number : number;
}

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
