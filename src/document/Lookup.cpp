// Finding sections and keys by name: the first match in document order wins.
// The index gives the first line of a folded name; the line itself confirms
// the match.
#include <new>

#include "src/document/Document.h"
#include "src/document/Names.h"

using namespace tamsel;

namespace {

// Records position at under the name's hash unless an earlier record of the
// name is there; nameAt(other) gives the name of the record at other. True
// when the table is flooded (src/document/NameIndex.h).
template <class NameAt>
bool AddFirstOfName(NameIndex& index, NameIndex::Room room, const SoughtName& sought, TamselLong at, NameAt nameAt,
                    const tamsel::Text& text) {
    return index.AddIfFirst(std::move(room), sought.hash(index.hashKind()), at,
                            [&](TamselLong other) { return sought.Matches(text, nameAt(other)); });
}

// The index of count records made with the strong hash, those for which
// indexed(i) holds (every section, lines with a name) each under the name
// nameAt(i) gives.
template <class NameAt, class Indexed>
NameIndex StrongIndex(TamselLong count, NameAt nameAt, Indexed indexed, const tamsel::Text& text) {
    std::vector<uint64_t> entries;
    for (TamselLong i = 0; i < count; ++i)
        if (indexed(i)) entries.push_back(NameIndex::Entry(FoldedHash(NameHash::Strong, text, nameAt(i)), i));
    NameIndex strong(NameHash::Strong);
    // No text can aim at the strong hash: a long run there is chance, and
    // no other hash would do better.
    static_cast<void>(strong.AddAllIfFirst(
        entries, [&](TamselLong earlier, TamselLong later) { return SameName(text, nameAt(earlier), nameAt(later)); }));
    return strong;
}

// A flooded table made anew with the strong hash. It takes memory, which a
// store that has already changed the document must not run out of: without
// it the table stays as it is, correct though slower.
template <class Strong>
void Replace(NameIndex& index, Strong strong) {
    try {
        index = strong();
    } catch (const std::bad_alloc&) {
    }
}

// A line with an empty name, a raw line or not, is found through the two
// positions kept for it, not through the table.
void AddUnnamedLine(LineNames& names, bool hasValue, TamselLong at) {
    if (names.firstUnnamed < 0 || at < names.firstUnnamed) names.firstUnnamed = at;
    if (hasValue && (names.firstUnnamedValue < 0 || at < names.firstUnnamedValue)) names.firstUnnamedValue = at;
}

// After the record at removed left, the first record from removed on, of
// count, for which matches(index) holds, or -1.
template <class Matches>
TamselLong FirstFrom(TamselLong removed, TamselLong count, Matches matches) {
    for (TamselLong index = removed; index < count; ++index)
        if (matches(index)) return index;
    return -1;
}

// The record at removed, named name, left the records (count of them now)
// over which index is: its entry goes and, when a later record has its
// name, that one takes it.
template <class NameAt>
void RemoveFirstOfName(NameIndex& index, TamselLong count, TamselLong removed, const wchar_t* name, NameAt nameAt,
                       const tamsel::Text& text) {
    const SoughtName sought(name);
    index.Remove(sought.hash(index.hashKind()), removed);
    if (!index.HasRepeatedNames()) return;
    const TamselLong next =
        FirstFrom(removed, count, [&](TamselLong other) { return sought.Matches(text, nameAt(other)); });
    if (next >= 0) index.Promote(sought.hash(index.hashKind()), next);
}

}  // namespace

TamselLong CTamsel::FindSection(const wchar_t* name) const {
    const SoughtName sought(name);
    return m_SectionNames.Find(sought.hash(m_SectionNames.hashKind()), [&](TamselLong index) {
        return sought.Matches(m_Text, m_Lines.SectionName(static_cast<size_t>(index)));
    });
}

TamselLong CTamsel::FindKey(TamselLong section, const wchar_t* name, KeySearch search) const {
    const LineNames& names = m_LineNames[static_cast<size_t>(section)];
    const SoughtName sought(name);
    // Reading passes over raw lines, which have no value; storing lets every
    // line take part, so an empty key name can meet a raw line.
    if (sought.empty()) return search == KeySearch::ForReading ? names.firstUnnamedValue : names.firstUnnamed;
    // A line with a name always holds a value.
    return names.named.Find(sought.hash(names.named.hashKind()), [&](TamselLong index) {
        return sought.Matches(m_Text, m_Lines.LineName(static_cast<size_t>(section), static_cast<size_t>(index)));
    });
}

