#include "fft.h"

#include <cmath>
#include <utility>

namespace hrv {

FftTwiddles make_fft_twiddles(std::size_t n) {
    FftTwiddles t;
    t.n = n;
    if (n <= 1) return t;
    t.re.resize(n - 1);
    t.im.resize(n - 1);
    // Only the longest block evaluates cos and sin. Angle j of block length L is that of j·(n/L)
    // at length n bit for bit: numerator and denominator are scaled by the same power of two.
    const std::size_t top = n / 2 - 1;
    for (std::size_t j = 0; j < n / 2; ++j) {
        const double theta = -2.0 * M_PI * static_cast<double>(j) / static_cast<double>(n);
        t.re[top + j] = std::cos(theta);
        t.im[top + j] = std::sin(theta);
    }
    for (std::size_t len = 2; len < n; len <<= 1) {
        const std::size_t half = len / 2, stride = n / len;
        for (std::size_t j = 0; j < half; ++j) {
            t.re[half - 1 + j] = t.re[top + j * stride];
            t.im[half - 1 + j] = t.im[top + j * stride];
        }
    }
    return t;
}

void fft_radix2(double *re, double *im, const FftTwiddles &twiddles) {
    const std::size_t n = twiddles.n;
    if (n <= 1) return;
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const double *wr = twiddles.re.data() + (half - 1);
        const double *wi = twiddles.im.data() + (half - 1);
        for (std::size_t s = 0; s < n; s += len) {
            for (std::size_t j = 0; j < half; ++j) {
                const std::size_t a = s + j, b = s + j + half;
                const double tr = wr[j] * re[b] - wi[j] * im[b];
                const double ti = wr[j] * im[b] + wi[j] * re[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

void fft_radix2(double *re, double *im, std::size_t n) {
    if (n <= 1) return;
    fft_radix2(re, im, make_fft_twiddles(n));
}

} // namespace hrv
