/*
 * Replaces the engine's allocate and release pair with counting versions: allocation attempts are
 * numbered from zero since reset, the one matching fail_at is refused with null, and live blocks
 * are tallied so tests can spot leaks.
 */
#include "failing_allocator.h"

#include "memory.h"

#include <cstdlib>

namespace {
long g_fail_at = -1;
long g_allocations = 0;
long g_live = 0;
bool g_failed = false;
} // namespace

namespace failing_allocator {
void fail_at(long n) { g_fail_at = n; }
// The live count is left alone, so tests compare it against a value read after reset.
void reset() {
    g_fail_at = -1;
    g_allocations = 0;
    g_failed = false;
}
long allocations() { return g_allocations; }
long live_blocks() { return g_live; }
bool failed() { return g_failed; }
} // namespace failing_allocator

namespace hrv {

void *engine_allocate(std::size_t bytes) noexcept {
    if (g_allocations++ == g_fail_at) {
        g_failed = true;
        return nullptr;
    }
    void *p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p) ++g_live;
    return p;
}

void engine_release(void *pointer) noexcept {
    if (!pointer) return;
    --g_live;
    std::free(pointer);
}

} // namespace hrv
