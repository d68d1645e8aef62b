// How section and key names match: the same length, and equal once the ASCII
// letters A to Z are folded to a to z. Nothing else is folded or trimmed.
#ifndef TAMSEL_DOCUMENT_NAMES_H
#define TAMSEL_DOCUMENT_NAMES_H

#include <stdint.h>

#include <cwchar>

#include "Tamsel.h"
#include "src/document/SipHash.h"

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The key of the names' hash, drawn once per process (src/document/NameHashKey.cpp).
SipKey DrawNameHashKey();
inline const SipKey& NameHashKey() {
    static const SipKey key = DrawNameHashKey();
    return key;
}

// SipHash-1-3 of the folded code units of a name of length units, so that
// names that match hash alike and no text can be built whose names share a
// hash: the index then takes a slot of each. Units are read as 16 bits, four
// to a word. Where wchar_t is wider, a name with a unit beyond 16 bits is
// read as 32 bits, two to a word, after a word of zeros, which no name read
// as 16 bits begins with (a name holds no zero unit): no two names make the
// same message.
inline uint64_t FoldedUnit(wchar_t c) {
    const uint32_t unit = static_cast<uint32_t>(c);
    return unit + (static_cast<uint32_t>(unit - L'A' < 26u) << 5);
}

inline uint32_t Folded(uint64_t hash) { return static_cast<uint32_t>(hash ^ hash >> 32); }

#if WCHAR_MAX > 0xFFFF
inline uint32_t FoldedHashOfWideUnits(const wchar_t* name, size_t length) {
    SipHash<1, 3> hash(NameHashKey());
    hash.Word(0);
    size_t i = 0;
    for (; i + 2 <= length; i += 2) hash.Word(FoldedUnit(name[i]) | FoldedUnit(name[i + 1]) << 32);
    return Folded(hash.Finish(i < length ? FoldedUnit(name[i]) : 0, 8 + length * 4));
}
#endif

inline uint32_t FoldedHash(const wchar_t* name, size_t length) {
    SipHash<1, 3> hash(NameHashKey());
    uint64_t units = 0;  // every unit or'ed, to tell a unit beyond 16 bits
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint64_t word = FoldedUnit(name[i]) | FoldedUnit(name[i + 1]) << 16 | FoldedUnit(name[i + 2]) << 32 |
                              FoldedUnit(name[i + 3]) << 48;
        units |= static_cast<uint64_t>(static_cast<uint32_t>(name[i]) | static_cast<uint32_t>(name[i + 1]) |
                                       static_cast<uint32_t>(name[i + 2]) | static_cast<uint32_t>(name[i + 3]));
        hash.Word(word);
    }
    uint64_t tail = 0;
    for (unsigned shift = 0; i < length; ++i, shift += 16) {
        units |= static_cast<uint32_t>(name[i]);
        tail |= FoldedUnit(name[i]) << shift;
    }
#if WCHAR_MAX > 0xFFFF
    if (units > 0xFFFF) return FoldedHashOfWideUnits(name, length);
#endif
    return Folded(hash.Finish(tail, length * 2));
}

// A name searched for. Its length, measured once, turns most records of a
// search away with two reads of their name field, before any character is
// compared.
class SoughtName {
public:
    explicit SoughtName(const wchar_t* name) : name_(name), length_(wcslen(name)), hash_(FoldedHash(name, length_)) {}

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
