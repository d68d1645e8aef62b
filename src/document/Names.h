// How section and key names match: the same length, and equal once the ASCII
// letters A to Z are folded to a to z. Nothing else is folded or trimmed.
#ifndef TAMSEL_DOCUMENT_NAMES_H
#define TAMSEL_DOCUMENT_NAMES_H

#include <cwchar>

#include "Tamsel.h"

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// A name searched for. Its length, measured once, turns most records of a
// search away with two reads of their name field, before any character is
// compared.
class SoughtName {
public:
    explicit SoughtName(const wchar_t* name) : name_(name), length_(wcslen(name)) {}

    bool Matches(const wchar_t (&stored)[TAMSEL_NAME_CHARS]) const {
        const bool sameLength =
            length_ < TAMSEL_NAME_CHARS && stored[length_] == 0 && (length_ == 0 || stored[length_ - 1] != 0);
        if (!sameLength) return false;
        // Names in one document often share their start ("key1", "key2"),
        // so the comparison runs from the end; only differing characters are
        // folded.
        for (size_t i = length_; i-- > 0;)
            if (stored[i] != name_[i] && FoldAscii(stored[i]) != FoldAscii(name_[i])) return false;
        return true;
    }

private:
    const wchar_t* name_;
    size_t length_;
};

#endif
