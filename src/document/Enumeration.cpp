// Sections and key lines by position, in document order. Raw lines (no
// value) are passed over, so a key's position is found by a walk over its
// section's lines.
#include "platform/BaseArrayAccess.h"
#include "src/document/CallerBuffer.h"
#include "src/document/Document.h"

namespace {

bool IsKeyLine(const tag_IniKey& line) { return line.pszValue != nullptr; }

}  // namespace

TamselLong CTamsel::SectionCount() const { return m_Sections.GetCount(); }

int CTamsel::SectionName(TamselLong section, wchar_t* buffer, TamselU64 bufferChars) const {
    if (section < 0 || section >= m_Sections.GetCount() || !buffer) return 0;
    return CopyIfFits(m_Sections.GetAt(section).szName, buffer, bufferChars) ? 1 : 0;
}

// A host lists a section's keys in order, forwards or backwards, asking the
// count before each step or not: the count and the place of the last key
// line found are kept until the document changes, and each position is
// walked to from the nearest place known (the first line, the last found,
// the last line once the count is known), so a listing walks the section's
// lines once.
TamselLong CTamsel::KeyCount(TamselLong section) const {
    if (section < 0 || section >= m_Sections.GetCount()) return 0;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    if (place.count < 0) {
        const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
        tag_IniKey line;
        place.count = 0;
        for (TamselLong i = 0; i < keys.GetCount(); ++i) {
            LookUpRecord(keys, i, &line);
            if (IsKeyLine(line)) ++place.count;
        }
    }
    return place.count;
}

bool CTamsel::KeyLineAt(TamselLong section, TamselLong key, tag_IniKey* found) const {
    if (section < 0 || section >= m_Sections.GetCount() || key < 0) return false;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    if (place.count >= 0 && key >= place.count) return false;
    const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
    // A place is a key line's position and its record; the first line and
    // the last are the places just before and after every key line.
    TamselLong position = -1, record = -1;
    const auto distance = [&](TamselLong from) { return from > key ? from - key : key - from; };
    if (place.position >= 0 && distance(place.position) < distance(position)) {
        position = place.position;
        record = place.record;
    }
    if (place.count >= 0 && distance(place.count) < distance(position)) {
        position = place.count;
        record = keys.GetCount();
    }
    if (position == key) LookUpRecord(keys, record, found);
    const TamselLong step = key < position ? -1 : 1;
    while (position != key) {
        record += step;
        if (record < 0 || record >= keys.GetCount()) return false;
        LookUpRecord(keys, record, found);
        if (IsKeyLine(*found)) position += step;
    }
    place.position = key;
    place.record = record;
    return true;
}

int CTamsel::KeyName(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    tag_IniKey line;
    return buffer && KeyLineAt(section, key, &line) && CopyIfFits(line.szName, buffer, bufferChars) ? 1 : 0;
}

int CTamsel::KeyValue(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    tag_IniKey line;
    return buffer && KeyLineAt(section, key, &line) && CopyIfFits(line.pszValue, buffer, bufferChars) ? 1 : 0;
}
