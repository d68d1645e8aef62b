// How section and key names match: the same length, and equal once the ASCII
// letters A to Z are folded to a to z. Nothing else is folded or trimmed.
#ifndef TAMSEL_DOCUMENT_NAMES_H
#define TAMSEL_DOCUMENT_NAMES_H

#include <stdint.h>

#include <cstring>
#include <cwchar>

#include "Tamsel.h"
#include "src/document/NameIndex.h"
#include "src/document/SipHash.h"
#include "src/document/Text.h"

namespace tamsel {

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The key of the names' hash, drawn once per process (src/document/NameHashKey.cpp).
SipKey DrawNameHashKey();
inline const SipKey& NameHashKey() {
    static const SipKey key = DrawNameHashKey();
    return key;
}

// The fast hash: each 64-bit word, mixed into the state, is multiplied by an
// odd key into 128 bits, whose halves are folded together. Keyed, so that
// which names share a hash differs from process to process.
class MixHash {
public:
    explicit MixHash(const SipKey& key) : state_(key.k0), multiplier_(key.k1 | 1) {}
    void Word(uint64_t word) { state_ = Mix(state_ ^ word, multiplier_); }
    // As SipHash's: the last bytes of the message and its length in bytes.
    uint64_t Finish(uint64_t tail, uint64_t length) {
        Word(tail ^ length << 56);
        return Mix(state_, multiplier_ ^ 0x9E3779B97F4A7C15u);
    }

private:
    static uint64_t Mix(uint64_t a, uint64_t b) {
        __extension__ typedef unsigned __int128 Product;
        const Product product = static_cast<Product>(a) * b;
        return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
    }

    uint64_t state_;
    uint64_t multiplier_;
};

// Either hash of the folded code units of a name of length units, so that
// names that match hash alike. Units are read as 16 bits, four to a word.
// Where wchar_t is wider, a name with a unit beyond 16 bits is read as 32
// bits, two to a word, after a word of zeros, which no name read as 16 bits
// begins with (a name holds no zero unit): no two names make the same
// message. A name of ASCII bytes hashes as the same name in wide characters.
inline uint32_t UnitOf(wchar_t c) { return static_cast<uint32_t>(c); }
inline uint32_t UnitOf(char c) { return static_cast<unsigned char>(c); }
template <class Unit>
uint64_t FoldedUnit(Unit c) {
    const uint32_t unit = UnitOf(c);
    return unit + (static_cast<uint32_t>(unit - L'A' < 26u) << 5);
}

inline uint32_t Folded(uint64_t hash) { return static_cast<uint32_t>(hash ^ hash >> 32); }

#if WCHAR_MAX > 0xFFFF
template <class Hash, class Unit>
uint32_t FoldedHashOfWideUnits(const Unit* name, size_t length) {
    Hash hash(NameHashKey());
    hash.Word(0);
    size_t i = 0;
    for (; i + 2 <= length; i += 2) hash.Word(FoldedUnit(name[i]) | FoldedUnit(name[i + 1]) << 32);
    return Folded(hash.Finish(i < length ? FoldedUnit(name[i]) : 0, 8 + length * 4));
}
#endif

// Four units of 16 bits, each A to Z folded to a to z, as FoldedUnit folds
// them, all at once: a lane's top bit set after adding 0x8000 to its low 15
// bits less "A" tells a unit of "A" or more, after taking them from 0x805A one
// of "Z" or less.
inline uint64_t FoldedLanes(uint64_t lanes) {
    const uint64_t top = 0x8000800080008000u;
    const uint64_t low = lanes & ~top;
    const uint64_t fromA = (low | top) - 0x0041004100410041u;
    const uint64_t toZ = (0x005A005A005A005Au | top) - low;
    return lanes + ((fromA & toZ & ~lanes & top) >> 10);
}

// Four units from name as lanes of 16 bits; *units gathers them all, to
// tell a unit beyond 16 bits.
inline uint64_t Lanes(const wchar_t* name, uint64_t* units) {
    const uint64_t u0 = UnitOf(name[0]), u1 = UnitOf(name[1]), u2 = UnitOf(name[2]), u3 = UnitOf(name[3]);
    *units |= u0 | u1 | u2 | u3;
    return u0 | u1 << 16 | u2 << 32 | u3 << 48;
}
inline uint64_t Lanes(const char* name, uint64_t*) {
    uint32_t bytes;
    std::memcpy(&bytes, name, 4);
    const uint64_t spread = bytes;
    return (spread & 0xFF) | (spread & 0xFF00) << 8 | (spread & 0xFF0000) << 16 | (spread & 0xFF000000) << 24;
}

template <class Hash, class Unit>
uint32_t FoldedHashWith(const Unit* name, size_t length) {
    Hash hash(NameHashKey());
    uint64_t units = 0;
    size_t i = 0;
    for (; i + 4 <= length; i += 4) hash.Word(FoldedLanes(Lanes(name + i, &units)));
    uint64_t tail = 0;
    for (unsigned shift = 0; i < length; ++i, shift += 16) {
        units |= UnitOf(name[i]);
        tail |= FoldedUnit(name[i]) << shift;
    }
#if WCHAR_MAX > 0xFFFF
    if (units > 0xFFFF) return FoldedHashOfWideUnits<Hash>(name, length);
#endif
    return Folded(hash.Finish(tail, length * 2));
}

template <class Unit>
uint32_t FoldedHash(NameHash kind, const Unit* name, size_t length) {
    return kind == NameHash::Fast ? FoldedHashWith<MixHash>(name, length) : FoldedHashWith<SipHash<1, 3>>(name, length);
}

// A stored name as wide characters, in buffer when it is bytes of the text.
// Names hold fewer than TAMSEL_NAME_CHARS units.
inline const wchar_t* WideName(const tamsel::Text& text, const tamsel::Piece& name,
                               wchar_t (&buffer)[TAMSEL_NAME_CHARS], size_t* length) {
    if (!name.bytes) {
        *length = name.length;
        return name.wide ? name.wide : L"";
    }
    *length = text.Decode(name, buffer);
    return buffer;
}

inline bool IsAsciiBytes(const tamsel::Piece& name) {
    for (size_t i = 0; i < name.length; ++i)
        if (static_cast<unsigned char>(name.bytes[i]) >= 0x80) return false;
    return true;
}

// The hash of a stored name, the same as of the name in wide characters.
inline uint32_t FoldedHash(NameHash kind, const tamsel::Text& text, const tamsel::Piece& name) {
    if (name.bytes && IsAsciiBytes(name)) return FoldedHash(kind, name.bytes, name.length);
    wchar_t buffer[TAMSEL_NAME_CHARS];
    size_t length;
    const wchar_t* wide = WideName(text, name, buffer, &length);
    return FoldedHash(kind, wide, length);
}

// Two names of the same text's bytes match when their bytes do, ASCII
// letters folded: each encoding reads bytes as characters one to one.
inline bool SameReadName(const tamsel::Piece& a, const tamsel::Piece& b) {
    if (a.length != b.length) return false;
    for (size_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i] && FoldAscii(static_cast<wchar_t>(static_cast<unsigned char>(a.bytes[i]))) !=
                                            FoldAscii(static_cast<wchar_t>(static_cast<unsigned char>(b.bytes[i]))))
            return false;
    return true;
}

