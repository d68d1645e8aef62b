// Finding sections and keys by name: the first match in document order wins.
#include "src/document/Document.h"
#include "src/document/Names.h"

// Each record is read by value into a local of the loop; only the match is
// copied out, so a step costs one record copy, not two.
TamselLong CTamsel::FindSection(const wchar_t* name, tag_IniSection* found) const {
    const SoughtName sought(name);
    for (TamselLong i = 0, count = m_Sections.GetCount(); i < count; ++i) {
        const tag_IniSection section = m_Sections.GetAt(i);
        if (!sought.Matches(section.szName)) continue;
        *found = section;
        return i;
    }
    return -1;
}

TamselLong CTamsel::FindKey(const CDynArray<tag_IniKey>& keys, const wchar_t* name, KeySearch search,
                            tag_IniKey* found) {
    const SoughtName sought(name);
    for (TamselLong i = 0, count = keys.GetCount(); i < count; ++i) {
        const tag_IniKey key = keys.GetAt(i);
        if ((search == KeySearch::ForReading && !key.pszValue) || !sought.Matches(key.szName)) continue;
        *found = key;
        return i;
    }
    return -1;
}
