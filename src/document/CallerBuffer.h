// The one rule by which text reaches a caller's buffer: whole, with its
// terminator, or not at all.
#ifndef TAMSEL_DOCUMENT_CALLER_BUFFER_H
#define TAMSEL_DOCUMENT_CALLER_BUFFER_H

#include <cstring>
#include <cwchar>

#include "Tamsel.h"

// Copies text and its terminator into buffer when they fit in bufferChars
// characters; else false, buffer untouched.
inline bool CopyIfFits(const wchar_t* text, wchar_t* buffer, TamselU64 bufferChars) {
    const size_t length = wcslen(text);
    if (length >= bufferChars) return false;
    std::memcpy(buffer, text, (length + 1) * sizeof(wchar_t));
    return true;
}

#endif
