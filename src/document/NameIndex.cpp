#include "src/document/NameIndex.h"

namespace tamsel {

namespace {

const size_t kSmallestTable = 4;

}  // namespace

// Grown by half again, so that a table of many entries wastes at most about
// half of its slots, and always to room for the entry to come: a table sized
// for its entries at once (a parsed section) may need more than half again.
NameIndex::Room NameIndex::MakeRoom() const {
    Room room;
    const size_t needed = NeededSlots(used_ + 1);
    if (needed <= slots_.size()) return room;
    size_t grown = slots_.size() + slots_.size() / 2;
    if (grown < needed) grown = needed;
    room.slots_.assign(grown > kSmallestTable ? grown : kSmallestTable, 0);
    return room;
}

void NameIndex::Adopt(std::vector<uint64_t> table) {
    if (table.empty()) return;
    table.swap(slots_);
    for (uint64_t entry : table) {
        if (entry == 0) continue;
        size_t slot = Home(HashOf(entry), slots_.size());
        while (slots_[slot] != 0) slot = Next(slot);
        slots_[slot] = entry;
    }
}

void NameIndex::Clear() {
    std::vector<uint64_t>().swap(slots_);
    kind_ = NameHash::Fast;
    used_ = 0;
    repeated_ = 0;
}

size_t NameIndex::SlotOf(uint64_t entry) const {
    if (slots_.empty()) return 0;
    for (size_t slot = Home(HashOf(entry), slots_.size()); slots_[slot] != 0; slot = Next(slot))
        if (slots_[slot] == entry) return slot;
    return slots_.size();
}

void NameIndex::Remove(uint32_t hash, TamselLong index) {
    const size_t slot = SlotOf(Entry(hash, index));
    // The record was the first of its name, so its entry is there.
    assert(slot < slots_.size());
    if (slot < slots_.size()) {
        Vacate(slot);
        --used_;
    }
    CloseGap(index);
}

// An entry holds its index plus one in its low half: a later index moves up
// by one when the entry does, which cannot reach the empty entry 0. Without
// a branch, since slots hold indices in no order: the loop is vectorised.
void NameIndex::CloseGap(TamselLong index) {
    const uint32_t stored = static_cast<uint32_t>(index) + 1u;
    for (uint64_t& entry : slots_) entry -= static_cast<uint64_t>(static_cast<uint32_t>(entry) > stored);
}

void NameIndex::Promote(uint32_t hash, TamselLong index) {
    assert(repeated_ > 0 && used_ < slots_.size());
    size_t slot = Home(hash, slots_.size());
    while (slots_[slot] != 0) slot = Next(slot);
    slots_[slot] = Entry(hash, index);
    ++used_;
    --repeated_;
}

// An entry at a later slot of the run may move into the empty one unless its
// home lies after the empty slot, up to its own (going round the end).
void NameIndex::Vacate(size_t slot) {
    size_t empty = slot;
    for (size_t next = Next(empty); slots_[next] != 0; next = Next(next)) {
        const size_t home = Home(HashOf(slots_[next]), slots_.size());
        const bool homeBetween = empty <= next ? (empty < home && home <= next) : (empty < home || home <= next);
        if (homeBetween) continue;
        slots_[empty] = slots_[next];
        empty = next;
    }
    slots_[empty] = 0;
}

}  // namespace tamsel
