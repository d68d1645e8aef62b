// Finding sections and keys by name: the first match in document order wins.
// The index gives the first record of a folded name; the record itself
// confirms the match, so a lookup copies one section record and one line
// record.
#include "src/document/Document.h"
#include "src/document/Names.h"

TamselLong CTamsel::FindSection(const wchar_t* name, tag_IniSection* found) const {
    const SoughtName sought(name);
    return m_SectionNames.Find(sought.hash(), [&](TamselLong index) {
        *found = m_Sections.GetAt(index);
        return sought.Matches(found->szName);
    });
}

TamselLong CTamsel::FindKey(TamselLong section, const CDynArray<tag_IniKey>& keys, const wchar_t* name,
                            KeySearch search, tag_IniKey* found) const {
    const LineNames& names = m_LineNames[static_cast<size_t>(section)];
    const SoughtName sought(name);
    if (sought.empty()) {
        // Reading passes over raw lines, which have no value; storing lets
        // every record take part, so an empty key name can meet a raw line.
        const TamselLong index = search == KeySearch::ForReading ? names.firstUnnamedValue : names.firstUnnamed;
        if (index >= 0) *found = keys.GetAt(index);
        return index;
    }
    // A line with a name always holds a value.
    return names.named.Find(sought.hash(), [&](TamselLong index) {
        *found = keys.GetAt(index);
        return sought.Matches(found->szName);
    });
}

void CTamsel::ReserveSection() {
    m_SectionNames.Reserve();
    if (m_LineNames.size() == m_LineNames.capacity()) m_LineNames.reserve(m_LineNames.empty() ? 8 : m_LineNames.size() * 2);
}

void CTamsel::IndexSection(TamselLong index, const wchar_t (&sectionName)[TAMSEL_NAME_CHARS], LineNames lines) {
    const SoughtName name(sectionName);
    m_SectionNames.AddIfFirst(name.hash(), index,
                              [&](TamselLong other) { return name.Matches(m_Sections.GetAt(other).szName); });
    m_LineNames.push_back(std::move(lines));
}

void CTamsel::ReserveLine(TamselLong section) { m_LineNames[static_cast<size_t>(section)].named.Reserve(); }

void CTamsel::IndexLine(LineNames& names, const CDynArray<tag_IniKey>& keys, TamselLong index,
                        const tag_IniKey& line) {
    if (!line.szName[0]) {
        if (names.firstUnnamed < 0 || index < names.firstUnnamed) names.firstUnnamed = index;
        if (line.pszValue && (names.firstUnnamedValue < 0 || index < names.firstUnnamedValue))
            names.firstUnnamedValue = index;
        return;
    }
    const SoughtName name(line.szName);
    names.named.AddIfFirst(name.hash(), index,
                           [&](TamselLong other) { return name.Matches(keys.GetAt(other).szName); });
}

// A parse notes the lines of the section it reads and indexes them when the
// section is complete, in one table of the right size.
void CTamsel::NoteParsedLine(TamselLong index, const tag_IniKey& line) {
    if (line.szName[0])
        m_ParsedLines.push_back(NameIndex::Entry(FoldedHash(line.szName), index));
    else
        IndexLine(m_LineNames.back(), *m_Sections.GetAt(m_Sections.GetCount() - 1).pKeys, index, line);
}

void CTamsel::IndexParsedLines() {
    if (m_ParsedLines.empty()) return;
    const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(m_Sections.GetCount() - 1).pKeys;
    m_LineNames.back().named.AddAllIfFirst(m_ParsedLines, [&](TamselLong earlier, TamselLong later) {
        const tag_IniKey first = keys.GetAt(earlier);
        return SoughtName(first.szName).Matches(keys.GetAt(later).szName);
    });
    m_ParsedLines.clear();
}

void CTamsel::ClearIndex() {
    std::vector<uint64_t>().swap(m_ParsedLines);
    m_SectionNames.Clear();
    std::vector<LineNames>().swap(m_LineNames);
}
