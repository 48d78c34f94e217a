// Every allocation of the engine goes through engine_allocate, so that a test binary can link
// an allocator that fails on demand. Working storage uses Vec<T>, whose allocator throws
// std::bad_alloc on a shortage; the entry points catch it and answer HRV_CORE_ALLOCATION_FAILED.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace hrv {

// Defined once per binary: allocator_default.cpp in the library, a failing one in tests.
void *engine_allocate(std::size_t bytes) noexcept;
void engine_release(void *pointer) noexcept;

template <class T> struct EngineAllocator {
    using value_type = T;
    EngineAllocator() noexcept = default;
    template <class U> EngineAllocator(const EngineAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void *p = engine_allocate(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t) noexcept { engine_release(p); }
    template <class U> bool operator==(const EngineAllocator<U> &) const noexcept { return true; }
};

template <class T> using Vec = std::vector<T, EngineAllocator<T>>;

// Typed raw array for records handed out; null on shortage or n == 0.
template <class T> T *allocate_array(std::size_t n) noexcept {
    if (n == 0 || n > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
    return static_cast<T *>(engine_allocate(n * sizeof(T)));
}

// New array holding n doubles; null when source is null, n is 0, or allocation fails.
double *copy_double_array(const double *source, std::size_t n) noexcept;
// New NUL-terminated copy; null when text is null or allocation fails.
char *duplicate_c_string(const char *text) noexcept;

} // namespace hrv
