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
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
std::atomic<std::size_t> populated{0};
} // namespace

void *engine_allocate(std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // In a fresh process a large block's pages are faulted in one at a time as the arrays are first
    // written, which costs more than the analysis itself; one request maps them all at a fraction
    // of that. Later blocks mostly reuse memory the process already has, where the request costs
    // more than it saves, so only the first blocks get it. A kernel without it refuses harmlessly.
    if (bytes >= kPopulateFromBytes && populated.load(std::memory_order_relaxed) < kPopulateFirstBytes) {
        populated.fetch_add(bytes, std::memory_order_relaxed);
        // A block of a day's grid or beats starts on a huge page boundary and asks for huge pages:
        // each of its whole 2 MB spans then costs one fault instead of 512. The pages past its
        // last whole span stay small, so it holds no more memory than it asks for.
        const bool huge = bytes >= kHugePage;
        void *block = nullptr;
        if (huge) {
            if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
        } else {
            block = std::malloc(bytes);
            if (!block) return nullptr;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const auto first = (start + kPage - 1) & ~(kPage - 1);
        const auto end = (start + bytes) & ~(kPage - 1);
#ifdef MADV_HUGEPAGE
        const auto whole_end = (start + bytes) & ~(kHugePage - 1);
        if (huge && whole_end > start) madvise(block, whole_end - start, MADV_HUGEPAGE);
#endif
        if (end > first)
            madvise(static_cast<char *>(block) + (first - start), end - first, MADV_POPULATE_WRITE);
        return block;
    }
#endif
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void engine_release(void *pointer) noexcept { std::free(pointer); }

} // namespace hrv
