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

#include <cassert>
#include <utility>
#include <vector>

#include "Tamsel.h"

namespace tamsel {

// Which hash a table of names uses: a fast keyed hash, or SipHash-1-3 for a
// table whose names ran into one long probe run, which no text can aim at
// without the key (src/document/Names.h).
enum class NameHash : uint8_t { Fast, Strong };

class NameIndex {
public:
    explicit NameIndex(NameHash kind = NameHash::Fast) : kind_(kind) {}
    NameHash hashKind() const { return kind_; }
    // Random names of any count run this long in a table at most three
    // quarters full with odds of about one in 10^16: names that do were
    // made to collide under the fast hash, and their table is made anew
    // with the strong one.
    static const size_t kFloodedRun = 1024;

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

    // Room for one more entry, made aside: a larger table when one more entry
    // would not fit, else nothing, and the index as it was until the entry
    // comes. A change to a document makes room first, then changes its
    // arrays, then hands the room to AddIfFirst, which then cannot fail;
    // room not handed on is given back.
    class Room {
    public:
        Room() = default;

    private:
        friend class NameIndex;
        std::vector<uint64_t> slots_;
    };
    Room MakeRoom() const;

    // Records index under hash, unless an index that isName confirms is
    // there already: the first record of a name stays. Takes no memory.
    // True when the names flooded a probe run: the table is then to be
    // made anew with the strong hash.
    template <class IsName>
    [[nodiscard]] bool AddIfFirst(Room room, uint32_t hash, TamselLong index, IsName isName) {
        Adopt(std::move(room.slots_));
        assert(NeededSlots(used_ + 1) <= slots_.size());
        return Insert(hash, index, isName) > kFloodedRun;
    }

    // The same for many Entry(hash, index), in order, in a table sized for
    // them at once; isName(earlier, later) tells whether two indices name
    // the same record.
    // True when the names flooded a probe run. A table of the fast hash
    // then gives up at once, with some entries left out: it must be made
    // anew before it is read. One of the strong hash, which has no other to
    // turn to, holds them all.
    template <class IsName>
    [[nodiscard]] bool AddAllIfFirst(const std::vector<uint64_t>& entries, IsName isName) {
        Rehash(NeededSlots(used_ + entries.size()));
        bool flooded = false;
        for (uint64_t entry : entries) {
            const TamselLong index = IndexOf(entry);
            flooded |=
                Insert(HashOf(entry), index, [&](TamselLong other) { return isName(other, index); }) > kFloodedRun;
            if (flooded && kind_ == NameHash::Fast) return true;
        }
        return flooded;
    }
    static uint64_t Entry(uint32_t hash, TamselLong index) {
        return static_cast<uint64_t>(hash) << 32 | (static_cast<uint32_t>(index) + 1u);
    }

    void Clear();

    // The record at index, stored under hash, leaves the array the index is
    // over, and every later record moves up by one. The entry of index goes
    // (when it is there) and later indices follow their records; takes no
    // memory. The record was the first of its name: when HasRepeatedNames,
    // the caller looks for the next record of the name and hands its new
    // index to Promote.
    void Remove(uint32_t hash, TamselLong index);
    // The same for a record that has no entry, a record without a name.
    void CloseGap(TamselLong index);
    // The same for a later record of a name whose first has the entry.
    void RemoveRepeat(TamselLong index) {
        CloseGap(index);
        if (repeated_ > 0) --repeated_;
    }
    bool HasRepeatedNames() const { return repeated_ > 0; }
    // Records index, a later record of a name whose entry Remove took, as
    // the first of that name.
    void Promote(uint32_t hash, TamselLong index);

private:
    // Gives the count of slots probed.
    template <class IsName>
    size_t Insert(uint32_t hash, TamselLong index, IsName isName) {
        size_t slot = Home(hash, slots_.size()), probed = 1;
        for (;; slot = Next(slot), ++probed) {
            const uint64_t entry = slots_[slot];
            if (entry == 0) break;
            if (HashOf(entry) == hash && isName(IndexOf(entry))) {
                ++repeated_;
                return probed;
            }
        }
        slots_[slot] = Entry(hash, index);
        ++used_;
        return probed;
    }
    // The slot that holds entry, or the table's size when none does.
    size_t SlotOf(uint64_t entry) const;
    // Empties slot, moving up the entries after it that could stand there,
    // so that every entry stays reachable from its home slot.
    void Vacate(size_t slot);
    // At most three quarters full.
    static size_t NeededSlots(size_t entries) { return entries + entries / 3 + 1; }
    static uint32_t HashOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }
    static TamselLong IndexOf(uint64_t entry) { return static_cast<TamselLong>(static_cast<uint32_t>(entry) - 1u); }
    // The hash scaled to the table: any size, no division.
    static size_t Home(uint32_t hash, size_t size) {
        return static_cast<size_t>((static_cast<uint64_t>(hash) * size) >> 32);
    }
    size_t Next(size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }
    void Rehash(size_t size) { Adopt(std::vector<uint64_t>(size, 0)); }
    // Moves the entries into table, of zeros, unless it is empty.
    void Adopt(std::vector<uint64_t> table);

    std::vector<uint64_t> slots_;
    NameHash kind_;
    size_t used_ = 0;
    size_t repeated_ = 0;  // records of a name that has an entry already: they have none
};

// The index of one section's lines.
struct LineNames {
    NameIndex named;
    TamselLong firstUnnamed = -1;       // the first line with an empty name: a raw line or not
    TamselLong firstUnnamedValue = -1;  // the first such line that holds a value
};

}  // namespace tamsel

#endif
