// hrv_core_respiration_coherence: how strongly breathing drives the R-R series.
// The R-R intervals (a spline through their midpoints) and the breathing waveform are read on one
// even grid, so one pass of segment transforms gives both auto-spectra and the cross-spectrum.
#include "coherence_internal.h"

#include "detrend.h"
#include "fft.h"
#include "respiration.h"
#include "respiration_extraction.h"
#include "spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace hrv {

namespace {

// The LF band (0.04 to 0.15 Hz) and the total band (up to 0.4 Hz) bound the breathing band powers;
// the LF band also bounds the weighted coherence.
constexpr double kLfLowHz = 0.04;
constexpr double kLfHighHz = 0.15;
constexpr double kTotalHighHz = 0.4;
// The breathing spectrum's peak is searched only between these two frequencies, inclusive.
constexpr double kPeakLowHz = 0.06;
constexpr double kPeakHighHz = 0.5;
// Pass band handed to both breathing extractors before the source is chosen.
constexpr double kExtractionLowHz = 0.02;
constexpr double kExtractionHighHz = 0.6;
// Smoothing weight given to detrend_series, applied to the breathing series only.
constexpr double kBreathingLambda = 200;
constexpr double kOverlap = 0.5;
constexpr std::size_t kMinGridPoints = 16;
constexpr std::size_t kMinWaveformPoints = 16;
constexpr std::size_t kMinRrKnots = 4;
// A grid this long (24 days at 4 Hz) only comes from absurd clocks or rates; it is treated as no
// grid rather than allocated without bound.
constexpr double kMaxGridIntervals = 8388608.0;
// Sample counts are floors of products such as seconds × rate; a product that rounding left a hair
// below a whole number must not lose that sample.
constexpr double kCountTolerance = 1e-6;

// Floor of a count held in a double; none for NaN, negative or beyond limit (no UB conversion).
std::optional<std::size_t> floor_count(double value, double limit) {
    // Adding the tolerance first turns a product such as 255.9999999 into a floor of 256 rather
    // than 255.
    const double f = std::floor(value + kCountTolerance);
    // Written as negated comparisons so that NaN fails both tests and yields no count.
    if (!(f >= 0) || !(f <= limit)) return std::nullopt;
    return static_cast<std::size_t>(f);
}

double seconds_of(uint64_t timestamp_ns) { return static_cast<double>(timestamp_ns) * 1e-9; }

} // namespace

// With K segments the level is 1 − 0.05^(1/(K−1)); for K = 5 that is 1 − 0.05^0.25 ≈ 0.527. One
// segment or none gives 1, a level no coherence can exceed.
double significance_level_95(int64_t segment_count) {
    if (segment_count <= 1) return 1.0;
    return 1.0 - std::pow(0.05, 1.0 / static_cast<double>(segment_count - 1));
}

