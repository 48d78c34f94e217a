// The sorted sliding window behind the running medians and quartile deviations of the beat
// classification.
#pragma once

#include "artifacts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace hrv {

constexpr double kQuartileDeviationFloor = 3;

// max(x, floor) that also sends NaN to the floor: a spread of inf − inf is two equal ends.
inline double at_least(double x, double floor) { return x > floor ? x : floor; }

struct PlainOrder {
    bool operator()(double a, double b) const { return a < b; }
};
struct TotalOrder {
    bool operator()(double a, double b) const { return ordered_before(a, b); }
};

// Number of values ordered before x, resp. not after x, in a sorted run. The loop has a fixed
// trip count and a conditional move in place of a branch the data would mispredict.
template <class Less> std::size_t lower_position(const double *a, std::size_t n, double x, Less less) {
    const double *base = a;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = less(base[half], x) ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - a) + (less(*base, x) ? 1 : 0);
}
template <class Less> std::size_t upper_position(const double *a, std::size_t n, double x, Less less) {
    const double *base = a;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = less(x, base[half]) ? base : base + half;
        n -= half;
    }
    return static_cast<std::size_t>(base - a) + (less(x, *base) ? 0 : 1);
}

// The centred window of 2h + 1 of n >= 4 values of `value(i)`, mirrored at the ends, kept sorted
// while it slides: each step moves at most its length of values instead of sorting it anew, and
// the order statistics are the very elements a fresh sort would give. `w` holds 2h + 1 values.
template <class Less, class Source> class SlidingWindow {
  public:
    SlidingWindow(Source value, std::size_t n, std::size_t h, Less less, double *w)
        : value_(value), n_(n), h_(h), less_(less), w_(w) {
        for (std::size_t p = 0; p < width(); ++p)
            w_[p] = padded(p);
        std::sort(w_, w_ + width(), less_);
    }
    std::size_t position() const { return i_; }
    // On to the window around the next position.
    void advance() {
        ++i_;
        const double leaving = padded(i_ - 1), entering = padded(i_ + 2 * h_);
        if (!(less_(leaving, entering) || less_(entering, leaving))) return;
        const std::size_t out = lower_position(w_, width(), leaving, less_);
        const std::size_t in = upper_position(w_, width(), entering, less_);
        if (in <= out) {
            std::memmove(w_ + in + 1, w_ + in, (out - in) * sizeof(double));
            w_[in] = entering;
        } else {
            std::memmove(w_ + out, w_ + out + 1, (in - out - 1) * sizeof(double));
            w_[in - 1] = entering;
        }
    }
    double median() const { return w_[h_]; }
    // Positions floor(2h · 0.25) and floor(2h · 0.75).
    double deviation() const { return at_least((w_[3 * h_ / 2] - w_[h_ / 2]) / 2, kQuartileDeviationFloor); }

  private:
    std::size_t width() const { return 2 * h_ + 1; }
    double padded(std::size_t p) const {
        return value_(p < h_ ? h_ - p : p < h_ + n_ ? p - h_ : 2 * n_ + h_ - 2 - p);
    }

    Source value_;
    std::size_t n_, h_;
    Less less_;
    double *w_;
    std::size_t i_ = 0;
};

} // namespace hrv
