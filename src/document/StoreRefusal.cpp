#include "src/document/StoreRefusal.h"

#include <cwchar>

#include "Tamsel.h"
#include "src/document/Grammar.h"

namespace {

bool Holds(const wchar_t* text, const wchar_t* characters) { return wcspbrk(text, characters) != nullptr; }

}  // namespace

StoreRefusal WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (wcslen(section) >= TAMSEL_NAME_CHARS) return StoreRefusal::SectionNameTooLong;
    if (Holds(section, L"\r\n")) return StoreRefusal::SectionNameHoldsLineBreak;
    if (Holds(section, L"]")) return StoreRefusal::SectionNameHoldsBracket;
    const size_t keyLength = wcslen(key);
    if (keyLength >= TAMSEL_NAME_CHARS) return StoreRefusal::KeyNameTooLong;
    if (Holds(key, L"\r\n")) return StoreRefusal::KeyNameHoldsLineBreak;
    if (Holds(key, L"\t=;")) return StoreRefusal::KeyNameHoldsSeparator;
    if (key[0] == L'[') return StoreRefusal::KeyNameStartsWithBracket;
    if (keyLength > 0 && (IsBlank(key[0]) || IsBlank(key[keyLength - 1]))) return StoreRefusal::KeyNameHasOuterBlank;
    if (Holds(value, L"\r\n")) return StoreRefusal::ValueHoldsLineBreak;
    return StoreRefusal::None;
}
