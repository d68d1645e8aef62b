// Copy operations and accessors of the list classes. Copies are shallow: a
// copied list names the same nodes as its source.
#include "Tamsel.h"

CListItem& CListItem::operator=(const CListItem& source) = default;

CListItem* CListItem::GetPrev() { return m_pPrev; }

CListItem* CListItem::GetNext() { return m_pNext; }

CBaseList::CBaseList(const CBaseList& source) = default;
CBaseList& CBaseList::operator=(const CBaseList& source) = default;

CListItem* CBaseList::GetHeader() { return m_pHead; }

CListItem* CBaseList::GetTail() { return m_pTail; }

TamselLong CBaseList::GetCount() { return m_nCount; }
