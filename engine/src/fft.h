#pragma once

#include <cstddef>

namespace hrv {

// In-place forward DFT (e^{-i...}) of a power-of-two length n; n <= 1 leaves the data unchanged.
// Twiddles are computed once per block length with the same cos/sin of -2πj/L that a
// per-butterfly evaluation would use, so results are identical and the cost is n log n.
// Throws std::bad_alloc on a shortage of working storage.
void fft_radix2(double *re, double *im, std::size_t n);

} // namespace hrv
