// Values read and stored as wide strings, by section name and key name; the
// first match in document order wins (src/document/Lookup.cpp).
#include <cstring>
#include <cwchar>
#include <memory>

#include "src/api/Registry.h"
#include "src/document/StoreRefusal.h"

namespace {

bool CopyIfFits(const wchar_t* text, wchar_t* buffer, TamselU64 bufferChars) {
    const size_t length = wcslen(text);
    if (length >= bufferChars) return false;
    std::memcpy(buffer, text, (length + 1) * sizeof(wchar_t));
    return true;
}

std::unique_ptr<wchar_t[]> CopyOf(const wchar_t* text) {
    const size_t length = wcslen(text);
    std::unique_ptr<wchar_t[]> copy(new wchar_t[length + 1]);
    std::memcpy(copy.get(), text, (length + 1) * sizeof(wchar_t));
    return copy;
}

}  // namespace

int CTamsel::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* buffer,
                       TamselU64 bufferChars) const {
    if (!section || !key || !buffer) return 0;
    tag_IniSection foundSection;
    tag_IniKey foundKey;
    if (FindSection(section, &foundSection) >= 0 &&
        FindKey(*foundSection.pKeys, key, KeySearch::ForReading, &foundKey) >= 0 &&
        CopyIfFits(foundKey.pszValue, buffer, bufferChars))
        return 1;
    return defaultValue && CopyIfFits(defaultValue, buffer, bufferChars) ? 1 : 0;
}

int CTamsel::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!section || !key || !value || WhyNotStorable(section, key, value) != StoreRefusal::None) return 0;
    // Running out of memory changes nothing: the copy and a new section's
    // key array stay owned here until the document holds them, and a new
    // section joins the document last, with its key already in it.
    std::unique_ptr<wchar_t[]> copy = CopyOf(value);

    tag_IniSection foundSection;
    std::unique_ptr<CDynArray<tag_IniKey>> newKeys;
    if (FindSection(section, &foundSection) < 0) {
        newKeys.reset(new CDynArray<tag_IniKey>);
        foundSection = tag_IniSection();
        wcscpy(foundSection.szName, section);
        foundSection.pKeys = newKeys.get();
    }

    tag_IniKey foundKey;
    const TamselLong index = FindKey(*foundSection.pKeys, key, KeySearch::ForStoring, &foundKey);
    if (index >= 0) {
        const wchar_t* old = foundKey.pszValue;
        foundKey.pszValue = copy.get();
        foundSection.pKeys->ReplaceAt(index, foundKey);
        delete[] old;
    } else {
        tag_IniKey added = {};
        wcscpy(added.szName, key);
        added.pszValue = copy.get();
        foundSection.pKeys->Add(added);
    }
    if (newKeys) {
        m_Sections.Add(foundSection);
        newKeys.release();
    }
    copy.release();
    return 1;
}

int ConfigGetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                         wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle, [&](const CTamsel& document) {
        return document.GetString(section, key, defaultValue, buffer, bufferChars);
    });
}

int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    return WithDocument(handle, [&](CTamsel& document) { return document.SetString(section, key, value); });
}
