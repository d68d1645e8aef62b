// The replaced allocation functions of tests/AllocationFailures.h. In a file
// of their own, so that no caller is compiled with them inlined: one that saw
// malloc and free inside would take a delete of a new for a mismatched pair.
#include "tests/AllocationFailures.h"

#include <cstdlib>
#include <new>

namespace {

long g_live = 0;
long g_countdown = 0;  // the allocation this many from now throws; 0: none
bool g_failed = false;

// Both forms of new and of delete share these, so that every block comes from
// malloc and goes back to free, as AddressSanitizer expects of a pair.
void* Take(std::size_t size) {
    if (g_countdown > 0 && --g_countdown == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    ++g_live;
    return block;
}

void Give(void* block) {
    if (!block) return;
    --g_live;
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

}  // namespace allocation_failures