CTamsel::SectionRoom CTamsel::ReserveSection() const {
    SectionRoom room;
    room.names = m_SectionNames.MakeRoom();
    if (m_LineNames.size() == m_LineNames.capacity())
        room.lines.reserve(m_LineNames.empty() ? 8 : m_LineNames.size() * 2);
    return room;
}

void CTamsel::IndexSection(SectionRoom room, TamselLong index, LineNames lines) {
    wchar_t buffer[TAMSEL_NAME_CHARS];
    size_t length;
    const wchar_t* name = WideName(m_Text, m_Lines.SectionName(static_cast<size_t>(index)), buffer, &length);
    const auto nameAt = [&](TamselLong other) { return m_Lines.SectionName(static_cast<size_t>(other)); };
    const bool flooded =
        AddFirstOfName(m_SectionNames, std::move(room.names), SoughtName(name, length), index, nameAt, m_Text);
    if (room.lines.capacity() > 0) {
        for (LineNames& moved : m_LineNames) room.lines.push_back(std::move(moved));
        m_LineNames.swap(room.lines);
    }
    m_LineNames.push_back(std::move(lines));
    ++m_nChanges;
    if (flooded)
        Replace(m_SectionNames, [&] {
            return StrongIndex(
                SectionCount(), nameAt, [](TamselLong) { return true; }, m_Text);
        });
}

LineNames CTamsel::LinesWithout(TamselLong section, const std::vector<uint32_t>& removed) const {
    const size_t at = static_cast<size_t>(section);
    std::vector<size_t> kept;
    kept.reserve(m_Lines.LineCount(at) - removed.size());
    for (size_t line = 0, next = 0; line < m_Lines.LineCount(at); ++line) {
        if (next < removed.size() && removed[next] == line)
            ++next;
        else
            kept.push_back(line);
    }
    const auto nameAt = [&](TamselLong index) { return m_Lines.LineName(at, kept[static_cast<size_t>(index)]); };
    LineNames names;
    names.named = StrongIndex(
        static_cast<TamselLong>(kept.size()), nameAt, [&](TamselLong index) { return !nameAt(index).empty(); }, m_Text);
    for (size_t index = 0; index < kept.size(); ++index)
        if (nameAt(static_cast<TamselLong>(index)).empty())
            AddUnnamedLine(names, m_Lines.HasValue(at, kept[index]), static_cast<TamselLong>(index));
    return names;
}

NameIndex CTamsel::StrongLines(TamselLong section) const {
    const size_t at = static_cast<size_t>(section);
    const auto nameAt = [&](TamselLong other) { return m_Lines.LineName(at, static_cast<size_t>(other)); };
    return StrongIndex(
        static_cast<TamselLong>(m_Lines.LineCount(at)), nameAt,
        [&](TamselLong other) { return !nameAt(other).empty(); }, m_Text);
}

NameIndex::Room CTamsel::ReserveLine(TamselLong section) const {
    return m_LineNames[static_cast<size_t>(section)].named.MakeRoom();
}

void CTamsel::IndexLine(TamselLong section, TamselLong index, NameIndex::Room room) {
    LineNames& names = m_LineNames[static_cast<size_t>(section)];
    const size_t at = static_cast<size_t>(section);
    const Piece stored = m_Lines.LineName(at, static_cast<size_t>(index));
    if (stored.empty()) {
        AddUnnamedLine(names, m_Lines.HasValue(at, static_cast<size_t>(index)), index);
        return;
    }
    wchar_t buffer[TAMSEL_NAME_CHARS];
    size_t length;
    const wchar_t* name = WideName(m_Text, stored, buffer, &length);
    if (AddFirstOfName(
            names.named, std::move(room), SoughtName(name, length), index,
            [&](TamselLong other) { return m_Lines.LineName(at, static_cast<size_t>(other)); }, m_Text))
        Replace(names.named, [&] { return StrongLines(section); });
}

