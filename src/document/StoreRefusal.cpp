#include "src/document/StoreRefusal.h"

#include <stdint.h>

#include <cwchar>

#include "Tamsel.h"
#include "src/document/Grammar.h"

namespace tamsel {

using tamsel::Reason;

namespace {

// The characters the rules care about that a text holds, as bits, found in
// one pass that also measures it.
enum Holding : unsigned { kHoldsLineBreak = 1, kHoldsBracket = 2, kHoldsSeparator = 4 };

unsigned Scan(const wchar_t* text, size_t* length) {
    const TextClasses held = ClassesOfText(text);
    *length = held.length;
    // A name holding a line break is refused for it first: the classes of
    // the line ends need not be told apart from those of "=" and "]".
    return (held.classes & kEndsLine ? kHoldsLineBreak : 0u) | (held.classes & kEndsKeyName ? kHoldsSeparator : 0u) |
           (held.classes & kEndsHeader ? kHoldsBracket : 0u);
}

// A name the parser would refuse as too long: 256 bytes or more in the file.
bool TooLong(const wchar_t* name, size_t length, TextEncoding encoding) {
    if (length >= TAMSEL_NAME_CHARS) return true;
    if (IsUtf16(encoding)) {
        // In UTF-16 a character beyond U+FFFF is two units, one wchar_t on Linux.
        size_t units = 0;
        for (size_t i = 0; i < length; ++i) units += (static_cast<uint32_t>(name[i]) >> 16) != 0 ? 2 : 1;
        return units >= TAMSEL_NAME_CHARS;
    }
    if (encoding != TextEncoding::Utf8 || length * kMaxBytesPerUnit < TAMSEL_NAME_CHARS) return false;
    char bytes[TAMSEL_NAME_CHARS * kMaxBytesPerUnit];
    return WideToUtf8(bytes, name) >= TAMSEL_NAME_CHARS;
}

}  // namespace

tamsel::Reason WhyNotStorableNames(const wchar_t* section, const wchar_t* key, TextEncoding encoding) {
    size_t length;
    const unsigned inSection = Scan(section, &length);
    if (TooLong(section, length, encoding)) return Reason::SectionNameTooLong;
    if (inSection & kHoldsLineBreak) return Reason::SectionNameHoldsLineBreak;
    const unsigned inKey = Scan(key, &length);
    if (TooLong(key, length, encoding)) return Reason::KeyNameTooLong;
    if (inKey & kHoldsLineBreak) return Reason::KeyNameHoldsLineBreak;
    if (key[0] == L'[') return Reason::KeyNameStartsWithBracket;
    if (length > 0 && (IsBlank(key[0]) || IsBlank(key[length - 1]))) return Reason::KeyNameHasOuterBlank;
    return Reason::None;
}

tamsel::Reason WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value, TextEncoding encoding,
                              TextClasses* inValue) {
    size_t length;
    const unsigned inSection = Scan(section, &length);
    if (TooLong(section, length, encoding)) return Reason::SectionNameTooLong;
    if (inSection & kHoldsLineBreak) return Reason::SectionNameHoldsLineBreak;
    if (inSection & kHoldsBracket) return Reason::SectionNameHoldsBracket;
    const unsigned inKey = Scan(key, &length);
    if (TooLong(key, length, encoding)) return Reason::KeyNameTooLong;
    if (inKey & kHoldsLineBreak) return Reason::KeyNameHoldsLineBreak;
    if (inKey & kHoldsSeparator) return Reason::KeyNameHoldsSeparator;
    if (key[0] == L'[') return Reason::KeyNameStartsWithBracket;
    if (length > 0 && (IsBlank(key[0]) || IsBlank(key[length - 1]))) return Reason::KeyNameHasOuterBlank;
    const TextClasses held = ClassesOfText(value);
    if (held.classes & kEndsLine) return Reason::ValueHoldsLineBreak;
    if (inValue) *inValue = held;
    return Reason::None;
}

}  // namespace tamsel
