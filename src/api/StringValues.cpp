// Values read and stored as wide strings, by section name and key name.
// Names match when they have the same length and are equal once the ASCII
// letters A to Z are folded to a to z; the first match in document order wins.
#include <cstring>
#include <cwchar>
#include <memory>

#include "src/api/Registry.h"
#include "src/document/Names.h"

namespace {

// A name searched for. Its length, measured once, turns most records of a
// search away with two reads of their name field, before any character is
// compared.
class SoughtName {
public:
    explicit SoughtName(const wchar_t* name) : name_(name), length_(wcslen(name)) {}

    bool Matches(const wchar_t (&stored)[TAMSEL_NAME_CHARS]) const {
        const bool sameLength =
            length_ < TAMSEL_NAME_CHARS && stored[length_] == 0 && (length_ == 0 || stored[length_ - 1] != 0);
        return sameLength && FoldedEqual(stored, name_, length_);
    }

private:
    const wchar_t* name_;
    size_t length_;
};

// Each record is read by value into a local of the loop; only the match is
// copied out, so a step costs one record copy, not two.
TamselLong FindSection(const CTamsel& document, const wchar_t* name, tag_IniSection* found) {
    const SoughtName sought(name);
    for (TamselLong i = 0, count = document.m_Sections.GetCount(); i < count; ++i) {
        const tag_IniSection section = document.m_Sections.GetAt(i);
        if (!sought.Matches(section.szName)) continue;
        *found = section;
        return i;
    }
    return -1;
}

// Reading passes over raw lines; storing lets every record take part, so an
// empty key name can meet a raw line.
enum class KeySearch { ForReading, ForStoring };

TamselLong FindKey(const CDynArray<tag_IniKey>& keys, const wchar_t* name, KeySearch search, tag_IniKey* found) {
    const SoughtName sought(name);
    for (TamselLong i = 0, count = keys.GetCount(); i < count; ++i) {
        const tag_IniKey key = keys.GetAt(i);
        if ((search == KeySearch::ForReading && !key.pszValue) || !sought.Matches(key.szName)) continue;
        *found = key;
        return i;
    }
    return -1;
}

bool CopyIfFits(const wchar_t* text, wchar_t* buffer, TamselU64 bufferChars) {
    const size_t length = wcslen(text);
    if (length >= bufferChars) return false;
    std::memcpy(buffer, text, (length + 1) * sizeof(wchar_t));
    return true;
}

bool Holds(const wchar_t* text, const wchar_t* characters) { return wcspbrk(text, characters) != nullptr; }

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// What the text can carry: no line breaks anywhere, no "]" in a section name,
// and a key name that reads back as the same key line.
bool CanBeWritten(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (wcslen(section) >= TAMSEL_NAME_CHARS || wcslen(key) >= TAMSEL_NAME_CHARS) return false;
    if (Holds(section, L"\r\n]") || Holds(key, L"\r\n") || Holds(value, L"\r\n")) return false;
    if (!*key) return true;
    return !Holds(key, L"\t=;") && key[0] != L'[' && !IsBlank(key[0]) && !IsBlank(key[wcslen(key) - 1]);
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
    if (FindSection(*this, section, &foundSection) >= 0 &&
        FindKey(*foundSection.pKeys, key, KeySearch::ForReading, &foundKey) >= 0 &&
        CopyIfFits(foundKey.pszValue, buffer, bufferChars))
        return 1;
    return defaultValue && CopyIfFits(defaultValue, buffer, bufferChars) ? 1 : 0;
}

int CTamsel::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!section || !key || !value || !CanBeWritten(section, key, value)) return 0;
    // Running out of memory changes nothing: the copy and a new section's
    // key array stay owned here until the document holds them, and a new
    // section joins the document last, with its key already in it.
    std::unique_ptr<wchar_t[]> copy = CopyOf(value);

    tag_IniSection foundSection;
    std::unique_ptr<CDynArray<tag_IniKey>> newKeys;
    if (FindSection(*this, section, &foundSection) < 0) {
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
    const CTamsel* document = DocumentFor(handle);
    return document ? document->GetString(section, key, defaultValue, buffer, bufferChars) : 0;
}

int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    CTamsel* document = DocumentFor(handle);
    return document ? document->SetString(section, key, value) : 0;
}
