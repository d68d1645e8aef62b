#include "src/document/Document.h"

CTamsel::CTamsel()
    : m_ullFileParam(0),
      m_bByteOrderMark(0),
      m_bLineFeedBreaks(0),
      m_bHasLineBreak(0),
      m_Encoding(kNewDocumentEncoding),
      m_bAsciiOnly(1),
      m_Refusal{ParseRefusal::None, 0},
      m_nFileError(0),
      m_nStoredStrings(0),
      m_bKeepLayout(0) {
    m_szFilePath[0] = L'\0';
}

CTamsel::~CTamsel() { Clear(); }

void CTamsel::Clear() {
    const bool storedStrings = m_nStoredStrings > 0;
    for (TamselLong i = 0; i < m_Sections.GetCount(); ++i) Release(m_Sections.GetAt(i), storedStrings);
    m_Sections.RemoveAll();
    m_ParsedStrings.Clear();
    m_nStoredStrings = 0;
    m_HeaderLayouts.clear();
    ClearIndex();
}

void CTamsel::Release(const tag_IniKey& line) {
    ReleaseString(line.pszValue);
    ReleaseString(line.pszComment);
}

void CTamsel::Release(const tag_IniSection& section, bool lines) {
    if (section.pKeys) {
        for (TamselLong j = 0; lines && j < section.pKeys->GetCount(); ++j) Release(section.pKeys->GetAt(j));
        section.pKeys->RemoveAll();
        delete section.pKeys;
    }
    ReleaseString(section.pszComment);
}

void CTamsel::ReleaseString(const wchar_t* string) {
    if (!string || m_ParsedStrings.Holds(string)) return;
    delete[] string;
    if (m_nStoredStrings > 0) --m_nStoredStrings;
}
