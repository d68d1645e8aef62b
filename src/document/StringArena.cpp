#include "src/document/StringArena.h"

#include <algorithm>
#include <functional>

namespace {

// Blocks grow with the document, from a few kilobytes for a small text to
// a megabyte or so at most, so that the last block's unused part stays small.
const size_t kFirstBlockUnits = 1024;
const size_t kLargestBlockUnits = size_t{256} * 1024;

}  // namespace

wchar_t* StringArena::Take(size_t units) {
    if (static_cast<size_t>(limit_ - next_) < units) {
        const size_t wanted = std::min(std::max(kFirstBlockUnits, taken_), kLargestBlockUnits);
        const size_t size = std::max(wanted, units);
        // Room in the list first, so that a block is never lost.
        blocks_.reserve(blocks_.size() + 1);
        wchar_t* block = new wchar_t[size];
        const Block added = {block, block + size};
        blocks_.insert(
            std::upper_bound(blocks_.begin(), blocks_.end(), added,
                             [](const Block& a, const Block& b) { return std::less<wchar_t*>()(a.begin, b.begin); }),
            added);
        next_ = block;
        limit_ = block + size;
        taken_ += size;
    }
    wchar_t* const string = next_;
    next_ += units;
    return string;
}

bool StringArena::Holds(const wchar_t* string) const {
    // The last block that begins at or before the string.
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), string, [](const wchar_t* s, const Block& block) {
        return std::less<const wchar_t*>()(s, block.begin);
    });
    if (after == blocks_.begin()) return false;
    --after;
    return std::less<const wchar_t*>()(string, after->end);
}

void StringArena::Clear() {
    for (const Block& block : blocks_) delete[] block.begin;
    std::vector<Block>().swap(blocks_);
    next_ = limit_ = nullptr;
    taken_ = 0;
}