CrossSpectra magnitude_squared_coherence(const double *x, std::size_t nx, const double *y, std::size_t ny,
                                         double fs, double segment_seconds, double overlap) {
    CrossSpectra out;
    out.sample_rate_hz = fs;
    // On any unusable input the result keeps segment_count 0 and empty spectra; callers test for
    // that.
    if (!x || !y || nx < 2 || nx != ny || !(fs > 0) || !(segment_seconds > 0)) return out;
    const std::size_t total = nx;
    // The segment length in samples, capped at the series length: 64 s at 4 Hz gives 256.
    const auto wanted = floor_count(segment_seconds * fs, static_cast<double>(total));
    // Beyond the series the segment is the whole series.
    const std::size_t m = wanted ? *wanted : (segment_seconds * fs > 0 ? total : 0);
    if (m < 2) return out;

    // Any overlap that is not positive, including NaN, becomes 0.
    double r = overlap > 0 ? overlap : 0; // NaN counts as no overlap
    if (r >= 1) r = 0.5;
    // The hop in samples, e.g. m = 256 and r = 0.5 give 128.
    const std::size_t h = static_cast<std::size_t>(std::floor(r * static_cast<double>(m)));
    // Without overlap the segments follow one another; they never all start at sample 0.
    const std::size_t hop = h == 0 ? m : h;
    // With overlap, the segments that fit end to end at that hop: 1000 samples, m = 256 and h =
    // 128 give (744 / 128) + 1 = 6 segments, starting at 0, 128, …, 640.
    const std::size_t segments = h == 0 ? total / m : (total - m) / h + 1;
    if (segments == 0) return out;

    // The transform length is the smallest power of two not below m, at least 2; m = 300 is padded
    // to 512, and m = 256 stays 256.
    std::size_t length = 2;
    while (length < m)
        length <<= 1;

    // Periodic Hann window, dividing by m rather than m − 1. Its summed square is the energy that
    // later turns summed spectra into densities.
    Vec<double> window(m);
    double energy = 0;
    for (std::size_t i = 0; i < m; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(m));
        energy += window[i] * window[i];
    }
    // Guards the later division by the energy.
    if (energy <= 1e-12) return out;

    const std::size_t bins = length / 2 + 1;
    Vec<double> sxx(bins, 0.0), syy(bins, 0.0), sre(bins, 0.0), sim(bins, 0.0);
    Vec<double> xr(length), xi(length), yr(length), yi(length);
    const FftTwiddles twiddles = make_fft_twiddles(length);
    // Segment k starts k·hop samples into both series, so the two transforms always cover the same
    // stretch of grid time.
    for (std::size_t k = 0; k < segments; ++k) {
        const double *xs = x + k * hop;
        const double *ys = y + k * hop;
        // Each segment loses its own mean before windowing, so a series' slow drift stays apart
        // from its DC bin only within the segment.
        double mx = 0, my = 0;
        for (std::size_t i = 0; i < m; ++i) {
            mx += xs[i];
            my += ys[i];
        }
        mx /= static_cast<double>(m);
        my /= static_cast<double>(m);
        for (std::size_t i = 0; i < m; ++i) {
            xr[i] = (xs[i] - mx) * window[i];
            yr[i] = (ys[i] - my) * window[i];
        }
        // The buffers are transformed in place, so the padding beyond m and both imaginary parts
        // must be cleared again for every segment.
        std::fill(xr.begin() + static_cast<std::ptrdiff_t>(m), xr.end(), 0.0);
        std::fill(yr.begin() + static_cast<std::ptrdiff_t>(m), yr.end(), 0.0);
        std::fill(xi.begin(), xi.end(), 0.0);
        std::fill(yi.begin(), yi.end(), 0.0);
        fft_radix2(xr.data(), xi.data(), twiddles);
        fft_radix2(yr.data(), yi.data(), twiddles);
        // Sums |X|², |Y|² and conj(X)·Y bin by bin: the real part is xr·yr + xi·yi, the imaginary
        // part xr·yi − xi·yr.
        for (std::size_t j = 0; j < bins; ++j) {
            sxx[j] += xr[j] * xr[j] + xi[j] * xi[j];
            syy[j] += yr[j] * yr[j] + yi[j] * yi[j];
            sre[j] += xr[j] * yr[j] + xi[j] * yi[j];
            sim[j] += xr[j] * yi[j] - xi[j] * yr[j];
        }
    }

    // Dividing by segments × fs × window energy averages the segments and gives power per hertz.
    const double base = static_cast<double>(segments) * fs * energy;
    out.frequencies_hz.resize(bins);
    for (std::size_t j = 0; j < bins; ++j) {
        // DC and Nyquist have no mirror image in the one-sided spectrum.
        const double scale = (j == 0 || j == bins - 1) ? 1.0 / base : 2.0 / base;
        sxx[j] *= scale;
        syy[j] *= scale;
        sre[j] *= scale;
        sim[j] *= scale;
        // Bins are fs / length apart: 4 Hz and a length of 256 give 0.015625 Hz steps.
        out.frequencies_hz[j] = static_cast<double>(j) * fs / static_cast<double>(length);
    }
    out.sxx = std::move(sxx);
    out.syy = std::move(syy);
    out.sxy_re = std::move(sre);
    out.sxy_im = std::move(sim);
    out.segment_count = static_cast<int64_t>(segments);
    out.segment_samples = m;
    out.segment_seconds = static_cast<double>(m) / fs;
    // Set to 1/K, e.g. 6 segments give about 0.167.
    out.bias_floor = 1.0 / static_cast<double>(segments);
    out.significance_95 = significance_level_95(out.segment_count);
    // With fewer than four segments the spectra are still returned, but coherence_from_waveform
    // then skips the coherence and LF figures.
    out.is_degraded = segments < 4;
    return out;
}

