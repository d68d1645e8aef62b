// Deleting a key line or a whole section. Positions after the deleted line
// move up by one; the index follows in place, so a deletion takes no memory
// and costs about a pass over the index of what held the line, not a new
// index.
#include "src/document/DialectText.h"
#include "src/document/Document.h"

using namespace tamsel;

int CTamsel::DeleteKey(const wchar_t* section, const wchar_t* key) {
    if (!section || !key) return 0;
    if (!m_Dialect.IsIni()) return DeleteDialectKey(section, key);
    const TamselLong sectionIndex = FindSection(section);
    if (sectionIndex < 0) return 0;
    const TamselLong index = FindKey(sectionIndex, key, KeySearch::ForReading);
    if (index < 0) return 0;
    EraseLine(sectionIndex, index);
    return 1;
}

void CTamsel::EraseLines(TamselLong section, const std::vector<uint32_t>& removed, LineNames names) {
    const bool indexed = m_DialectIndex.changes == m_nChanges;
    m_Lines.EraseLines(size_t(section), removed);
    m_LineNames[size_t(section)] = std::move(names);
    ++m_nChanges;
    // The places of a dialect's index follow in place: a deletion takes no
    // new index.
    if (indexed) {
        m_DialectIndex.EraseLines(static_cast<uint32_t>(section), removed.data(), removed.data() + removed.size());
        m_DialectIndex.changes = m_nChanges;
    }
}

void CTamsel::EraseLine(TamselLong section, TamselLong index) {
    // Its name outlives it, on the stack.
    wchar_t name[TAMSEL_NAME_CHARS];
    m_Text.Decode(m_Lines.LineName(size_t(section), size_t(index)), name);
    // The library's own rules delete the first of a name alone.
    const bool firstOfName = m_Dialect.IsIni() || !name[0] || FindKey(section, name, KeySearch::ForReading) == index;
    const bool indexed = m_DialectIndex.changes == m_nChanges;
    m_Lines.EraseLine(size_t(section), size_t(index));
    UnindexLine(section, index, name, firstOfName);
    ++m_nChanges;
    if (indexed) {
        const uint32_t removed[] = {static_cast<uint32_t>(index)};
        m_DialectIndex.EraseLines(static_cast<uint32_t>(section), removed, removed + 1);
        m_DialectIndex.changes = m_nChanges;
    }
}

int CTamsel::DeleteSection(const wchar_t* section) {
    if (!section) return 0;
    if (!m_Dialect.IsIni()) return DeleteDialectSection(section);
    const TamselLong index = FindSection(section);
    if (index < 0) return 0;
    EraseSection(index);
    return 1;
}

// A dialect deletes every line or section of a name, also those after the
// first, whose entry in the index is the first's.
void CTamsel::EraseSection(TamselLong index) {
    wchar_t name[TAMSEL_NAME_CHARS];
    m_Text.Decode(m_Lines.SectionName(size_t(index)), name);
    const bool firstOfName = m_Dialect.IsIni() || FindSection(name) == index;
    // A dialect's index follows in place but where the section was the one
    // its name reads of several: another then comes to light.
    bool indexed = m_DialectIndex.changes == m_nChanges;
    if (indexed && m_Dialect.RepeatedSections() != TAMSEL_REPEATED_MERGED) {
        const std::vector<uint32_t>* named =
            m_DialectIndex.SectionsNamed(ComparedSectionName(m_Dialect, DialectSectionAt(size_t(index))));
        indexed = !named || named->size() == 1;
    }
    m_Lines.EraseSection(size_t(index));
    m_LineNames.erase(m_LineNames.begin() + index);
    UnindexSection(index, name, firstOfName);
    ++m_nChanges;
    if (indexed) {
        m_DialectIndex.EraseSection(static_cast<uint32_t>(index));
        m_DialectIndex.changes = m_nChanges;
    }
}
