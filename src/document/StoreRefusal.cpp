#include "src/document/StoreRefusal.h"

#include <stdint.h>

#include <cwchar>

#include "Tamsel.h"
#include "src/document/Grammar.h"

namespace {

// The characters the rules care about that a text holds, as bits, found in
// one pass that also measures it.
enum Holding : unsigned { kLineBreak = 1, kBracket = 2, kSeparator = 4 };

// The characters below 0x40 the rules care about, a bit each: CR and LF
// break lines; TAB, "=" and ";" end a key name. "]" is tested on its own.
constexpr uint64_t kLineBreaks = (uint64_t(1) << 0x0D) | (uint64_t(1) << 0x0A);
constexpr uint64_t kSeparators = (uint64_t(1) << 0x09) | (uint64_t(1) << 0x3D) | (uint64_t(1) << 0x3B);

unsigned Scan(const wchar_t* text, size_t* length) {
    uint64_t low = 0;
    bool bracket = false;
    const wchar_t* at = text;
    for (; *at; ++at) {
        const uint32_t c = static_cast<uint32_t>(*at);
        low |= c < 0x40 ? uint64_t(1) << c : 0;
        bracket |= c == 0x5D;
    }
    *length = static_cast<size_t>(at - text);
    return (low & kLineBreaks ? kLineBreak : 0u) | (bracket ? kBracket : 0u) | (low & kSeparators ? kSeparator : 0u);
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