// Works on the segment-summed spectra; the common scale of each bin cancels in the ratio.
Vec<double> coherence_from_cross_spectra(const CrossSpectra &s) {
    const std::size_t bins = s.sxx.size();
    Vec<double> out;
    if (bins == 0 || s.syy.size() != bins || s.sxy_re.size() != bins || s.sxy_im.size() != bins) return out;
    out.resize(bins);
    for (std::size_t j = 0; j < bins; ++j) {
        const double a = s.sxx[j] * s.syy[j];
        double c = 0;
        // Bins where either auto-spectrum is zero, or where their product is NaN, keep 0.
        if (a > 0) c = (s.sxy_re[j] * s.sxy_re[j] + s.sxy_im[j] * s.sxy_im[j]) / a;
        if (!(c >= 0)) c = 0; // also NaN
        out[j] = c > 1 ? 1 : c;
    }
    return out;
}

// Each neighbouring pair of bins forms a straight piece, clipped to the band from 0.04 Hz to
// upper_hz and integrated as a trapezoid. E.g. bins at 0.03 and 0.05 Hz with powers 1 and 3
// contribute 0.01 × (2 + 3) / 2 = 0.025 from 0.04 to 0.05 Hz.
double band_power_from(const double *f, const double *p, std::size_t n, double upper_hz) {
    if (!f || !p || n < 2) return 0;
    double total = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double lo = f[i] > kLfLowHz ? f[i] : kLfLowHz;
        const double hi = f[i + 1] < upper_hz ? f[i + 1] : upper_hz;
        // Pieces wholly outside the band, or with NaN bounds, add nothing.
        if (!(hi > lo)) continue;
        const double width = f[i + 1] - f[i];
        // Two bins at one frequency have no slope; the piece then uses the first bin's value.
        const double slope = width > 0 ? (p[i + 1] - p[i]) / width : 0;
        const double at_lo = p[i] + slope * (lo - f[i]);
        const double at_hi = p[i] + slope * (hi - f[i]);
        total += (hi - lo) * (at_lo + at_hi) / 2;
    }
    return total > 0 ? total : 0;
}

CoherenceStreams window_streams(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                double duration_seconds) {
    CoherenceStreams s;
    // A null array counts as an empty stream whatever count came with it.
    if (!acc) acc_count = 0;
    if (!ecg) ecg_count = 0;
    // Without a window the spans stay the caller's arrays and has_window stays false, so
    // common_span falls back to each stream's own first and last timestamps.
    if ((acc_count == 0 && ecg_count == 0) || !(duration_seconds > 0)) {
        s.acc = {acc, acc_count};
        s.ecg = {ecg, ecg_count};
        return s;
    }
    // The window bounds are nanosecond timestamps; they are kept in seconds to match the R-R
    // clock.
    const SampleWindow window = respiration_window(acc, acc_count, ecg, ecg_count, duration_seconds);
    s.acc = samples_within(acc, acc_count, window, s.kept_acc);
    s.ecg = samples_within(ecg, ecg_count, window, s.kept_ecg);
    s.has_window = true;
    s.window_start_seconds = seconds_of(window.start);
    s.window_end_seconds = seconds_of(window.end);
    return s;
}

