/*
 * Replaces the global allocation operators to keep a running total of requested bytes and its
 * peak, both in atomics that threads share. Allocation stores the size ahead of the block and
 * raises the totals; release steps back to that size and subtracts it. The array and sized forms
 * forward to the same pair, so every block they handle has the same layout.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
// Each block carries its size in front, so that delete can count it back.
const size_t kHeader = alignof(std::max_align_t);
}  // namespace

size_t LiveAllocatedBytes() { return g_live; }
size_t PeakAllocatedBytes() { return g_peak; }
void ResetPeakAllocatedBytes() { g_peak = g_live.load(); }

void* operator new(size_t size) {
    char* block = static_cast<char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const size_t live = g_live += size;
    size_t peak = g_peak;
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - kHeader;
    g_live -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { operator delete(pointer); }
