// List component: a doubly linked list of caller-owned nodes.
#include "Tamsel.h"

CListItem::CListItem() : m_pPrev(nullptr), m_pNext(nullptr), m_pData(nullptr) {}

CBaseList::CBaseList() : m_pHead(nullptr), m_pTail(nullptr), m_nChanges(0), m_nCount(0) {}

// The nodes belong to the caller, and copies of a list name the same nodes:
// the list releases none of them.
CBaseList::~CBaseList() {}

void CBaseList::AddTail(CListItem* item) {
    item->m_pPrev = m_pTail;
    item->m_pNext = nullptr;
    if (m_pTail)
        m_pTail->m_pNext = item;
    else
        m_pHead = item;
    m_pTail = item;
    ++m_nCount;
    ++m_nChanges;
}