// Each interval starts where the previous one ended: a start of 10 s with intervals of 800 and
// 1000 ms gives midpoints at 10.4 s and 11.3 s.
Vec<double> rr_midpoint_times(const double *rr_ms, std::size_t n, double start_seconds) {
    Vec<double> times(n);
    double clock = start_seconds;
    for (std::size_t i = 0; i < n; ++i) {
        times[i] = clock + rr_ms[i] / 2000.0;
        clock += rr_ms[i] / 1000.0;
    }
    return times;
}

// Starts from the first and last R-R midpoints and only narrows them, to the window when there is
// one, else to every non-empty stream's first and last sample.
std::optional<std::pair<double, double>> common_span(const Vec<double> &rr_times, const CoherenceStreams &s) {
    if (rr_times.empty()) return std::nullopt;
    double lower = rr_times.front(), upper = rr_times.back();
    auto raise = [&](double t) {
        if (t > lower) lower = t;
    };
    auto cut = [&](double t) {
        if (t < upper) upper = t;
    };
    if (s.has_window) {
        raise(s.window_start_seconds);
        cut(s.window_end_seconds);
    } else {
        if (!s.acc.empty()) {
            raise(seconds_of(s.acc.front().timestamp_ns));
            cut(seconds_of(s.acc.back().timestamp_ns));
        }
        if (!s.ecg.empty()) {
            raise(seconds_of(s.ecg.front().timestamp_ns));
            cut(seconds_of(s.ecg.back().timestamp_ns));
        }
    }
    if (!(upper > lower)) return std::nullopt; // also a NaN clock
    return std::make_pair(lower, upper);
}

// Intervals are the whole steps of 1/fs that fit: 300.2 s at 4 Hz gives 1200 intervals, 1201
// points, the last 300 s after lower and so within the span.
std::optional<CoherenceGrid> make_grid(double lower, double upper, double fs) {
    if (!(fs > 0) || !(upper > lower)) return std::nullopt;
    const auto n = floor_count((upper - lower) * fs, kMaxGridIntervals);
    // Fewer than 16 points means fewer than 15 intervals; a count beyond kMaxGridIntervals, NaN or
    // negative also yields no grid.
    if (!n || *n + 1 < kMinGridPoints) return std::nullopt;
    CoherenceGrid grid;
    grid.lower = lower;
    grid.upper = upper;
    grid.fs = fs;
    grid.intervals = *n;
    return grid;
}

Vec<double> rr_on_grid(const double *rr_ms, const Vec<double> &rr_times, const CoherenceGrid &grid) {
    Vec<double> knots, values;
    knots.reserve(rr_times.size());
    values.reserve(rr_times.size());
    for (std::size_t i = 0; i < rr_times.size(); ++i) {
        // Only points inside the span become knots, so the spline never reads R-R values from
        // outside the analysed stretch.
        if (rr_times[i] >= grid.lower && rr_times[i] <= grid.upper) {
            knots.push_back(rr_times[i]);
            values.push_back(rr_ms[i]);
        }
    }
    if (knots.size() < kMinRrKnots) return {};
    const auto spline = build_cubic_spline(knots.data(), values.data(), knots.size());
    if (!spline) return {};
    Vec<double> out(grid.points());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = evaluate_cubic_spline(*spline, false, grid.time(k));
    return out;
}

