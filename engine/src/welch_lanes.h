// The transforms of the Welch estimate run on several segments at once: lane l of every vector
// carries segment first + l through exactly the operations fft_radix2 applies to one segment, so
// each lane's values are those of the one-segment transform. Included by the plain build and by
// a build for wider vectors; each gets its own copy (internal linkage).
#pragma once

#include <cstddef>
#include <utility>

namespace hrv {

// What a run of segments needs, all owned by the caller.
struct WelchLaneJob {
    const double *x; // samples; segment k starts at x + k * hop
    std::size_t hop;
    std::size_t n;               // samples per segment, at most kLength
    const double *window;        // n values
    const std::size_t *reversed; // position of sample i after the bit-reversal permutation
    const double *twiddle_re;    // make_fft_twiddles(kLength): length L keeps its L/2 from L/2 - 1
    const double *twiddle_im;
    double scale;         // rate · window energy
    double *power;        // kLength / 2 + 1 sums of squared magnitudes, bins 1 … kLength/2 - 1
    double *dc, *nyquist; // running sums over the segments, in segment order

    static constexpr std::size_t kLength = 1024;
};

namespace {

// V is a vector of `Lanes` doubles; re and im hold kLength of them.
template <class V, std::size_t Lanes>
void transform_lanes(V *re, V *im, const double *twr, const double *twi) {
    constexpr std::size_t n = WelchLaneJob::kLength;
    // Lengths 2 and 4 together. The imaginary input is all zeros, so the products with it vanish
    // (a zero's sign aside, which no later sum or square can tell) and the imaginary part stays
    // zero but for the second butterfly of each length-4 block.
    const double w4r = twr[2], w4i = twi[2]; // length 4, j = 1
    const V zero = {};
    for (std::size_t s = 0; s < n; s += 4) {
        const V a0 = re[s], a1 = re[s + 1], a2 = re[s + 2], a3 = re[s + 3];
        const V b0 = a0 + a1, b1 = a0 - a1, b2 = a2 + a3, b3 = a2 - a3;
        const V tr = w4r * b3, ti = w4i * b3;
        re[s] = b0 + b2;
        re[s + 2] = b0 - b2;
        re[s + 1] = b1 + tr;
        re[s + 3] = b1 - tr;
        im[s] = zero;
        im[s + 2] = zero;
        im[s + 1] = zero + ti;
        im[s + 3] = zero - ti;
    }
    // Then lengths (8, 16), (32, 64), … two at a time: the four values two butterflies of length L
    // and two of length 2L share stay in registers between them.
    auto butterfly = [](V &ar, V &ai, V &br, V &bi, double wr, double wi) {
        const V tr = wr * br - wi * bi;
        const V ti = wr * bi + wi * br;
        br = ar - tr;
        bi = ai - ti;
        ar += tr;
        ai += ti;
    };
    for (std::size_t len = 8; len < n; len <<= 2) {
        const std::size_t half = len / 2;
        const double *w1r = twr + (half - 1), *w1i = twi + (half - 1); // length len
        const double *w2r = twr + (len - 1), *w2i = twi + (len - 1);   // length 2 len
        for (std::size_t s = 0; s < n; s += 2 * len) {
            for (std::size_t j = 0; j < half; ++j) {
                const std::size_t i0 = s + j, i1 = i0 + half, i2 = i0 + len, i3 = i2 + half;
                V r0 = re[i0], r1 = re[i1], r2 = re[i2], r3 = re[i3];
                V m0 = im[i0], m1 = im[i1], m2 = im[i2], m3 = im[i3];
                butterfly(r0, m0, r1, m1, w1r[j], w1i[j]);
                butterfly(r2, m2, r3, m3, w1r[j], w1i[j]);
                butterfly(r0, m0, r2, m2, w2r[j], w2i[j]);
                butterfly(r1, m1, r3, m3, w2r[j + half], w2i[j + half]);
                re[i0] = r0;
                re[i1] = r1;
                re[i2] = r2;
                re[i3] = r3;
                im[i0] = m0;
                im[i1] = m1;
                im[i2] = m2;
                im[i3] = m3;
            }
        }
    }
}

// The i-th samples of the segments, one per lane.
template <class V, std::size_t... L>
inline V gather(const double *const *start, std::size_t i, std::index_sequence<L...>) {
    return V{start[L][i]...};
}

// Segments [first, first + count) of the job, Lanes at a time; sums in segment order.
template <class V, std::size_t Lanes>
void run_welch_lanes(const WelchLaneJob &job, std::size_t first, std::size_t count, V *re, V *im) {
    constexpr std::size_t n = WelchLaneJob::kLength;
    constexpr std::size_t bins = n / 2 + 1;
    for (std::size_t k = first; k < first + count; k += Lanes) {
        const std::size_t used = first + count - k < Lanes ? first + count - k : Lanes;
        // Lanes without a segment transform zeros.
        static constexpr double zeros[n] = {};
        const double *start[Lanes];
        for (std::size_t l = 0; l < Lanes; ++l)
            start[l] = l < used ? job.x + (k + l) * job.hop : zeros;
        for (std::size_t i = 0; i < job.n; ++i)
            re[job.reversed[i]] = gather<V>(start, i, std::make_index_sequence<Lanes>{}) * job.window[i];
        for (std::size_t i = job.n; i < n; ++i)
            re[job.reversed[i]] = V{};
        transform_lanes<V, Lanes>(re, im, job.twiddle_re, job.twiddle_im);
        for (std::size_t l = 0; l < used; ++l) {
            for (std::size_t b = 1; b + 1 < bins; ++b)
                job.power[b] += re[b][l] * re[b][l] + im[b][l] * im[b][l];
            *job.dc += re[0][l] * re[0][l] / job.scale;
            *job.nyquist += re[bins - 1][l] * re[bins - 1][l] / job.scale;
        }
    }
}

} // namespace

// The same with vectors of four, when the processor has them; false when it has not.
bool run_welch_lanes_wide(const WelchLaneJob &job, std::size_t segments, double *re_storage,
                          double *im_storage);

} // namespace hrv
