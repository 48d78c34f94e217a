#include "memory.h"

#include <cstdlib>

namespace hrv {

void *engine_allocate(std::size_t bytes) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }

void engine_release(void *pointer) noexcept { std::free(pointer); }

} // namespace hrv
