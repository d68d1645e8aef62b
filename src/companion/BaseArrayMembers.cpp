// Copy operations of CBaseArray: a copy holds the source's members and so
// shares its elements; the shared storage counts its holders, so each copy
// may be destroyed on its own.
#include "Tamsel.h"

CBaseArray::CBaseArray(const CBaseArray& source)
    : m_nCount(source.m_nCount), m_nItemSize(source.m_nItemSize), m_pStorage(source.m_pStorage) {
    RetainStorage();
}

CBaseArray& CBaseArray::operator=(const CBaseArray& source) {
    if (this != &source) {
        ReleaseStorage();
        m_nCount = source.m_nCount;
        m_nItemSize = source.m_nItemSize;
        m_pStorage = source.m_pStorage;
        RetainStorage();
    }
    return *this;
}
