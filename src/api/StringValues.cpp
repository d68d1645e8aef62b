// Values read and stored as wide strings, by section name and key name; the
// first match in document order wins (src/document/Lookup.cpp).
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/BaseArrayAccess.h"
#include "src/api/Registry.h"
#include "src/document/CallerBuffer.h"
#include "src/document/LastError.h"
#include "src/document/StoreRefusal.h"

namespace {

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
    const TamselLong sectionIndex = FindSection(section, &foundSection);
    if (sectionIndex >= 0 && FindKey(sectionIndex, *foundSection.pKeys, key, KeySearch::ForReading, &foundKey) >= 0 &&
        CopyIfFits(foundKey.pszValue, buffer, bufferChars))
        return 1;
    return defaultValue && CopyIfFits(defaultValue, buffer, bufferChars) ? 1 : 0;
}

// Running out of memory changes nothing: the copy of the value (and a new
// section's key array) stays owned here until the document holds it, and
// room in the index is made before the arrays change.
int CTamsel::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!section || !key || !value) {
        RecordLastError(TAMSEL_ERROR_NULL_ARGUMENT);
        return 0;
    }
    const StoreRefusal refusal = WhyNotStorable(section, key, value, m_Encoding);
    RecordLastError(ErrorCodeOf(refusal));
    if (refusal != StoreRefusal::None) return 0;
    tag_IniSection foundSection;
    const TamselLong sectionIndex = FindSection(section, &foundSection);
    if (sectionIndex < 0) {
        AppendSectionWithKey(section, key, CopyOf(value));
        return 1;
    }
    CDynArray<tag_IniKey>& keys = *foundSection.pKeys;
    tag_IniKey foundKey;
    const TamselLong index = FindKey(sectionIndex, keys, key, KeySearch::ForStoring, &foundKey);
    // A value no longer than the one it replaces takes its place in the
    // same string: nothing is allocated, so nothing can fail.
    const size_t length = wcslen(value);
    if (index >= 0 && foundKey.pszValue && length <= wcslen(foundKey.pszValue)) {
        std::wmemcpy(foundKey.pszValue, value, length + 1);
        return 1;
    }
    std::unique_ptr<wchar_t[]> copy = CopyOf(value);
    if (index >= 0) {
        const wchar_t* old = foundKey.pszValue;
        foundKey.pszValue = copy.get();
        ReplaceRecord(keys, index, foundKey, wcslen(foundKey.szName));
        copy.release();
        ++m_nStoredStrings;
        ReleaseString(old);
        // A raw line that took a value is now found by reading too.
        if (!foundKey.szName[0]) IndexLine(m_LineNames[static_cast<size_t>(sectionIndex)], keys, index, foundKey);
        ++m_nChanges;
        return 1;
    }
    tag_IniKey added = {};
    wcscpy(added.szName, key);
    added.pszValue = copy.get();
    NameIndex::Room room = ReserveLine(sectionIndex);
    AddRecord(keys, added, wcslen(key));
    copy.release();
    ++m_nStoredStrings;
    IndexLine(m_LineNames[static_cast<size_t>(sectionIndex)], keys, keys.GetCount() - 1, added, std::move(room));
    ++m_nChanges;
    return 1;
}

// The section joins the document last, with its key and the key's index
// already made.
void CTamsel::AppendSectionWithKey(const wchar_t* section, const wchar_t* key, std::unique_ptr<wchar_t[]> value) {
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    tag_IniKey added = {};
    wcscpy(added.szName, key);
    added.pszValue = value.get();
    AddRecord(*keys, added, wcslen(key));
    LineNames names;
    IndexLine(names, *keys, 0, added, names.named.MakeRoom());
    tag_IniSection record = {};
    wcscpy(record.szName, section);
    record.pKeys = keys.get();
    SectionRoom room = ReserveSection();
    AddRecord(m_Sections, record, wcslen(section));
    keys.release();
    value.release();
    ++m_nStoredStrings;
    IndexSection(std::move(room), m_Sections.GetCount() - 1, record.szName, std::move(names));
}

int ConfigGetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                         wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle, [&](const CTamsel& document) {
        return document.GetString(section, key, defaultValue, buffer, bufferChars);
    });
}

int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    DocumentCall call(handle);
    return call.document() ? call.document()->SetString(section, key, value) : NoSuchHandle();
}
