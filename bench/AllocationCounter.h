// Counts the bytes the global allocation operators hand out, so that a
// benchmark can report how much memory a document holds.
#ifndef TAMSEL_BENCH_ALLOCATION_COUNTER_H
#define TAMSEL_BENCH_ALLOCATION_COUNTER_H

#include <cstddef>

size_t LiveAllocatedBytes();
size_t PeakAllocatedBytes();
void ResetPeakAllocatedBytes();

#endif