// times count from the chosen stream's first sample and are shifted by origin_seconds onto the R-R
// clock before each comparison.
Vec<double> waveform_on_grid(const double *times, const double *values, std::size_t n, double origin_seconds,
                             const CoherenceGrid &grid) {
    Vec<double> out;
    if (!times || !values || n == 0) return out;
    out.resize(grid.points());
    const double first = origin_seconds + times[0];
    const double last = origin_seconds + times[n - 1];
    // Grid times increase, so the left neighbour only moves forward. Times that run backwards give
    // a defined, bounded value: the weight is kept within [0, 1].
    std::size_t j = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double t = grid.time(k);
        // A grid time before the first sample, or NaN, takes the first value.
        if (!(t >= first)) {
            out[k] = values[0];
        } else if (t >= last) {
            out[k] = values[n - 1];
        } else {
            // Stopping at j + 2 < n keeps j + 1 a valid index. E.g. with the origin at 100 s and
            // times 0, 0.1, 0.2 s, the grid time 100.15 s stops at j = 1 and gets w = 0.5.
            while (j + 2 < n && origin_seconds + times[j + 1] <= t)
                ++j;
            const double left = origin_seconds + times[j];
            const double right = origin_seconds + times[j + 1];
            double w = right > left ? (t - left) / (right - left) : 0;
            w = w > 0 ? (w < 1 ? w : 1) : 0;
            out[k] = values[j] + w * (values[j + 1] - values[j]);
        }
    }
    return out;
}

double coherence_segment_seconds(const CoherenceGrid &grid) {
    const std::size_t points = grid.points();
    double seconds = 64;
    // Samples in a 128-s segment, if that many fit in the grid.
    const auto s128 = floor_count(128 * grid.fs, static_cast<double>(points));
    // 128-s segments only when they give at least 4 at 50 % overlap.
    if (s128 && *s128 >= 2 && (points - *s128) / (*s128 / 2) > 2) seconds = 128;
    // The grid's length in seconds; a short grid gets one segment spanning it, e.g. 40 s.
    const double available = static_cast<double>(grid.intervals) / grid.fs;
    return available < seconds ? available : seconds;
}

void coherence_from_waveform(const double *rr_ms, const Vec<double> &rr_times, const CoherenceGrid &grid,
                             const BreathingWaveform &breathing, CoherenceAnalysis &out) {
    hrv_core_coherence_result &r = out.figures;
    // Set first so that every early return below leaves the figures marked degraded.
    r.is_degraded = 1;
    if (!breathing.times || !breathing.values || breathing.value_count < kMinWaveformPoints ||
        breathing.time_count != breathing.value_count)
        return;
    // The method is recorded even if a later step stops the analysis.
    r.method = breathing.method;

    const Vec<double> rr = rr_on_grid(rr_ms, rr_times, grid);
    if (rr.empty()) return;
    Vec<double> resp;
    {
        const Vec<double> raw = waveform_on_grid(breathing.times, breathing.values, breathing.value_count,
                                                 breathing.origin_seconds, grid);
        // Only the breathing series is detrended: the R-R series keeps its slow content, each
        // segment losing just its mean.
        resp = detrend_series(raw.data(), raw.size(), kBreathingLambda);
    }

    // Both series hold grid.points() values, so their lengths match, as
    // magnitude_squared_coherence requires.
    CrossSpectra spectra = magnitude_squared_coherence(rr.data(), rr.size(), resp.data(), resp.size(),
                                                       grid.fs, coherence_segment_seconds(grid), kOverlap);
    if (spectra.segment_count == 0 || spectra.frequencies_hz.empty()) return;
    r.segment_seconds = spectra.segment_seconds;
    r.segment_count = spectra.segment_count;
    r.bias_floor = spectra.bias_floor;
    r.significance_95 = spectra.significance_95;
    r.is_degraded = spectra.is_degraded ? 1 : 0;
    // The grid's span in seconds, e.g. 1200 intervals at 4 Hz give 300 s.
    r.analyzed_seconds = static_cast<double>(grid.intervals) / grid.fs;

    Vec<double> coherence;
    // Left empty for degraded spectra; the size check below then ends the analysis after the peak.
    if (!spectra.is_degraded) coherence = coherence_from_cross_spectra(spectra);
    out.frequencies_hz = std::move(spectra.frequencies_hz);
    out.rr_psd = std::move(spectra.sxx);
    out.resp_psd = std::move(spectra.syy);
    const Vec<double> &f = out.frequencies_hz;
    const Vec<double> &p = out.resp_psd;
    const std::size_t bins = f.size();

    // Strict comparison keeps the lowest-frequency bin among equal maxima and requires a power
    // above 0; with none the peak figures stay 0.
    double peak = 0, peak_hz = 0;
    for (std::size_t j = 0; j < bins; ++j)
        if (f[j] >= kPeakLowHz && f[j] <= kPeakHighHz && p[j] > peak) {
            peak = p[j];
            peak_hz = f[j];
        }
    if (peak > 0) {
        r.resp_peak_hz = peak_hz;
        r.resp_peak_power = peak;
    }

    if (coherence.size() != bins) return; // degraded: no coherence and no LF figures
    out.coherence = std::move(coherence);
    r.has_coherence = 1;
    // Both powers integrate the breathing spectrum from 0.04 Hz, to 0.15 and 0.4 Hz.
    r.resp_lf_power = band_power_from(f.data(), p.data(), bins, kLfHighHz);
    r.resp_total_power = band_power_from(f.data(), p.data(), bins, kTotalHighHz);
    r.resp_lf_ratio = r.resp_total_power > 0 ? r.resp_lf_power / r.resp_total_power : 0;
    // LF coherence weighted by breathing power: two bins with powers 1 and 3 and coherences 0.2
    // and 0.6 give (0.2 + 1.8) / 4 = 0.5. The maximum keeps the first bin reaching it.
    double weighted = 0, weight = 0, best = 0, best_hz = 0;
    for (std::size_t j = 0; j < bins; ++j) {
        if (!(f[j] >= kLfLowHz && f[j] <= kLfHighHz)) continue;
        weighted += p[j] * out.coherence[j];
        weight += p[j];
        if (out.coherence[j] > best) {
            best = out.coherence[j];
            best_hz = f[j];
        }
    }
    r.coherence_lf = weight > 0 ? weighted / weight : 0;
    r.coherence_lf_max = best;
    r.coherence_lf_max_hz = best_hz;
}

