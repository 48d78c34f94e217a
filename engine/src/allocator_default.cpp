#include "memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace hrv {

namespace {
constexpr std::size_t kPopulateFromBytes = std::size_t{256} << 10;
// About two day-long analyses' worth: a process's first analyses get fresh pages from the system.
constexpr std::size_t kPopulateFirstBytes = std::size_t{64} << 20;
constexpr std::uintptr_t kPage = 4096;
std::atomic<std::size_t> populated{0};
} // namespace

void *engine_allocate(std::size_t bytes) noexcept {
    void *block = std::malloc(bytes == 0 ? 1 : bytes);
#ifdef MADV_POPULATE_WRITE
    // In a fresh process a large block's pages are faulted in one at a time as the arrays are first
    // written, which costs more than the analysis itself; one request maps them all at a fraction
    // of that. Later blocks mostly reuse memory the process already has, where the request costs
    // more than it saves, so only the first blocks get it. A kernel without it refuses harmlessly.
    if (block && bytes >= kPopulateFromBytes &&
        populated.load(std::memory_order_relaxed) < kPopulateFirstBytes) {
        populated.fetch_add(bytes, std::memory_order_relaxed);
        const auto first = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
        if (end > first) madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif
    return block;
}

void engine_release(void *pointer) noexcept { std::free(pointer); }

} // namespace hrv
