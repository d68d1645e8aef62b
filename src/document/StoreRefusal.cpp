#include "src/document/StoreRefusal.h"

#include <stdint.h>

#include <cwchar>

#include "Tamsel.h"
#include "src/document/Grammar.h"

namespace {

// The characters the rules care about that a text holds, as bits, found in
// one pass that also measures it.
enum Holding : unsigned { kLineBreak = 1, kBracket = 2, kSeparator = 4 };

struct Holdings {
    unsigned char of[0x60] = {};
    constexpr Holdings() {
        of[0x0D] = of[0x0A] = kLineBreak;       // CR, LF
        of[0x5D] = kBracket;                    // "]"
        of[0x09] = of[0x3D] = of[0x3B] = kSeparator;  // TAB, "=", ";"
    }
};
constexpr Holdings kHoldings;

unsigned Scan(const wchar_t* text, size_t* length) {
    unsigned held = 0;
    const wchar_t* at = text;
    for (; *at; ++at)
        if (static_cast<uint32_t>(*at) < sizeof kHoldings.of) held |= kHoldings.of[static_cast<uint32_t>(*at)];
    *length = static_cast<size_t>(at - text);
    return held;
}

// A name the parser would refuse as too long: 256 bytes or more in the file.
bool TooLong(const wchar_t* name, size_t length, TextEncoding encoding) {
    if (length >= TAMSEL_NAME_CHARS) return true;
    if (encoding != TextEncoding::Utf8 || length * kMaxBytesPerUnit < TAMSEL_NAME_CHARS) return false;
    char bytes[TAMSEL_NAME_CHARS * kMaxBytesPerUnit];
    return WideToUtf8(bytes, name) >= TAMSEL_NAME_CHARS;
}

}  // namespace

StoreRefusal WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value, TextEncoding encoding) {
    size_t length;
    const unsigned inSection = Scan(section, &length);
    if (TooLong(section, length, encoding)) return StoreRefusal::SectionNameTooLong;
    if (inSection & kLineBreak) return StoreRefusal::SectionNameHoldsLineBreak;
    if (inSection & kBracket) return StoreRefusal::SectionNameHoldsBracket;
    const unsigned inKey = Scan(key, &length);
    if (TooLong(key, length, encoding)) return StoreRefusal::KeyNameTooLong;
    if (inKey & kLineBreak) return StoreRefusal::KeyNameHoldsLineBreak;
    if (inKey & kSeparator) return StoreRefusal::KeyNameHoldsSeparator;
    if (key[0] == L'[') return StoreRefusal::KeyNameStartsWithBracket;
    if (length > 0 && (IsBlank(key[0]) || IsBlank(key[length - 1]))) return StoreRefusal::KeyNameHasOuterBlank;
    if (Scan(value, &length) & kLineBreak) return StoreRefusal::ValueHoldsLineBreak;
    return StoreRefusal::None;
}
