// Copy operations and accessors of the file component. Copies are shallow:
// every member is copied as it is, so a copy of an open file shares its
// descriptor or HANDLE, its write buffer and its paths on the heap. Only one
// of the two may then close or be destroyed while the file is open; a closed
// file holds no heap memory, and its copies are independent.
#include "Tamsel.h"

// Member by member, the path as its whole buffer; the object's own file, if
// one is open, is overwritten, not closed.
CFileRW::CFileRW(const CFileRW& source) = default;
CFileRW& CFileRW::operator=(const CFileRW& source) = default;

wchar_t* CFileRW::GetFilePath() { return m_szFilePath; }

int CFileRW::IsOpened() { return m_bOpened; }

TamselDword CFileRW::GetFileSeq() { return m_dwFileSeq; }

void CFileRW::SetFileSeq(TamselDword seq) { m_dwFileSeq = seq; }

TamselU64 CFileRW::GetTotalBytesWrote() { return m_ullTotalBytesWrote; }
