// How section and key names match: the same length, and equal once the ASCII
// letters A to Z are folded to a to z.
#ifndef TAMSEL_DOCUMENT_NAMES_H
#define TAMSEL_DOCUMENT_NAMES_H

#include <cwchar>

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The first `length` characters of two names, compared as names are; only
// characters that differ are folded. Names in one document often share
// their start ("key1", "key2"), so the comparison runs from the end.
inline bool FoldedEqual(const wchar_t* a, const wchar_t* b, size_t length) {
    for (size_t i = length; i-- > 0;)
        if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

inline bool NamesMatch(const wchar_t* stored, const wchar_t* given) {
    const size_t length = wcslen(given);
    return wcslen(stored) == length && FoldedEqual(stored, given, length);
}

#endif
