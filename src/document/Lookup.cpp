// Finding sections and keys by name: the first match in document order wins.
// The index gives the first record of a folded name; the record itself
// confirms the match, so a lookup copies one section record and one line
// record.
#include "platform/BaseArrayAccess.h"
#include "src/document/Document.h"
#include "src/document/Names.h"

namespace {

// Records position at under name unless an earlier record of the name is
// there; recordAt gives the record at a position already in the index.
template <class RecordAt>
void AddFirstOfName(NameIndex& index, NameIndex::Room room, const wchar_t (&name)[TAMSEL_NAME_CHARS], TamselLong at,
                    RecordAt recordAt) {
    const SoughtName sought(name);
    index.AddIfFirst(std::move(room), sought.hash(), at,
                     [&](TamselLong other) { return sought.Matches(recordAt(other).szName); });
}

// A line with an empty name, a raw line or not, is found through the two
// positions kept for it, not through the table.
void AddUnnamedLine(LineNames& names, const tag_IniKey& line, TamselLong at) {
    if (names.firstUnnamed < 0 || at < names.firstUnnamed) names.firstUnnamed = at;
    if (line.pszValue && (names.firstUnnamedValue < 0 || at < names.firstUnnamedValue)) names.firstUnnamedValue = at;
}

template <class RecordAt>
void AddLine(LineNames& names, NameIndex::Room room, const tag_IniKey& line, TamselLong at, RecordAt recordAt) {
    if (line.szName[0])
        AddFirstOfName(names.named, std::move(room), line.szName, at, recordAt);
    else
        AddUnnamedLine(names, line, at);
}

// After the record at removed left an array, the first record from removed
// on for which matches(record) holds, or -1.
template <class Record, class Matches>
TamselLong FirstFrom(const CDynArray<Record>& records, TamselLong removed, Matches matches) {
    Record record;
    for (TamselLong index = removed; index < records.GetCount(); ++index) {
        LookUpRecord(records, index, &record);
        if (matches(record)) return index;
    }
    return -1;
}

// The record at removed, named name, left records (over which index is):
// its entry goes and, when a later record has its name, that one takes it.
template <class Record>
void RemoveFirstOfName(NameIndex& index, const CDynArray<Record>& records, TamselLong removed,
                       const wchar_t (&name)[TAMSEL_NAME_CHARS]) {
    const SoughtName sought(name);
    index.Remove(sought.hash(), removed);
    if (!index.HasRepeatedNames()) return;
    const TamselLong next =
        FirstFrom(records, removed, [&](const Record& record) { return sought.Matches(record.szName); });
    if (next >= 0) index.Promote(sought.hash(), next);
}

}  // namespace

TamselLong CTamsel::FindSection(const wchar_t* name, tag_IniSection* found) const {
    const SoughtName sought(name);
    return m_SectionNames.Find(sought.hash(), [&](TamselLong index) {
        LookUpRecord(m_Sections, index, found);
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
        if (index >= 0) LookUpRecord(keys, index, found);
        return index;
    }
    // A line with a name always holds a value.
    return names.named.Find(sought.hash(), [&](TamselLong index) {
        LookUpRecord(keys, index, found);
        return sought.Matches(found->szName);
    });
}

CTamsel::SectionRoom CTamsel::ReserveSection() const {
    SectionRoom room;
    room.names = m_SectionNames.MakeRoom();
    if (m_LineNames.size() == m_LineNames.capacity())
        room.lines.reserve(m_LineNames.empty() ? 8 : m_LineNames.size() * 2);
    return room;
}

void CTamsel::IndexSection(SectionRoom room, TamselLong index, const wchar_t (&sectionName)[TAMSEL_NAME_CHARS],
                           LineNames lines) {
    AddFirstOfName(m_SectionNames, std::move(room.names), sectionName, index,
                   [&](TamselLong other) { return m_Sections.GetAt(other); });
    if (room.lines.capacity() > 0) {
        for (LineNames& moved : m_LineNames) room.lines.push_back(std::move(moved));
        m_LineNames.swap(room.lines);
    }
    m_LineNames.push_back(std::move(lines));
    ++m_nChanges;
}

NameIndex::Room CTamsel::ReserveLine(TamselLong section) const {
    return m_LineNames[static_cast<size_t>(section)].named.MakeRoom();
}

void CTamsel::IndexLine(LineNames& names, const CDynArray<tag_IniKey>& keys, TamselLong index, const tag_IniKey& line,
                        NameIndex::Room room) {
    AddLine(names, std::move(room), line, index, [&](TamselLong other) { return keys.GetAt(other); });
}

void CTamsel::UnindexLine(LineNames& names, const CDynArray<tag_IniKey>& keys, TamselLong removed,
                          const tag_IniKey& line) {
    if (line.szName[0])
        RemoveFirstOfName(names.named, keys, removed, line.szName);
    else
        names.named.CloseGap(removed);
    // The lines without a name after it move up; when it was the first of
    // them, the next one takes its place.
    const bool firstUnnamedGone = names.firstUnnamed == removed;
    const bool firstValueGone = names.firstUnnamedValue == removed;
    if (names.firstUnnamed > removed) --names.firstUnnamed;
    if (names.firstUnnamedValue > removed) --names.firstUnnamedValue;
    if (firstUnnamedGone)
        names.firstUnnamed = FirstFrom(keys, removed, [](const tag_IniKey& record) { return !record.szName[0]; });
    if (firstValueGone)
        names.firstUnnamedValue =
            FirstFrom(keys, removed, [](const tag_IniKey& record) { return !record.szName[0] && record.pszValue; });
}

void CTamsel::UnindexSection(TamselLong removed, const tag_IniSection& section) {
    RemoveFirstOfName(m_SectionNames, m_Sections, removed, section.szName);
}

NameIndex CTamsel::SectionIndexWith(TamselLong inserted, const tag_IniSection& section) const {
    NameIndex names;
    const auto sectionAt = [&](TamselLong after) {
        return after == inserted ? section : m_Sections.GetAt(after < inserted ? after : after - 1);
    };
    for (TamselLong after = 0; after <= m_Sections.GetCount(); ++after)
        AddFirstOfName(names, names.MakeRoom(), sectionAt(after).szName, after, sectionAt);
    return names;
}

// A parse notes the lines of the section it reads and indexes them when the
// section is complete, in one table of the right size.
void CTamsel::NoteParsedLine(TamselLong index, const tag_IniKey& line, size_t nameLength) {
    if (nameLength > 0)
        m_ParsedLines.push_back(NameIndex::Entry(FoldedHash(line.szName, nameLength), index));
    else
        AddUnnamedLine(m_LineNames.back(), line, index);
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
    ++m_nChanges;
    std::vector<uint64_t>().swap(m_ParsedLines);
    m_SectionNames.Clear();
    std::vector<LineNames>().swap(m_LineNames);
}