// Steps run in order: window the streams, place the R-R midpoints, intersect their spans, build
// the grid, extract breathing from both streams, choose one, then compute spectra.
void analyze_coherence(const hrv_core_acc_sample *acc, std::size_t acc_count, const hrv_core_ecg_sample *ecg,
                       std::size_t ecg_count, const double *rr_ms, std::size_t rr_count, double start_seconds,
                       double fs, double duration_seconds, CoherenceAnalysis &out) {
    out.figures.is_degraded = 1;
    if (!rr_ms || rr_count < 2 || !(fs > 0)) return;
    const CoherenceStreams streams = window_streams(acc, acc_count, ecg, ecg_count, duration_seconds);

    const Vec<double> rr_times = rr_midpoint_times(rr_ms, rr_count, start_seconds);
    // Needs the midpoints to span a positive stretch of time, and rejects NaN.
    if (!(rr_times.back() > rr_times.front())) return;
    const auto span = common_span(rr_times, streams);
    if (!span) return;
    const auto grid = make_grid(span->first, span->second, fs);
    if (!grid) return;

    AccRespiration from_acc;
    EcgRespiration from_ecg;
    const bool acc_ok = accelerometer_respiration(streams.acc.data, streams.acc.size, kExtractionLowHz,
                                                  kExtractionHighHz, from_acc);
    const bool ecg_ok = ecg_derived_respiration(streams.ecg.data, streams.ecg.size, kExtractionLowHz,
                                                kExtractionHighHz, from_ecg);
    // The same choice of source as the breathing-rate analysis.
    const RespirationOutcome chosen = combine_extractions(acc_ok, from_acc, ecg_ok, from_ecg);
    // The waveform borrows chosen's arrays, so chosen must outlive the call to
    // coherence_from_waveform.
    BreathingWaveform breathing;
    breathing.method = chosen.method;
    breathing.times = chosen.times.data();
    breathing.values = chosen.values.data();
    breathing.time_count = chosen.times.size();
    breathing.value_count = chosen.values.size();
    // Waveform times count from the first sample of the chosen stream's windowed span; any other
    // method, or an empty stream, ends the analysis degraded.
    if (chosen.method == HRV_CORE_RESPIRATION_ACCELEROMETER && !streams.acc.empty())
        breathing.origin_seconds = seconds_of(streams.acc.front().timestamp_ns);
    else if (chosen.method == HRV_CORE_RESPIRATION_EDR && !streams.ecg.empty())
        breathing.origin_seconds = seconds_of(streams.ecg.front().timestamp_ns);
    else
        return;
    coherence_from_waveform(rr_ms, rr_times, *grid, breathing, out);
}

} // namespace hrv

