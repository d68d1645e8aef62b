// The typed arrays: a typed face over CBaseArray. The three instantiations
// the library uses are made here and nowhere else.
#define TAMSEL_DEFINING_CONTAINERS
#include "Tamsel.h"

template <class T>
CDynArray<T>::CDynArray() : CBaseArray() {}

template <class T>
CDynArray<T>::CDynArray(const CDynArray& source) : CBaseArray(source) {}

template <class T>
CDynArray<T>& CDynArray<T>::operator=(const CDynArray& source) {
    CBaseArray::operator=(source);
    return *this;
}

template <class T>
CDynArray<T>::~CDynArray() {}

template <class T>
TamselLong CDynArray<T>::GetItemSize() const {
    return static_cast<TamselLong>(sizeof(T));  // NOLINT(bugprone-sizeof-expression): T may be a pointer
}

template <class T>
TamselLong CDynArray<T>::Add(T item) {
    return AddItem(&item);
}

template <class T>
T CDynArray<T>::GetAt(TamselLong index) const {
    T item;
    if (!GetItemAt(index, &item)) item = T();
    return item;
}

template <class T>
TamselLong CDynArray<T>::ReplaceAt(TamselLong index, T item) {
    return ReplaceItemAt(index, &item);
}

template class TAMSEL_API CDynArray<tag_IniSection>;
template class TAMSEL_API CDynArray<tag_IniKey>;
template class TAMSEL_API CDynArray<CTamsel*>;
