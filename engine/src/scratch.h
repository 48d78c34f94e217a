// Working storage of the R-R analysis, kept per thread between calls.
//
// A day-long analysis needs about 15 MB of grid- and beat-sized arrays. Allocated afresh on every
// call, the C library hands large blocks back to the system when they are freed, so each call pays
// for fresh zeroed pages again (a tenth of the analysis time). Each thread therefore keeps its
// arrays after a call and grows them when a longer series comes; storage beyond
// kRetainedBytesLimit is released at the end of the call instead of being kept.
#pragma once

#include "fft.h"
#include "memory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace hrv {

// Uninitialised storage for n values of a trivially copyable type, through engine_allocate.
// get() keeps nothing of the previous contents when it has to grow.
template <class T> class Scratch {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch() { release(); }

    // Throws std::bad_alloc on a shortage.
    T *get(std::size_t n) {
        if (n <= capacity_) return data_;
        // A recording that grows between analyses should not reallocate on every call.
        std::size_t wanted = capacity_ + capacity_ / 2;
        if (wanted < n) wanted = n;
        T *fresh = allocate_array<T>(wanted);
        if (!fresh) throw std::bad_alloc();
        release();
        data_ = fresh;
        capacity_ = wanted;
        return data_;
    }
    T *data() const { return data_; }
    std::size_t bytes() const { return capacity_ * sizeof(T); }
    void release() {
        engine_release(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

  private:
    T *data_ = nullptr;
    std::size_t capacity_ = 0;
};

// The fixed tables of the Welch transform, built once per scratch set.
struct WelchTables {
    bool ready = false;
    FftTwiddles twiddles;
    Scratch<std::size_t> bit_reversed; // position of sample i after the transform's permutation
    Scratch<double> hann;              // periodic Hann window of the standard segment
    double hann_energy = 0;
};

// One row of the smoothness-priors factor: diagonal, first and second sub-diagonal.
struct FactorRow {
    double d = 0, e = 0, f = 0;
};

// The factor rows of the smoothness-priors solve for one λ through the end of their first cycle
// (smoothness_solve.h). They do not depend on the series' length, so they are found once; a solve
// then adds only its series' own last two rows.
struct KeptFactorCycle {
    double q = 0;
    bool built = false;
    bool cyclic = false; // a cycle showed up; without one the rows are not kept
    std::size_t direct_end = 0, cycle_first = 0, period = 0;
    Scratch<FactorRow> rows; // direct_end rows, then room for a series' last two
};

// The storage of the kept smoothness-priors solve: its forward sweep, the factor rows where they
// are not looked up, and the rows that are.
struct SolveScratch {
    Scratch<double> forward, rows;
    KeptFactorCycle cycle;
};

struct AnalysisScratch {
    // One value per input interval or corrected beat.
    Scratch<double> times, corrected, knot_times, knot_values, spline_c, spline_v, per_beat;
    Scratch<double> median, jump_threshold, deviation_threshold, window;
    Scratch<int32_t> classes, medium_classes;
    Scratch<std::size_t> normals;
    // One value per point of the 4 Hz grid.
    Scratch<double> grid, trend;
    SolveScratch solve;
    // Transform buffers of segments side by side, and the power accumulator.
    Scratch<double> transform_re, transform_im, power;
    WelchTables welch;

    std::size_t retained_bytes();
    void release();

  private:
    // Every member's storage, listed once for counting and releasing.
    template <class F> void each(F f) {
        for (Scratch<double> *s :
             {&times, &corrected, &knot_times, &knot_values, &spline_c, &spline_v, &per_beat, &median,
              &jump_threshold, &deviation_threshold, &window, &grid, &trend, &solve.forward, &solve.rows,
              &transform_re, &transform_im, &power, &welch.hann})
            f(*s);
        f(classes);
        f(medium_classes);
        f(normals);
        f(welch.bit_reversed);
        f(solve.cycle.rows);
    }
};

// Storage kept by a thread is released after a call that left more than this.
constexpr std::size_t kRetainedBytesLimit = std::size_t{64} << 20;

// The transform buffers and twiddles of the breathing spectra (spectral_peak). Every breathing and
// coherence analysis transforms each accelerometer axis at one length; kept per thread, the
// buffers, twiddles and window of that length are built once instead of once per spectrum.
struct PeakBuffers {
    FftTwiddles twiddles;
    Vec<double> re, im, away;
    Vec<double> hann; // 1 - cos(2πj/(used - 1)) for the last window's sample count
    std::size_t bytes() const;
};

// The calling thread's peak buffers, or a private set for this call when retention is off. Kept
// after the call only while they hold at most kRetainedPeakBytes.
class PeakBuffersLease {
  public:
    PeakBuffersLease();
    ~PeakBuffersLease();
    PeakBuffersLease(const PeakBuffersLease &) = delete;
    PeakBuffersLease &operator=(const PeakBuffersLease &) = delete;
    PeakBuffers &operator*() const { return *buffers_; }

  private:
    PeakBuffers local_;
    PeakBuffers *buffers_;
};
constexpr std::size_t kRetainedPeakBytes = std::size_t{4} << 20;

// The calling thread's scratch arrays, or a private one for this call when retention is off.
class ScratchLease {
  public:
    ScratchLease();
    ~ScratchLease();
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;
    AnalysisScratch &operator*() const { return *scratch_; }
    AnalysisScratch *operator->() const { return scratch_; }

  private:
    AnalysisScratch local_;
    AnalysisScratch *scratch_;
};

// Keeping storage and results between calls is on by default. Tests that account for every
// allocation of one call switch it off; nothing is kept while it is off.
void set_retention(bool enabled);
bool retention_enabled();
// The calling thread's storage for the parts of its analysis that run beside it (side_tasks.h),
// one set per part so that parts never share an array. Kept like the thread's own.
enum class SidePart { diagnostics, spectrum };
AnalysisScratch &side_scratch(SidePart part);
// Releases the calling thread's scratch arrays, its peak buffers and every cached analysis.
void release_retained_storage();
// What the calling thread's scratch arrays (its own and those of the parts beside it) hold now.
std::size_t thread_scratch_bytes();

} // namespace hrv
