// Copy operations and accessors of the file component. Copies are shallow:
// every member is copied as it is, so a copy of an open file shares its
// descriptor or HANDLE, its write buffer and its paths on the heap. Only one
// of the two may then close or be destroyed while the file is open; a closed
// file holds no heap memory, and its copies are independent.
#include "Tamsel.h"

#include <cwchar>

CFileRW::CFileRW(const CFileRW& source) : CFileRW() { *this = source; }

// The object's own file, if one is open, is overwritten, not closed.
CFileRW& CFileRW::operator=(const CFileRW& source) {
    if (this == &source) return *this;
    m_ullFileParam = source.m_ullFileParam;
    m_hFile = source.m_hFile;
    m_pWriteBuffer = source.m_pWriteBuffer;
    m_ullBuffered = source.m_ullBuffered;
    m_bOpened = source.m_bOpened;
    m_dwAccess = source.m_dwAccess;
    m_dwDisposition = source.m_dwDisposition;
    m_ullFileSize = source.m_ullFileSize;
    m_bWriteFailed = source.m_bWriteFailed;
    m_pTempPath = source.m_pTempPath;
    m_pTargetPath = source.m_pTargetPath;
    m_ullTargetMode = source.m_ullTargetMode;
    m_nLastError = source.m_nLastError;
    std::wmemcpy(m_szFilePath, source.m_szFilePath, sizeof(m_szFilePath) / sizeof(m_szFilePath[0]));
    m_dwFileSeq = source.m_dwFileSeq;
    m_ullTotalBytesWrote = source.m_ullTotalBytesWrote;
    return *this;
}

wchar_t* CFileRW::GetFilePath() { return m_szFilePath; }

int CFileRW::IsOpened() { return m_bOpened; }

TamselDword CFileRW::GetFileSeq() { return m_dwFileSeq; }

void CFileRW::SetFileSeq(TamselDword seq) { m_dwFileSeq = seq; }

TamselU64 CFileRW::GetTotalBytesWrote() { return m_ullTotalBytesWrote; }
