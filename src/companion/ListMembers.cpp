// Copy operations and accessors of the list classes. Copies are shallow: a
// copied list names the same nodes as its source.
#include "Tamsel.h"

CListItem& CListItem::operator=(const CListItem& source) {
    m_pPrev = source.m_pPrev;
    m_pNext = source.m_pNext;
    m_pData = source.m_pData;
    return *this;
}

CListItem* CListItem::GetPrev() { return m_pPrev; }

CListItem* CListItem::GetNext() { return m_pNext; }

CBaseList::CBaseList(const CBaseList& source)
    : m_pHead(source.m_pHead), m_pTail(source.m_pTail), m_nChanges(source.m_nChanges), m_nCount(source.m_nCount) {}

CBaseList& CBaseList::operator=(const CBaseList& source) {
    m_pHead = source.m_pHead;
    m_pTail = source.m_pTail;
    m_nChanges = source.m_nChanges;
    m_nCount = source.m_nCount;
    return *this;
}

CListItem* CBaseList::GetHeader() { return m_pHead; }

CListItem* CBaseList::GetTail() { return m_pTail; }

TamselLong CBaseList::GetCount() { return m_nCount; }
