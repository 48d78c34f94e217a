// Test allocator: counts live blocks and can fail the n-th allocation from now.
#pragma once

#include "scratch.h"

#include <cstddef>

namespace failing_allocator {
void fail_at(long n); // 0-based index of the allocation to refuse; -1 never
void reset();         // never fail, counters to zero
long allocations();   // allocations attempted since reset
long live_blocks();   // blocks not yet released
bool failed();        // whether a refusal happened since reset

// The engine keeps working storage and cached analyses between calls; a test that accounts for
// every block of one call switches that off for its duration.
struct NothingRetained {
    NothingRetained() { hrv::set_retention(false); }
    ~NothingRetained() { hrv::set_retention(true); }
    NothingRetained(const NothingRetained &) = delete;
    NothingRetained &operator=(const NothingRetained &) = delete;
};
} // namespace failing_allocator
