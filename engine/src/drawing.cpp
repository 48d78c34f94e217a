// Drawing aids of an analysis: band slices, artifact segments, the R-R axis range.
#include "steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hrv {

namespace {

constexpr double kSliceCeilingHz = 0.5;

// PSD at x, linear between the bins around it; held at the ends.
double psd_at(const double *f, const double *psd, std::size_t bins, double x) {
    const double *it = std::find_if(f, f + bins, [x](double fm) { return fm >= x; });
    if (it == f + bins) return psd[bins - 1];
    const std::size_t k = static_cast<std::size_t>(it - f);
    if (k == 0) return psd[0];
    const double f0 = f[k - 1], f1 = f[k], p0 = psd[k - 1], p1 = psd[k];
    return f1 > f0 ? p0 + (x - f0) / (f1 - f0) * (p1 - p0) : p0;
}

} // namespace

std::size_t band_slice_spans(const double *f, std::size_t bins, hrv_core_band_cutoffs cutoffs,
                             double upper_hz, BandSliceSpan (&spans)[4]) {
    if (bins == 0) return 0;
    struct Band {
        const char *text;
        double lower, upper;
    };
    const Band bands[] = {
        {"VLF", 0, cutoffs.vlf_lf_hz},
        {"LF", cutoffs.vlf_lf_hz, cutoffs.lf_hf_hz},
        {"HF", cutoffs.lf_hf_hz, cutoffs.hf_vhf_hz},
        {"VHF", cutoffs.hf_vhf_hz, std::min(upper_hz, kSliceCeilingHz)},
    };
    std::size_t count = 0;
    for (const Band &band : bands) {
        // Bands out of order or above the shown range have no area to draw, nor has a band
        // whose edge is not a number (min() would quietly stretch it to the ceiling).
        if (!(upper_hz > band.lower) || std::isnan(band.upper)) continue;
        const double end = std::min(upper_hz, band.upper);
        if (!(end > band.lower)) continue;
        // The bins inside lie between the first and the last found; only those are read again.
        BandSliceSpan span{band.text, band.lower, end, 2, bins, 0};
        for (std::size_t m = 0; m < bins; ++m) {
            if (!(band.lower < f[m] && f[m] < end)) continue;
            ++span.points;
            if (span.first == bins) span.first = m;
            span.last = m;
        }
        spans[count++] = span;
    }
    return count;
}

void fill_band_slice(const BandSliceSpan &span, const double *f, const double *psd, std::size_t bins,
                     double *frequencies_out, double *psd_out) {
    std::size_t k = 0;
    frequencies_out[k] = span.lower;
    psd_out[k++] = psd_at(f, psd, bins, span.lower);
    for (std::size_t m = span.first; m <= span.last && m < bins; ++m) {
        if (span.lower < f[m] && f[m] < span.end) {
            frequencies_out[k] = f[m];
            psd_out[k++] = psd[m];
        }
    }
    frequencies_out[k] = span.end;
    psd_out[k] = psd_at(f, psd, bins, span.end);
}

Vec<BandSlice> build_band_slices(const Vec<double> &f, const Vec<double> &psd, hrv_core_band_cutoffs cutoffs,
                                 double upper_hz) {
    Vec<BandSlice> slices;
    if (f.empty() || f.size() != psd.size()) return slices;
    BandSliceSpan spans[4];
    const std::size_t count = band_slice_spans(f.data(), f.size(), cutoffs, upper_hz, spans);
    slices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        BandSlice slice;
        slice.id = spans[i].text;
        slice.name = spans[i].text;
        slice.frequencies_hz.resize(spans[i].points);
        slice.psd.resize(spans[i].points);
        fill_band_slice(spans[i], f.data(), psd.data(), f.size(), slice.frequencies_hz.data(),
                        slice.psd.data());
        slices.push_back(std::move(slice));
    }
    return slices;
}

Vec<hrv_core_artifact_segment> build_artifact_segments(const Vec<hrv_core_beat> &beats) {
    return build_artifact_segments(beats.data(), beats.size());
}

Vec<hrv_core_artifact_segment> build_artifact_segments(const hrv_core_beat *beats, std::size_t n) {
    Vec<hrv_core_artifact_segment> segments;
    if (n < 2) return segments;
    const int64_t last_beat = static_cast<int64_t>(n) - 1;
    bool open = false;
    int64_t run_first = 0, run_last = 0;
    // A run is widened by one normal beat on each side so that it shows on the chart.
    auto close_run = [&]() {
        if (!open) return;
        const int64_t first = std::max<int64_t>(run_first - 1, 0);
        const int64_t last = std::min<int64_t>(run_last + 1, last_beat);
        if (first < last) segments.push_back({static_cast<int64_t>(segments.size()), first, last});
        open = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int64_t index = static_cast<int64_t>(i);
        if (beats[i].classification != HRV_CORE_BEAT_NORMAL) {
            if (!open) run_first = index;
            run_last = index;
            open = true;
        } else {
            close_run();
        }
    }
    close_run();
    return segments;
}

std::pair<double, double> rr_axis_domain(const Vec<hrv_core_beat> &beats) {
    return rr_axis_domain(beats.data(), beats.size());
}

std::pair<double, double> rr_axis_domain(const hrv_core_beat *beats, std::size_t n) {
    double lowest = 0, highest = 0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const hrv_core_beat &b = beats[i];
        // A value that cannot be drawn must not make the whole axis unusable.
        if (!std::isfinite(b.corrected_rr_ms)) continue;
        if (!any || b.corrected_rr_ms < lowest) lowest = b.corrected_rr_ms;
        if (!any || b.corrected_rr_ms > highest) highest = b.corrected_rr_ms;
        any = true;
    }
    if (!any) return {400.0, 1400.0};
    const double pad = std::max(0.03 * (highest - lowest), 2.0);
    double lower = std::max(std::floor((lowest - pad) / 5) * 5, 0.0);
    double upper = std::ceil((highest + pad) / 5) * 5;
    if (lower >= upper) {
        lower = std::max(lower - 5, 0.0);
        upper = upper + 5;
    }
    return {lower, upper};
}

} // namespace hrv
