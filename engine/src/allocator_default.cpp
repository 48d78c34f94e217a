#include "memory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace hrv {

namespace {
// Blocks from this size are mapped afresh by the C library and written in full by the engine.
constexpr std::size_t kPopulateFromBytes = std::size_t{256} << 10;
constexpr std::uintptr_t kPage = 4096;
} // namespace

void *engine_allocate(std::size_t bytes) noexcept {
    void *block = std::malloc(bytes == 0 ? 1 : bytes);
#ifdef MADV_POPULATE_WRITE
    // A large block's pages would otherwise be faulted in one at a time as the arrays are first
    // written, which in a fresh process costs more than the analysis itself; one request maps
    // them all. Pages already there are left as they are; a kernel without it refuses harmlessly.
    if (block && bytes >= kPopulateFromBytes) {
        const auto first = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
        if (end > first) madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif
    return block;
}

void engine_release(void *pointer) noexcept { std::free(pointer); }

} // namespace hrv
