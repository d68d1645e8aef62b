// Sections and key lines by position, in document order. Raw lines (no
// value) are passed over, so a key's position is found by a walk over its
// section's lines.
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

// A host lists a section's keys in order, asking the count before each
// step: the count and the place of the last key line found are kept until
// the document changes, so a listing walks the section's lines once.
TamselLong CTamsel::KeyCount(TamselLong section) const {
    if (section < 0 || section >= m_Sections.GetCount()) return 0;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    if (place.count < 0) {
        const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
        place.count = 0;
        for (TamselLong i = 0; i < keys.GetCount(); ++i)
            if (IsKeyLine(keys.GetAt(i))) ++place.count;
    }
    return place.count;
}

bool CTamsel::KeyLineAt(TamselLong section, TamselLong key, tag_IniKey* found) const {
    if (section < 0 || section >= m_Sections.GetCount() || key < 0) return false;
    KeyLinePlace& place = m_LastKeyLine;
    if (place.changes != m_nChanges || place.section != section) place = KeyLinePlace{section, -1, -1, -1, m_nChanges};
    const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
    // From the last key line found when the sought one is not before it.
    const bool onward = place.position >= 0 && place.position <= key;
    TamselLong seen = onward ? place.position : 0;
    for (TamselLong i = onward ? place.record : 0; i < keys.GetCount(); ++i) {
        *found = keys.GetAt(i);
        if (!IsKeyLine(*found)) continue;
        if (seen == key) {
            place.position = key;
            place.record = i;
            return true;
        }
        ++seen;
    }
    return false;
}

int CTamsel::KeyName(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    tag_IniKey line;
    return buffer && KeyLineAt(section, key, &line) && CopyIfFits(line.szName, buffer, bufferChars) ? 1 : 0;
}

int CTamsel::KeyValue(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const {
    tag_IniKey line;
    return buffer && KeyLineAt(section, key, &line) && CopyIfFits(line.pszValue, buffer, bufferChars) ? 1 : 0;
}
