#include "src/document/Document.h"

CTamsel::CTamsel() : m_ullFileParam(0), m_bByteOrderMark(0), m_bLineFeedBreaks(0), m_Encoding(kNewDocumentEncoding), m_bAsciiOnly(1), m_Refusal{ParseRefusal::None, 0}, m_nFileError(0) {
    m_szFilePath[0] = L'\0';
}

CTamsel::~CTamsel() { Clear(); }

void CTamsel::Clear() {
    for (TamselLong i = 0; i < m_Sections.GetCount(); ++i) Release(m_Sections.GetAt(i));
    m_Sections.RemoveAll();
    ClearIndex();
}

void CTamsel::Release(const tag_IniKey& line) {
    delete[] line.pszValue;
    delete[] line.pszComment;
}

void CTamsel::Release(const tag_IniSection& section) {
    if (section.pKeys) {
        for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j) Release(section.pKeys->GetAt(j));
        section.pKeys->RemoveAll();
        delete section.pKeys;
    }
    delete[] section.pszComment;
}
