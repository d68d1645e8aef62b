// From the folded hash of a name to the first record of that name: an
// open-addressing table of 32-bit hashes and 32-bit indices, a slot of eight
// bytes, sized for its entries (not a power of two) and kept at most three
// quarters full. It holds no names: a candidate of the same hash is confirmed
// by the caller, against its record, so a lookup reads one record unless two
// names share all 32 bits of their hash.
#ifndef TAMSEL_DOCUMENT_NAME_INDEX_H
#define TAMSEL_DOCUMENT_NAME_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Tamsel.h"

class NameIndex {
public:
    // The index stored under hash whose record isName(index) confirms, or -1.
    template <class IsName>
    TamselLong Find(uint32_t hash, IsName isName) const {
        if (slots_.empty()) return -1;
        for (size_t slot = Home(hash, slots_.size());; slot = Next(slot)) {
            const uint64_t entry = slots_[slot];
            if (entry == 0) return -1;
            if (HashOf(entry) == hash && isName(IndexOf(entry))) return IndexOf(entry);
        }
    }

    // Records index under hash, unless an index that isName confirms is
    // there already: the first record of a name stays. Takes no memory once
    // Reserve made room for it.
    template <class IsName>
    void AddIfFirst(uint32_t hash, TamselLong index, IsName isName) {
        Reserve();
        Insert(hash, index, isName);
    }

    // The same for many Entry(hash, index), in order, in a table sized for
    // them at once; isName(earlier, later) tells whether two indices name
    // the same record.
    template <class IsName>
    void AddAllIfFirst(const std::vector<uint64_t>& entries, IsName isName) {
        Rehash(NeededSlots(used_ + entries.size()));
        for (uint64_t entry : entries) {
            const TamselLong index = IndexOf(entry);
            Insert(HashOf(entry), index, [&](TamselLong other) { return isName(other, index); });
        }
    }
    static uint64_t Entry(uint32_t hash, TamselLong index) {
        return static_cast<uint64_t>(hash) << 32 | (static_cast<uint32_t>(index) + 1u);
    }

    // Room for one more entry, so that the AddIfFirst after it cannot fail:
    // a change to a document first makes room, then changes.
    void Reserve();
    void Clear();

private:
    template <class IsName>
    void Insert(uint32_t hash, TamselLong index, IsName isName) {
        size_t slot = Home(hash, slots_.size());
        for (;; slot = Next(slot)) {
            const uint64_t entry = slots_[slot];
            if (entry == 0) break;
            if (HashOf(entry) == hash && isName(IndexOf(entry))) return;
        }
        slots_[slot] = Entry(hash, index);
        ++used_;
    }
    // At most three quarters full.
    static size_t NeededSlots(size_t entries) { return entries + entries / 3 + 1; }
    static uint32_t HashOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }
    static TamselLong IndexOf(uint64_t entry) { return static_cast<TamselLong>(static_cast<uint32_t>(entry) - 1u); }
    // The hash scaled to the table: any size, no division.
    static size_t Home(uint32_t hash, size_t size) {
        return static_cast<size_t>((static_cast<uint64_t>(hash) * size) >> 32);
    }
    size_t Next(size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }
    void Rehash(size_t size);

    std::vector<uint64_t> slots_;
    size_t used_ = 0;
};

// The index of one section's lines.
struct LineNames {
    NameIndex named;
    TamselLong firstUnnamed = -1;       // the first line with an empty name: a raw line or not
    TamselLong firstUnnamedValue = -1;  // the first such line that holds a value
};

#endif
