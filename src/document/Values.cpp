// Values read and stored as wide strings, by section name and key name; the
// first match in document order wins (src/document/Lookup.cpp). Numbers are
// read from the same text.
#include <cassert>
#include <cstring>
#include <cwchar>
#include <limits>
#include <memory>

#include "platform/BaseArrayAccess.h"
#include "src/document/CallerBuffer.h"
#include "src/document/Decimal.h"
#include "src/document/Document.h"
#include "src/document/Layout.h"
#include "src/document/StoreRefusal.h"

namespace {

// A value of this many characters or more counts as absent.
const size_t kUnsignedReadChars = 32;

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
StoreRefusal CTamsel::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!section || !key || !value) return StoreRefusal::NullArgument;
    TextClasses inValue;
    const StoreRefusal refusal = WhyNotStorable(section, key, value, m_Encoding, &inValue);
    if (refusal != StoreRefusal::None) return refusal;
    tag_IniSection foundSection;
    const TamselLong sectionIndex = FindSection(section, &foundSection);
    if (sectionIndex < 0) {
        tag_IniKey added = {};
        wcscpy(added.szName, key);
        if (m_bKeepLayout && !ReadsBackInLayout(added, value, inValue)) return StoreRefusal::ValueNotReadBack;
        AddSectionWithKey(section, key, CopyOf(value), m_bKeepLayout && !section[0]);
        return StoreRefusal::None;
    }
    CDynArray<tag_IniKey>& keys = *foundSection.pKeys;
    tag_IniKey foundKey;
    const TamselLong index = FindKey(sectionIndex, keys, key, KeySearch::ForStoring, &foundKey);
    if (index >= 0 && m_bKeepLayout && !ReadsBackInLayout(foundKey, value, inValue))
        return StoreRefusal::ValueNotReadBack;
    const size_t length = inValue.length;
    if (index >= 0) {
        const wchar_t* old = foundKey.pszValue;
        LineLayout layout = {};
        // A layout kept in front of the parse's value goes in front of the
        // new one.
        const bool apart =
            old && FindLayout(foundKey.szName, &layout) == LayoutPlace::Apart && LayoutOf(foundKey, &layout);
        // A value that fits the string of the one it replaces takes its
        // place there: nothing is allocated, so nothing can fail.
        const size_t room = !old ? 0 : apart ? ApartValueRoom(old) : wcslen(old) + 1;
        if (length < room) {
            std::wmemcpy(foundKey.pszValue, value, length + 1);
            return StoreRefusal::None;
        }
        std::unique_ptr<wchar_t[]> copy;
        if (apart) {
            foundKey.pszValue = NewValueKeepingApart(foundKey, value);
        } else {
            copy = CopyOf(value);
            foundKey.pszValue = copy.get();
        }
        ReplaceRecord(keys, index, foundKey, UsedNameUnits(foundKey.szName));
        if (copy) {
            copy.release();
            ++m_nStoredStrings;
        }
        ReleaseString(old);
        // A raw line that took a value is now found by reading too.
        if (!foundKey.szName[0]) IndexLine(m_LineNames[static_cast<size_t>(sectionIndex)], keys, index, foundKey);
        ++m_nChanges;
        return StoreRefusal::None;
    }
    tag_IniKey added = {};
    wcscpy(added.szName, key);
    TamselLong at = keys.GetCount();
    if (m_bKeepLayout)
        at = PlaceForNewKey(foundSection, &added);
    else
        PutNoLayout(added.szName, wcslen(key));
    if (m_bKeepLayout && !ReadsBackInLayout(added, value, inValue)) return StoreRefusal::ValueNotReadBack;
    std::unique_ptr<wchar_t[]> copy = CopyOf(value);
    added.pszValue = copy.get();
    InsertLine(sectionIndex, keys, at, added);
    copy.release();
    ++m_nStoredStrings;
    ++m_nChanges;
    return StoreRefusal::None;
}

bool CTamsel::ReadsBackInLayout(const tag_IniKey& line, const wchar_t* value, const TextClasses& inValue) const {
    // A value under an empty key name is never written.
    if (!line.szName[0]) return true;
    LineLayout layout = {};
    if (LayoutOf(line, &layout)) return ReadsBackWithin(layout.gap, layout.gapLength, value, inValue, line.pszComment);
    static const wchar_t kFixedSeparator[] = L" = ";
    return ReadsBackWithin(kFixedSeparator, 3, value, inValue, line.pszComment);
}

void CTamsel::InsertLine(TamselLong section, CDynArray<tag_IniKey>& keys, TamselLong index, const tag_IniKey& record) {
    // A new line goes after the section's last line with a name: only lines
    // without one follow it, which the table of names does not hold, so the
    // table stands and only the places kept for those lines move on.
    assert(index == keys.GetCount() || !keys.GetAt(index).szName[0]);
    LineNames& names = m_LineNames[static_cast<size_t>(section)];
    NameIndex::Room room = ReserveLine(section);
    if (index == keys.GetCount())
        AddRecord(keys, record, UsedNameUnits(record.szName));
    else
        InsertRecord(keys, index, record, UsedNameUnits(record.szName));
    if (names.firstUnnamed >= index) ++names.firstUnnamed;
    if (names.firstUnnamedValue >= index) ++names.firstUnnamedValue;
    IndexLine(names, keys, index, record, std::move(room));
}

// The section joins the document last, or first above every header where
// the nameless one needs none, with its key and the key's index already made.
void CTamsel::AddSectionWithKey(const wchar_t* section, const wchar_t* key, std::unique_ptr<wchar_t[]> value,
                                bool first) {
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    tag_IniKey added = {};
    wcscpy(added.szName, key);
    added.pszValue = value.get();
    AddRecord(*keys, added, PutNoLayout(added.szName, wcslen(key)));
    LineNames names;
    IndexLine(names, *keys, 0, added, names.named.MakeRoom());
    tag_IniSection record = {};
    wcscpy(record.szName, section);
    record.pKeys = keys.get();
    const size_t used = PutNoLayout(record.szName, wcslen(section));
    if (!first) {
        SectionRoom room = ReserveSection();
        AddRecord(m_Sections, record, used);
        static_cast<void>(keys.release());  // the record owns the keys now
        value.release();
        ++m_nStoredStrings;
        IndexSection(std::move(room), m_Sections.GetCount() - 1, record.szName, std::move(names));
        return;
    }
    // Every index moves up by one: made anew, and the lines' indices in a
    // new vector, before the array changes.
    NameIndex sections = SectionIndexWith(0, record);
    std::vector<LineNames> lines;
    lines.reserve(m_LineNames.size() + 1);
    InsertRecord(m_Sections, 0, record, used);
    static_cast<void>(keys.release());  // the record owns the keys now
    value.release();
    ++m_nStoredStrings;
    lines.push_back(std::move(names));
    for (LineNames& moved : m_LineNames) lines.push_back(std::move(moved));
    m_LineNames.swap(lines);
    m_SectionNames = std::move(sections);
    ++m_nChanges;
}

TamselU64 CTamsel::GetU64(const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) const {
    wchar_t buffer[kUnsignedReadChars] = {};
    GetString(section, key, nullptr, buffer, kUnsignedReadChars);
    if (!buffer[0]) return defaultValue;
    bool negative;
    const TamselU64 number = ReadDecimal(buffer, std::numeric_limits<TamselU64>::max(), &negative);
    // Older files hold 2^64 - 1 as -1: a minus sign negates modulo 2^64.
    return negative ? 0 - number : number;
}