void CTamsel::UnindexLine(TamselLong section, TamselLong removed, const wchar_t* name, bool firstOfName) {
    LineNames& names = m_LineNames[static_cast<size_t>(section)];
    const size_t at = static_cast<size_t>(section);
    const TamselLong count = static_cast<TamselLong>(m_Lines.LineCount(at));
    if (*name && !firstOfName)
        names.named.RemoveRepeat(removed);
    else if (*name)
        RemoveFirstOfName(
            names.named, count, removed, name,
            [&](TamselLong other) { return m_Lines.LineName(at, static_cast<size_t>(other)); }, m_Text);
    else
        names.named.CloseGap(removed);
    // The lines without a name after it move up; when it was the first of
    // them, the next one takes its place.
    const bool firstUnnamedGone = names.firstUnnamed == removed;
    const bool firstValueGone = names.firstUnnamedValue == removed;
    if (names.firstUnnamed > removed) --names.firstUnnamed;
    if (names.firstUnnamedValue > removed) --names.firstUnnamedValue;
    const auto unnamed = [&](TamselLong index) { return m_Lines.LineName(at, static_cast<size_t>(index)).empty(); };
    if (firstUnnamedGone) names.firstUnnamed = FirstFrom(removed, count, unnamed);
    if (firstValueGone)
        names.firstUnnamedValue = FirstFrom(
            removed, count, [&](TamselLong index) { return unnamed(index) && m_Lines.HasValue(at, size_t(index)); });
}

void CTamsel::UnindexSection(TamselLong removed, const wchar_t* name, bool firstOfName) {
    if (!firstOfName) {
        m_SectionNames.RemoveRepeat(removed);
        return;
    }
    RemoveFirstOfName(
        m_SectionNames, static_cast<TamselLong>(m_Lines.SectionCount()), removed, name,
        [&](TamselLong other) { return m_Lines.SectionName(static_cast<size_t>(other)); }, m_Text);
}

NameIndex CTamsel::SectionIndexWith(TamselLong inserted, const wchar_t* name) const {
    NameIndex names;
    const auto sectionAt = [&](TamselLong after) {
        return after == inserted ? Piece::Wide(name, wcslen(name))
                                 : m_Lines.SectionName(static_cast<size_t>(after < inserted ? after : after - 1));
    };
    const TamselLong count = SectionCount() + 1;
    bool flooded = false;
    for (TamselLong after = 0; after < count; ++after) {
        wchar_t buffer[TAMSEL_NAME_CHARS];
        size_t length;
        const wchar_t* wide = WideName(m_Text, sectionAt(after), buffer, &length);
        flooded |= AddFirstOfName(names, names.MakeRoom(), SoughtName(wide, length), after, sectionAt, m_Text);
    }
    return flooded ? StrongIndex(
                         count, sectionAt, [](TamselLong) { return true; }, m_Text)
                   : names;
}

// A read notes the lines of the section it reads and indexes them when the
// section is complete, in one table of the right size.
void CTamsel::NoteReadLine(TamselLong index, const Piece& name) {
    // The table of the section being read is new, of the fast hash.
    if (!name.empty())
        m_ReadLines.push_back(NameIndex::Entry(FoldedHash(NameHash::Fast, m_Text, name), index));
    else
        AddUnnamedLine(m_LineNames.back(), false, index);
}

void CTamsel::IndexReadLines() {
    if (m_ReadLines.empty()) return;
    const size_t section = m_Lines.SectionCount() - 1;
    const bool flooded = m_LineNames.back().named.AddAllIfFirst(m_ReadLines, [&](TamselLong earlier, TamselLong later) {
        return SameReadName(m_Lines.LineName(section, static_cast<size_t>(earlier)),
                            m_Lines.LineName(section, static_cast<size_t>(later)));
    });
    m_ReadLines.clear();
    // The flooded table lacks entries: it is replaced, or the read fails.
    if (flooded) m_LineNames.back().named = StrongLines(static_cast<TamselLong>(section));
}

void CTamsel::ClearIndex() {
    ++m_nChanges;
    std::vector<uint64_t>().swap(m_ReadLines);
    m_SectionNames.Clear();
    std::vector<LineNames>().swap(m_LineNames);
}
