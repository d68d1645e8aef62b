// What the library's own code may tell the array component beyond the
// element: a record built by the library has zeros between the end of its
// name and its pointers, so the component need not read a kilobyte of zeros
// to learn it. Hosts append and replace through CDynArray, which says
// nothing of the kind.
#ifndef TAMSEL_PLATFORM_BASE_ARRAY_ACCESS_H
#define TAMSEL_PLATFORM_BASE_ARRAY_ACCESS_H

#include <stddef.h>

#include "Tamsel.h"

struct CBaseArrayAccess {
    // As AddItem and ReplaceItemAt, for an item whose bytes [zeroBegin,
    // zeroEnd) are zero; an empty range says nothing.
    static TamselLong AddKnowingZeros(CBaseArray& array, const void* item, size_t zeroBegin, size_t zeroEnd);
    static TamselLong ReplaceKnowingZeros(CBaseArray& array, TamselLong index, const void* item, size_t zeroBegin,
                                          size_t zeroEnd);
    // Puts the item at index (0 to the count), the elements from there on
    // moving up by one; for an array that shares its elements with no copy.
    // Running out of memory leaves the array as it was.
    static TamselLong InsertKnowingZeros(CBaseArray& array, TamselLong index, const void* item, size_t zeroBegin,
                                         size_t zeroEnd);
    // As GetItemAt, but zeros in [8, skipEnd) are written only as the first
    // word of their run: the rest of that part of out is left as it was. A
    // lookup reads a name up to its terminator and the pointers after the
    // name field, and need not clear a kilobyte.
    static TamselLong GetSkippingZeros(const CBaseArray& array, TamselLong index, void* out, size_t skipEnd);
};

// The zeros of a record with a name field followed by its pointers: from the
// units the name field uses (the name, or the name and its layout, see
// src/document/Layout.h) to the end of the field.
template <class Record>
TamselLong AddRecord(CDynArray<Record>& array, const Record& record, size_t usedUnits) {
    return CBaseArrayAccess::AddKnowingZeros(array, &record, usedUnits * sizeof(wchar_t), sizeof record.szName);
}
template <class Record>
TamselLong ReplaceRecord(CDynArray<Record>& array, TamselLong index, const Record& record, size_t usedUnits) {
    return CBaseArrayAccess::ReplaceKnowingZeros(array, index, &record, usedUnits * sizeof(wchar_t),
                                                 sizeof record.szName);
}

template <class Record>
TamselLong InsertRecord(CDynArray<Record>& array, TamselLong index, const Record& record, size_t usedUnits) {
    return CBaseArrayAccess::InsertKnowingZeros(array, index, &record, usedUnits * sizeof(wchar_t),
                                                sizeof record.szName);
}

// A record for a lookup: its name up to the terminator and its pointers are
// as stored; the name field past the terminator is not written.
template <class Record>
void LookUpRecord(const CDynArray<Record>& array, TamselLong index, Record* out) {
    CBaseArrayAccess::GetSkippingZeros(array, index, out, sizeof out->szName);
}

#endif
