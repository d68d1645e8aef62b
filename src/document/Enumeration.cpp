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

TamselLong CTamsel::KeyCount(TamselLong section) const {
    if (section < 0 || section >= m_Sections.GetCount()) return 0;
    const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
    TamselLong count = 0;
    for (TamselLong i = 0; i < keys.GetCount(); ++i)
        if (IsKeyLine(keys.GetAt(i))) ++count;
    return count;
}

bool CTamsel::KeyLineAt(TamselLong section, TamselLong key, tag_IniKey* found) const {
    if (section < 0 || section >= m_Sections.GetCount() || key < 0) return false;
    const CDynArray<tag_IniKey>& keys = *m_Sections.GetAt(section).pKeys;
    for (TamselLong i = 0, seen = 0; i < keys.GetCount(); ++i) {
        *found = keys.GetAt(i);
        if (IsKeyLine(*found) && seen++ == key) return true;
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