// A name searched for. Its length, measured once, turns most names of a
// search away before any character is compared.
class SoughtName {
public:
    explicit SoughtName(const wchar_t* name) : SoughtName(name, wcslen(name)) {}
    SoughtName(const wchar_t* name, size_t length)
        : name_(name), length_(length), fastHash_(FoldedHash(NameHash::Fast, name, length_)) {}

    uint32_t hash(NameHash kind) const {
        return kind == NameHash::Fast ? fastHash_ : FoldedHash(NameHash::Strong, name_, length_);
    }
    bool empty() const { return length_ == 0; }

    bool Matches(const tamsel::Text& text, const tamsel::Piece& stored) const {
        if (length_ >= TAMSEL_NAME_CHARS || length_ > stored.length) return false;
        if (!stored.bytes) return SameUnits(stored.wide, stored.length);
        // ASCII bytes are their own units; beyond them the name is decoded.
        for (size_t i = 0; i < stored.length; ++i) {
            const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(stored.bytes[i]));
            if (unit >= 0x80) {
                wchar_t buffer[TAMSEL_NAME_CHARS];
                size_t length;
                const wchar_t* wide = WideName(text, stored, buffer, &length);
                return SameUnits(wide, length);
            }
            if (i >= length_ || (unit != name_[i] && FoldAscii(unit) != FoldAscii(name_[i]))) return false;
        }
        return stored.length == length_;
    }

private:
    bool SameUnits(const wchar_t* stored, size_t length) const {
        if (length != length_) return false;
        for (size_t i = 0; i < length; ++i)
            if (stored[i] != name_[i] && FoldAscii(stored[i]) != FoldAscii(name_[i])) return false;
        return true;
    }

    const wchar_t* name_;
    size_t length_;
    uint32_t fastHash_;
};

// Whether two stored names match.
inline bool SameName(const tamsel::Text& text, const tamsel::Piece& a, const tamsel::Piece& b) {
    if (a.bytes && b.bytes) return SameReadName(a, b);
    wchar_t buffer[TAMSEL_NAME_CHARS];
    size_t length;
    const wchar_t* wide = WideName(text, a, buffer, &length);
    return SoughtName(wide, length).Matches(text, b);
}

}  // namespace tamsel

#endif
