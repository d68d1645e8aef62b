// How section and key names match: the same length, and equal once the ASCII
// letters A to Z are folded to a to z. Nothing else is folded or trimmed.
#ifndef TAMSEL_DOCUMENT_NAMES_H
#define TAMSEL_DOCUMENT_NAMES_H

#include <stdint.h>

#include <cwchar>

#include "Tamsel.h"

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// FNV-1a over the folded code units, so that names that match hash alike,
// then mixed: names of a document differ in their last characters ("key1",
// "key2"), and the index takes a slot from the hash's high bits.
inline uint32_t FoldedHash(const wchar_t* name) {
    uint32_t hash = 2166136261u;
    for (; *name; ++name) hash = (hash ^ static_cast<uint32_t>(FoldAscii(*name))) * 16777619u;
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    return hash ^ (hash >> 16);
}

// A name searched for. Its length, measured once, turns most records of a
// search away with two reads of their name field, before any character is
// compared.
class SoughtName {
public:
    explicit SoughtName(const wchar_t* name) : name_(name), length_(wcslen(name)), hash_(FoldedHash(name)) {}

    uint32_t hash() const { return hash_; }
    bool empty() const { return length_ == 0; }

    // Reads stored from the front up to its terminator, never past it: a
    // record copied for a lookup holds nothing defined after its name.
    bool Matches(const wchar_t (&stored)[TAMSEL_NAME_CHARS]) const {
        if (length_ >= TAMSEL_NAME_CHARS) return false;
        for (size_t i = 0; i < length_; ++i)
            if (stored[i] != name_[i] && (stored[i] == 0 || FoldAscii(stored[i]) != FoldAscii(name_[i]))) return false;
        return stored[length_] == 0;
    }

private:
    const wchar_t* name_;
    size_t length_;
    uint32_t hash_;
};

#endif
