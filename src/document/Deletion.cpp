// Deleting a key line or a whole section. Positions after the deleted record
// move up by one; the index follows in place, so a deletion takes no memory
// and costs about a pass over the index of what held the record, not a new
// index.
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
    keys.RemoveAt(index);
    UnindexLine(m_LineNames[static_cast<size_t>(sectionIndex)], keys, index, foundKey);
    Release(foundKey);
    ++m_nChanges;
    return 1;
}

int CTamsel::DeleteSection(const wchar_t* section) {
    if (!section) return 0;
    tag_IniSection found;
    const TamselLong index = FindSection(section, &found);
    if (index < 0) return 0;
    m_Sections.RemoveAt(index);
    m_LineNames.erase(m_LineNames.begin() + index);
    m_HeaderLayouts.erase(found.pKeys);
    UnindexSection(index, found);
    Release(found);
    ++m_nChanges;
    return 1;
}
