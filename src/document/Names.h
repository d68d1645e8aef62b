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

// SipHash-1-3 of the folded code units, so that names that match hash alike
// and no text can be built whose names share a hash: the index then takes a
// slot of each. Units are read as 16 bits, four to a word. Where wchar_t is
// wider, a name with a unit beyond 16 bits is read as 32 bits, two to a word,
// after a word of zeros, which no name read as 16 bits begins with (a name
// holds no zero unit): no two names make the same message.
inline uint32_t Folded(uint64_t hash) { return static_cast<uint32_t>(hash ^ hash >> 32); }

#if WCHAR_MAX > 0xFFFF
inline uint32_t FoldedHashOfWideUnits(const wchar_t* name) {
    SipHash<1, 3> hash(NameHashKey());
    hash.Word(0);
    uint64_t units = 0, tail = 0;
    for (; name[0]; name += 2, units += 2) {
        const uint64_t first = static_cast<uint32_t>(FoldAscii(name[0]));
        if (!name[1]) {
            tail = first;
            ++units;
            break;
        }
        hash.Word(first | static_cast<uint64_t>(static_cast<uint32_t>(FoldAscii(name[1]))) << 32);
    }
    return Folded(hash.Finish(tail, 8 + units * 4));
}
#endif

inline uint32_t FoldedHash(const wchar_t* name) {
    SipHash<1, 3> hash(NameHashKey());
    uint64_t word = 0, units = 0;
    for (const wchar_t* at = name; *at; ++at, ++units) {
        const uint32_t unit = static_cast<uint32_t>(FoldAscii(*at));
#if WCHAR_MAX > 0xFFFF
        if (unit > 0xFFFF) return FoldedHashOfWideUnits(name);
#endif
        word |= static_cast<uint64_t>(unit) << (16 * (units % 4));
        if (units % 4 == 3) {
            hash.Word(word);
            word = 0;
        }
    }
    return Folded(hash.Finish(word, units * 2));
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
