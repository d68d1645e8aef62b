// Running out of memory on demand, for a test program that links
// tests/AllocationFailures.cpp: it replaces the global allocation functions,
// which a program may do only once. Every block they hand out is counted
// until it is given back, and a planned allocation throws std::bad_alloc.
#ifndef TAMSEL_TESTS_ALLOCATIONFAILURES_H
#define TAMSEL_TESTS_ALLOCATIONFAILURES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

namespace allocation_failures {

// Allocation `number` from now (1: the next) throws std::bad_alloc, once.
void FailAllocationNumber(long number);
// Plans no failure any more; whether the planned one was made.
bool StopFailing();
// Blocks handed out and not yet given back, and their bytes.
long LiveBlocks();
std::size_t LiveBytes();

// What the running test has reported so far: a new failure adds to it.
inline int ReportedResults() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Runs attempt with allocation 1, 2, 3 ... of it failing, until it runs
// without reaching the failing one. After each failure std::bad_alloc has
// reached the caller, every block taken meanwhile is given back, and
// unchanged (checks of the caller's own) holds. Gives the count of failures
// made, or -1 when a check failed: the sweep stops at the first.
template <class Attempt, class Unchanged>
long SweepAllocationFailures(Attempt attempt, Unchanged unchanged) {
    const int reportedBefore = ReportedResults();
    for (long failing = 1;; ++failing) {
        const long liveBefore = LiveBlocks();
        FailAllocationNumber(failing);
        bool threw = false;
        try {
            attempt();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool failed = StopFailing();
        const long liveAfter = LiveBlocks();
        if (!failed) {
            EXPECT_FALSE(threw) << "a bad_alloc that was not injected";
            return failing - 1;
        }
        SCOPED_TRACE("allocation " + std::to_string(failing) + " failed");
        EXPECT_TRUE(threw) << "the failure did not reach the caller";
        EXPECT_EQ(liveAfter, liveBefore) << "blocks not given back";
        unchanged();
        if (ReportedResults() != reportedBefore) return -1;
    }
}

}  // namespace allocation_failures

#endif
