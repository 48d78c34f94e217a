// An array that a fuzz target fills anew for every input. A fresh block per input costs a large
// one its pages every time (ASan maps and unmaps blocks beyond 128 KiB); this one block is kept
// between inputs and grows to the largest count seen, and what lies past the current count is
// poisoned, so a read beyond the samples handed over is still reported.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <memory>
#include <type_traits>

template <class T> class InputArray {
    static_assert(std::is_trivially_copyable_v<T>);
    // ASan poisons whole 8-byte granules: the count's end must fall on one.
    static_assert(sizeof(T) % 8 == 0);

  public:
    InputArray() = default;
    InputArray(const InputArray &) = delete;
    InputArray &operator=(const InputArray &) = delete;
    ~InputArray() { ASAN_UNPOISON_MEMORY_REGION(data_.get(), capacity_ * sizeof(T)); }

    // Room for n values, left for the caller to write; null for n == 0.
    T *resize(std::size_t n) {
        ASAN_UNPOISON_MEMORY_REGION(data_.get(), capacity_ * sizeof(T));
        if (n > capacity_) {
            data_ = std::make_unique_for_overwrite<T[]>(n);
            capacity_ = n;
        }
        ASAN_POISON_MEMORY_REGION(data_.get() + n, (capacity_ - n) * sizeof(T));
        size_ = n;
        return n == 0 ? nullptr : data_.get();
    }
    T *data() const { return size_ == 0 ? nullptr : data_.get(); }
    std::size_t size() const { return size_; }
    T &operator[](std::size_t i) { return data_[i]; }

  private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};
