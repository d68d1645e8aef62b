#include "src/document/NameIndex.h"

namespace {

const size_t kSmallestTable = 4;

}  // namespace

// Grown by half again, so that a table of many entries wastes at most about
// half of its slots.
void NameIndex::Reserve() {
    if (NeededSlots(used_ + 1) <= slots_.size()) return;
    const size_t grown = slots_.size() + slots_.size() / 2;
    Rehash(grown > kSmallestTable ? grown : kSmallestTable);
}

void NameIndex::Rehash(size_t size) {
    std::vector<uint64_t> old(size, 0);
    old.swap(slots_);
    for (uint64_t entry : old) {
        if (entry == 0) continue;
        size_t slot = Home(HashOf(entry), slots_.size());
        while (slots_[slot] != 0) slot = Next(slot);
        slots_[slot] = entry;
    }
}

void NameIndex::Clear() {
    std::vector<uint64_t>().swap(slots_);
    used_ = 0;
}
