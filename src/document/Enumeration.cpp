// Sections and key lines by position, in document order. Raw lines (no
// value) are passed over, so a key's position is found by a walk over its
// section's lines.
#include "src/document/Document.h"

using namespace tamsel;

TamselLong CTamsel::SectionCount() const { return static_cast<TamselLong>(m_Lines.SectionCount()); }

int CTamsel::SectionName(TamselLong section, wchar_t* buffer, TamselU64 bufferChars) const {
    if (section < 0 || section >= SectionCount() || !buffer) return 0;
    if (!m_Dialect.IsIni()) {
        const std::wstring name = DialectSectionAt(static_cast<size_t>(section));
        return m_Text.CopyIfFits(Piece::Wide(name.data(), name.size()), buffer, bufferChars) ? 1 : 0;
    }
    return m_Text.CopyIfFits(m_Lines.SectionName(static_cast<size_t>(section)), buffer, bufferChars) ? 1 : 0;
}

// A host lists a section's keys in order, forwards or backwards, asking the
// count before each step or not: the count and the place of the last key
// line found are kept until the document changes, and each position is
// walked to from the nearest place known (the first line, the last found,
// the last line once the count is known), so a listing walks the section's
// lines once.
TamselLong CTamsel::KeyCount(TamselLong section) const {
    if (section < 0 || section >= SectionCount()) return 0;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    if (place.count < 0) {
        const size_t at = static_cast<size_t>(section);
        place.count = 0;
        for (size_t i = 0; i < m_Lines.LineCount(at); ++i)
            if (m_Lines.HasValue(at, i)) ++place.count;
    }
    return place.count;
}

TamselLong CTamsel::KeyLineAt(TamselLong section, TamselLong key) const {
    if (section < 0 || section >= SectionCount() || key < 0) return -1;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    if (place.count >= 0 && key >= place.count) return -1;
    const size_t at = static_cast<size_t>(section);
    const TamselLong lines = static_cast<TamselLong>(m_Lines.LineCount(at));
    // A place is a key line's position and its line; the first line and
    // the last are the places just before and after every key line.
    TamselLong position = -1, record = -1;
    const auto distance = [&](TamselLong from) { return from > key ? from - key : key - from; };
    if (place.position >= 0 && distance(place.position) < distance(position)) {
        position = place.position;
        record = place.record;
    }
    if (place.count >= 0 && distance(place.count) < distance(position)) {
        position = place.count;
        record = lines;
    }
    const TamselLong step = key < position ? -1 : 1;
    while (position != key) {
        record += step;
        if (record < 0 || record >= lines) return -1;
        if (m_Lines.HasValue(at, static_cast<size_t>(record))) position += step;
    }
    place.position = key;
    place.record = record;
    return record;
}

int CTamsel::KeyName(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    if (!buffer) return 0;
    const TamselLong line = KeyLineAt(section, key);
    return line >= 0 && m_Text.CopyIfFits(m_Lines.LineName(size_t(section), size_t(line)), buffer, bufferChars) ? 1 : 0;
}

int CTamsel::KeyValue(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    if (!buffer) return 0;
    const TamselLong line = KeyLineAt(section, key);
    if (line < 0) return 0;
    if (!m_Dialect.IsIni()) {
        const std::wstring value = DialectLineValue(size_t(section), size_t(line));
        return m_Text.CopyIfFits(Piece::Wide(value.data(), value.size()), buffer, bufferChars) ? 1 : 0;
    }
    return m_Text.CopyIfFits(m_Lines.Value(size_t(section), size_t(line)), buffer, bufferChars) ? 1 : 0;
}