using namespace hrv;

namespace {

// Copies the figures, then hands each spectrum out as its own array; coherence is copied only when
// has_coherence is set.
hrv_core_status fill_result(const hrv_core_coherence_input &in, hrv_core_coherence_result &result) {
    CoherenceAnalysis analysis;
    analyze_coherence(in.acc_samples, static_cast<std::size_t>(in.acc_count), in.ecg_samples,
                      static_cast<std::size_t>(in.ecg_count), in.rr_ms, static_cast<std::size_t>(in.rr_count),
                      in.start_seconds, in.sample_rate_hz, in.duration_seconds, analysis);
    result = analysis.figures;
    // Cleared so that the pointer fields hold only the arrays copied below.
    result.frequencies_hz = nullptr;
    result.rr_psd = nullptr;
    result.resp_psd = nullptr;
    result.coherence = nullptr;
    result.bin_count = 0;
    const std::size_t bins = analysis.frequencies_hz.size();
    // No bins means no arrays to copy; the figures alone are returned.
    if (bins == 0) return HRV_CORE_OK;
    result.bin_count = bins;
    result.frequencies_hz = copy_double_array(analysis.frequencies_hz.data(), bins);
    result.rr_psd = copy_double_array(analysis.rr_psd.data(), bins);
    result.resp_psd = copy_double_array(analysis.resp_psd.data(), bins);
    // A partial set of arrays is left for the caller, which releases them on this failure status.
    if (!result.frequencies_hz || !result.rr_psd || !result.resp_psd) return HRV_CORE_ALLOCATION_FAILED;
    if (result.has_coherence) {
        result.coherence = copy_double_array(analysis.coherence.data(), bins);
        if (!result.coherence) return HRV_CORE_ALLOCATION_FAILED;
    }
    return HRV_CORE_OK;
}

} // namespace

extern "C" {

hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *input,
                                               hrv_core_coherence_result *result) {
    // A count above zero needs its array, and the grid rate must be positive, NaN rejected.
    if (!input || !result || (input->acc_count > 0 && !input->acc_samples) ||
        (input->ecg_count > 0 && !input->ecg_samples) || (input->rr_count > 0 && !input->rr_ms) ||
        !(input->sample_rate_hz > 0))
        return HRV_CORE_INVALID_ARGUMENT;
    // Zeroed first so that the release after any failure sees null in each pointer it did not
    // fill.
    std::memset(result, 0, sizeof(*result));
    hrv_core_status status;
    try {
        status = fill_result(*input, *result);
    } catch (...) {
        // Only shortages of working storage are thrown (bad_alloc, or a length beyond the vector's reach).
        status = HRV_CORE_ALLOCATION_FAILED;
    }
    // On failure the caller receives a zeroed result with no arrays to release.
    if (status != HRV_CORE_OK) hrv_core_respiration_coherence_free(result);
    return status;
}

void hrv_core_respiration_coherence_free(hrv_core_coherence_result *result) {
    if (!result) return;
    // Each array was allocated by copy_double_array and is handed back to the engine.
    engine_release(result->frequencies_hz);
    engine_release(result->rr_psd);
    engine_release(result->resp_psd);
    engine_release(result->coherence);
    // Afterwards every pointer is null and bin_count is 0.
    std::memset(result, 0, sizeof(*result));
}

} // extern "C"
