// Test allocator: counts live blocks and can fail the n-th allocation from now.
#pragma once

#include <cstddef>

namespace failing_allocator {
void fail_at(long n); // 0-based index of the allocation to refuse; -1 never
void reset();         // never fail, counters to zero
long allocations();   // allocations attempted since reset
long live_blocks();   // blocks not yet released
bool failed();        // whether a refusal happened since reset
} // namespace failing_allocator
