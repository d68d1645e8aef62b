// Deleting a key line or a whole section. Positions after the deleted record
// move up by one, so the index of what holds it is made anew first (which may
// run out of memory, changing nothing), then the record goes, then the new
// index takes the old one's place.
#include "src/document/Document.h"

int CTamsel::DeleteKey(const wchar_t* section, const wchar_t* key) {
    if (!section || !key) return 0;
    tag_IniSection foundSection;
    const TamselLong sectionIndex = FindSection(section, &foundSection);
    if (sectionIndex < 0) return 0;
    CDynArray<tag_IniKey>& keys = *foundSection.pKeys;
    tag_IniKey foundKey;
    const TamselLong index = FindKey(sectionIndex, keys, key, KeySearch::ForReading, &foundKey);
    if (index < 0) return 0;
    LineNames names = LineIndexWithout(keys, index);
    keys.RemoveAt(index);
    Release(foundKey);
    m_LineNames[static_cast<size_t>(sectionIndex)] = std::move(names);
    ++m_nChanges;
    return 1;
}

int CTamsel::DeleteSection(const wchar_t* section) {
    if (!section) return 0;
    tag_IniSection found;
    const TamselLong index = FindSection(section, &found);
    if (index < 0) return 0;
    NameIndex names = SectionIndexWithout(index);
    m_Sections.RemoveAt(index);
    m_LineNames.erase(m_LineNames.begin() + index);
    m_HeaderLayouts.erase(found.pKeys);
    Release(found);
    m_SectionNames = std::move(names);
    ++m_nChanges;
    return 1;
}
