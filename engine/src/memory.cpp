#include "memory.h"

#include <cstring>

namespace hrv {

double *copy_double_array(const double *source, std::size_t n) noexcept {
    if (!source || n == 0) return nullptr;
    double *copy = allocate_array<double>(n);
    if (copy) std::memcpy(copy, source, n * sizeof(double));
    return copy;
}

char *duplicate_c_string(const char *text) noexcept {
    if (!text) return nullptr;
    std::size_t length = std::strlen(text);
    char *copy = static_cast<char *>(engine_allocate(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace hrv
