#include "src/document/StoreRefusal.h"

#include <cwchar>

#include "Tamsel.h"
#include "src/document/Grammar.h"

namespace {

bool Holds(const wchar_t* text, const wchar_t* characters) { return wcspbrk(text, characters) != nullptr; }

// A name the parser would refuse as too long: 256 bytes or more in the file.
bool TooLong(const wchar_t* name, TextEncoding encoding) {
    const size_t length = wcslen(name);
    if (length >= TAMSEL_NAME_CHARS) return true;
    if (encoding != TextEncoding::Utf8) return false;
    char bytes[TAMSEL_NAME_CHARS * kMaxBytesPerUnit];
    return WideToUtf8(bytes, name) >= TAMSEL_NAME_CHARS;
}

}  // namespace

StoreRefusal WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value, TextEncoding encoding) {
    if (TooLong(section, encoding)) return StoreRefusal::SectionNameTooLong;
    if (Holds(section, L"\r\n")) return StoreRefusal::SectionNameHoldsLineBreak;
    if (Holds(section, L"]")) return StoreRefusal::SectionNameHoldsBracket;
    if (TooLong(key, encoding)) return StoreRefusal::KeyNameTooLong;
    const size_t keyLength = wcslen(key);
    if (Holds(key, L"\r\n")) return StoreRefusal::KeyNameHoldsLineBreak;
    if (Holds(key, L"\t=;")) return StoreRefusal::KeyNameHoldsSeparator;
    if (key[0] == L'[') return StoreRefusal::KeyNameStartsWithBracket;
    if (keyLength > 0 && (IsBlank(key[0]) || IsBlank(key[keyLength - 1]))) return StoreRefusal::KeyNameHasOuterBlank;
    if (Holds(value, L"\r\n")) return StoreRefusal::ValueHoldsLineBreak;
    return StoreRefusal::None;
}
