// The replaced allocation functions of tests/AllocationFailures.h. In a file
// of their own, so that no caller is compiled with them inlined: one that saw
// malloc and free inside would take a delete of a new for a mismatched pair.
#include "tests/AllocationFailures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

long g_live = 0;
std::size_t g_liveBytes = 0;
long g_countdown = 0;  // the allocation this many from now throws; 0: none
bool g_failed = false;

// Each block's size is kept in front of it, in room that keeps the block
// aligned as new must.
const std::size_t kSizeRoom = alignof(std::max_align_t);

// Both forms of new and of delete share these, so that every block comes from
// malloc and goes back to free, as AddressSanitizer expects of a pair.
void* Take(std::size_t size) {
    if (g_countdown > 0 && --g_countdown == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    if (size > SIZE_MAX - kSizeRoom) throw std::bad_alloc();
    unsigned char* block = static_cast<unsigned char*>(std::malloc(kSizeRoom + size));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    ++g_live;
    g_liveBytes += size;
    return block + kSizeRoom;
}

void Give(void* given) {
    if (!given) return;
    unsigned char* block = static_cast<unsigned char*>(given) - kSizeRoom;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    --g_live;
    g_liveBytes -= size;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }

namespace allocation_failures {

void FailAllocationNumber(long number) {
    g_failed = false;
    g_countdown = number;
}

bool StopFailing() {
    g_countdown = 0;
    return g_failed;
}

long LiveBlocks() { return g_live; }

std::size_t LiveBytes() { return g_liveBytes; }

}  // namespace allocation_failures
