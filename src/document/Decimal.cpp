#include "src/document/Decimal.h"

namespace tamsel {

namespace {

bool IsNumberSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' || c == 0x00A0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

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

}  // namespace tamsel
