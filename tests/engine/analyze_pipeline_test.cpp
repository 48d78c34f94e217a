// The spectrum, time domain, slices, norms and axis as hrv_core_analyze returns them (no correction).
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Spacing of the frequency grid: bin m sits at m/256 Hz, so the 513 bins run from 0 to 2 Hz and
// bin 128 is 0.5 Hz.
constexpr double kBin = 1.0 / 256;

// R-R values equal to y(t) at their own beat times (the fixed point t_i = t_{i-1} + y(t_i)/1000).
template <class F> std::vector<double> sampled_at_beats(F y, double seconds) {
    // Each beat's interval must equal y at the beat's own end time, which the inner loop finds by
    // fixed-point iteration. Starting one second ahead, it runs 20 rounds of next = t +
    // y(next)/1000. For a constant 800 ms it settles at t + 0.8 after the first round. The sines
    // used here change by a few ms per second, so each round shrinks the error by a factor of
    // roughly 0.03 or less. The loop stops at the first beat at or past the requested length, so
    // the series covers at least that many seconds.
    std::vector<double> rr;
    double t = 0;
    while (t < seconds) {
        double next = t + 1;
        for (int k = 0; k < 20; ++k)
            next = t + y(next) / 1000;
        rr.push_back(y(next));
        t = next;
    }
    return rr;
}

// Every call gets the same demographics and metric names; sdnn_name is null so the empty-name path
// is exercised. The reason text defaults to the one HfEvaluationNeedsStandardBands expects and can
// be passed as null. status is filled in the constructor body, after r has been zero-initialised.
struct Analysis {
    hrv_core_analysis_result r{};
    Analysis(const std::vector<double> &rr, hrv_core_band_cutoffs cutoffs = {0.04, 0.15, 0.40},
             const char *reason = "Bands differ from the standard") {
        hrv_core_analysis_input in{};
        in.rr_ms = rr.data();
        in.rr_count = rr.size();
        in.demographics = {2, 40, 0};
        in.cutoffs = cutoffs;
        in.hf_unavailable_reason = reason;
        in.mean_hr_name = "Mean heart rate";
        in.rmssd_name = "RMSSD";
        in.sdnn_name = nullptr; // read as empty
        in.hf_power_name = "HF power";
        status = hrv_core_analyze(&in, &r);
    }
    ~Analysis() { hrv_core_free(&r); }
    // Linear search by identifier with strcmp; returns null when no evaluation has that
    // identifier.
    const hrv_core_metric_evaluation *evaluation(const char *identifier) const {
        for (uint64_t i = 0; i < r.evaluation_count; ++i)
            if (std::strcmp(r.evaluations[i].identifier, identifier) == 0) return &r.evaluations[i];
        return nullptr;
    }
    hrv_core_status status;
};

// A sine of amplitude A in the R-R series puts its band's peak within a bin of its frequency
// and the band power near its variance A²/2 (the detrending passes 0.1 Hz at 98.7 % power).
TEST(AnalyzePipeline, SineModulationLandsInItsBand) {
    struct Case {
        const char *name;
        double frequency, amplitude, base;
        bool lf;
    };
    // LF at 0.10 Hz and HF at 0.25 Hz each sit well inside their standard band (0.04–0.15 and
    // 0.15–0.40 Hz).
    for (const Case &c : {Case{"LF", 0.10, 40, 1000, true}, Case{"HF", 0.25, 30, 800, false}}) {
        auto y = [&](double t) { return c.base + c.amplitude * std::sin(2 * M_PI * c.frequency * t); };
        const std::vector<double> rr = sampled_at_beats(y, 600);
        const Analysis a(rr);
        ASSERT_EQ(a.status, HRV_CORE_OK);
        const hrv_core_frequency_domain &fd = a.r.frequency_domain;
        ASSERT_EQ(fd.bin_count, 513u);
        for (std::size_t m = 0; m < 513; ++m)
            EXPECT_DOUBLE_EQ(fd.frequencies_hz[m], m * kBin);
        EXPECT_EQ(fd.is_degraded_resolution, 0);
        // For a sine the variance is A²/2: 40 ms gives 800 ms², 30 ms gives 450 ms². The band must
        // hold that within 5 %, and the other band under 1 %.
        const double variance = c.amplitude * c.amplitude / 2;
        const double band = c.lf ? fd.lf_power : fd.hf_power;
        const double other = c.lf ? fd.hf_power : fd.lf_power;
        const double peak = c.lf ? fd.lf_peak_hz : fd.hf_peak_hz;
        EXPECT_NEAR(band, variance, 0.05 * variance) << c.name;
        EXPECT_LT(other, 0.01 * variance) << c.name;
        // One bin is 1/256 ≈ 0.0039 Hz, so a peak reported at 0.0977 or 0.1016 Hz both pass for
        // 0.10 Hz.
        EXPECT_LE(std::fabs(peak - c.frequency), kBin) << c.name;
        EXPECT_NEAR(fd.total_power, fd.vlf_power + fd.lf_power + fd.hf_power, 1e-9 * fd.total_power);
        EXPECT_GT(c.lf ? fd.lf_nu : fd.hf_nu, 99) << c.name;
        // The normalised units of LF and HF are shares of their sum, so they add to exactly 100.
        EXPECT_NEAR(fd.lf_nu + fd.hf_nu, 100, 1e-9);
        EXPECT_NEAR(fd.lf_hf_ratio, fd.lf_power / fd.hf_power, 1e-9 * fd.lf_hf_ratio);
        EXPECT_EQ(fd.cutoffs.hf_vhf_hz, 0.40);

        // Time domain of the same series: SDNN near A/√2; mean near the base.
        EXPECT_NEAR(a.r.time_domain.sdnn_ms, c.amplitude / std::sqrt(2.0), 0.03 * c.amplitude);
        EXPECT_NEAR(a.r.time_domain.mean_rr_ms, c.base, 1);
        EXPECT_EQ(a.r.time_domain.total_beats, static_cast<int64_t>(rr.size()));

        // Band slices follow the spectrum with the 0.5 Hz ceiling.
        ASSERT_EQ(a.r.band_slice_count, 4u);
        const hrv_core_band_slice &vhf = a.r.band_slices[3];
        EXPECT_STREQ(vhf.id, "VHF");
        EXPECT_EQ(vhf.frequencies_hz[vhf.count - 1], 0.5);
        EXPECT_EQ(vhf.psd[vhf.count - 1], fd.psd[128]);

        // The axis pads the corrected range and rounds to 5 ms.
        EXPECT_EQ(std::fmod(a.r.y_axis_lower_ms, 5), 0);
        EXPECT_EQ(std::fmod(a.r.y_axis_upper_ms, 5), 0);
        EXPECT_LT(a.r.y_axis_lower_ms, c.base - c.amplitude);
        EXPECT_GT(a.r.y_axis_upper_ms, c.base + c.amplitude);
    }
}

TEST(AnalyzePipeline, ConstantSeries) {
    // 400 × 1000 ms gives 400 s and a mean rate of 60000 / 1000 = 60 bpm. The axis pads the single
    // value to 995–1005.
    const Analysis a(std::vector<double>(400, 1000.0));
    ASSERT_EQ(a.status, HRV_CORE_OK);
    const hrv_core_frequency_domain &fd = a.r.frequency_domain;
    ASSERT_EQ(fd.bin_count, 513u);
    for (uint64_t m = 0; m < fd.bin_count; ++m)
        EXPECT_NEAR(fd.psd[m], 0, 1e-9);
    EXPECT_NEAR(fd.total_power, 0, 1e-9);
    // With no power in either band the ratio is reported as 0 rather than 0/0.
    EXPECT_EQ(fd.lf_hf_ratio, 0);
    EXPECT_EQ(a.r.time_domain.mean_rr_ms, 1000);
    EXPECT_EQ(a.r.time_domain.mean_hr_bpm, 60);
    // SDNN may carry rounding noise up to 1e-6 ms, while RMSSD must come out exactly 0.
    EXPECT_NEAR(a.r.time_domain.sdnn_ms, 0, 1e-6);
    EXPECT_EQ(a.r.time_domain.rmssd_ms, 0);
    EXPECT_EQ(a.r.y_axis_lower_ms, 995);
    EXPECT_EQ(a.r.y_axis_upper_ms, 1005);
    EXPECT_EQ(a.r.segment_count, 0u);
    EXPECT_EQ(a.r.total_duration_seconds, 400);
    // 200 intervals make a single short segment.
    const Analysis short_series(std::vector<double>(200, 1000.0));
    EXPECT_EQ(short_series.r.frequency_domain.is_degraded_resolution, 1);
}

TEST(AnalyzePipeline, EvaluationsCarryTheMeasuredValues) {
    // A 0.2 Hz sine of 30 ms around 950 ms puts power in HF, so every evaluation has a non-zero
    // value.
    auto y = [](double t) { return 950 + 30 * std::sin(2 * M_PI * 0.2 * t); };
    const Analysis a(sampled_at_beats(y, 400));
    ASSERT_EQ(a.status, HRV_CORE_OK);
    ASSERT_EQ(a.r.evaluation_count, 4u);
    // The evaluations come back in this fixed order, whatever the input.
    const char *order[] = {"meanHR", "rmssd", "sdnn", "hfPower"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(a.r.evaluations[i].identifier, order[i]);
    EXPECT_STREQ(a.r.evaluations[0].name, "Mean heart rate");
    EXPECT_STREQ(a.r.evaluations[2].name, ""); // a null name reads as empty
    EXPECT_STREQ(a.r.evaluations[3].unit, "ms\xC2\xB2");
    EXPECT_EQ(a.r.evaluations[0].measured_value, a.r.time_domain.mean_hr_bpm);
    EXPECT_EQ(a.r.evaluations[1].measured_value, a.r.time_domain.rmssd_ms);
    EXPECT_EQ(a.r.evaluations[2].measured_value, a.r.time_domain.sdnn_ms);
    EXPECT_EQ(a.r.evaluations[3].measured_value, a.r.frequency_domain.hf_power);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.r.evaluations[i].is_available, 1);
        EXPECT_EQ(a.r.evaluations[i].unavailability_reason, nullptr);
    }
    // Man aged 35-44: heart-rate range from the swapped R-R bounds.
    EXPECT_NEAR(a.r.evaluations[0].lower_normal_bound, 60000.0 / 1030, 1e-12);
    EXPECT_NEAR(a.r.evaluations[0].upper_normal_bound, 60000.0 / 860, 1e-12);
    EXPECT_EQ(a.r.evaluations[3].lower_normal_bound, 183.094058);
}

TEST(AnalyzePipeline, HfEvaluationNeedsStandardBands) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        hrv_core_band_cutoffs cutoffs;
        bool available;
    };
    // Deviations of 5e-5 at the HF/VHF and VLF/LF boundaries still count as standard. Deviations
    // of 2e-4 at any boundary, a shift to 0.5 and a NaN boundary make HF unavailable.
    const Case cases[] = {
        {"standard", {0.04, 0.15, 0.40}, true},
        {"HF/VHF 0.40005", {0.04, 0.15, 0.40005}, true},
        {"HF/VHF 0.4002", {0.04, 0.15, 0.4002}, false},
        {"HF/VHF 0.5", {0.04, 0.15, 0.5}, false},
        {"LF/HF 0.1502", {0.04, 0.1502, 0.40}, false},
        {"LF/HF 0.1498", {0.04, 0.1498, 0.40}, false},
        {"VLF/LF 0.0402", {0.0402, 0.15, 0.40}, false},
        {"VLF/LF 0.03995", {0.03995, 0.15, 0.40}, true},
        {"NaN", {0.04, nan, 0.40}, false},
    };
    // HF at 0.25 Hz and LF at 0.1 Hz, so both bands carry power whichever cutoffs are tried.
    auto y = [](double t) {
        return 900 + 25 * std::sin(2 * M_PI * 0.25 * t) + 20 * std::sin(2 * M_PI * 0.1 * t);
    };
    const std::vector<double> rr = sampled_at_beats(y, 300);
    for (const Case &c : cases) {
        const Analysis a(rr, c.cutoffs);
        ASSERT_EQ(a.status, HRV_CORE_OK) << c.name;
        const hrv_core_metric_evaluation *hf = a.evaluation("hfPower");
        ASSERT_NE(hf, nullptr);
        EXPECT_EQ(hf->is_available, c.available ? 1 : 0) << c.name;
        if (c.available) {
            EXPECT_EQ(hf->unavailability_reason, nullptr) << c.name;
        } else {
            ASSERT_NE(hf->unavailability_reason, nullptr) << c.name;
            EXPECT_STREQ(hf->unavailability_reason, "Bands differ from the standard") << c.name;
        }
        // The numbers stay filled either way, against the table's HF range.
        EXPECT_EQ(hf->measured_value, a.r.frequency_domain.hf_power) << c.name;
        EXPECT_EQ(hf->lower_normal_bound, 183.094058) << c.name;
        EXPECT_EQ(hf->upper_normal_bound, 699.244174) << c.name;
        for (const char *other : {"meanHR", "rmssd", "sdnn"})
            EXPECT_EQ(a.evaluation(other)->is_available, 1);
    }
    // Without a reason text the evaluation is unavailable with no reason.
    const Analysis a(rr, {0.04, 0.15, 0.5}, nullptr);
    EXPECT_EQ(a.evaluation("hfPower")->is_available, 0);
    EXPECT_EQ(a.evaluation("hfPower")->unavailability_reason, nullptr);
}

// Moving the HF/VHF boundary moves power between HF and VHF but leaves the total unchanged.
TEST(AnalyzePipeline, TotalPowerIgnoresTheUpperBoundary) {
    // The 0.42 Hz component lies above the standard 0.40 Hz boundary but below 0.50 Hz, so it
    // counts as VHF in one run and as HF in the other. The 0.2 Hz component is HF in both.
    auto y = [](double t) {
        return 850 + 20 * std::sin(2 * M_PI * 0.42 * t) + 20 * std::sin(2 * M_PI * 0.2 * t);
    };
    const std::vector<double> rr = sampled_at_beats(y, 400);
    const Analysis standard(rr, {0.04, 0.15, 0.40});
    const Analysis wide(rr, {0.04, 0.15, 0.50});
    const hrv_core_frequency_domain &s = standard.r.frequency_domain, &w = wide.r.frequency_domain;
    EXPECT_EQ(w.total_power, s.total_power);
    // That component alone has a variance of 20²/2 = 200 ms², so a gain of more than 50 ms² shows
    // it moved into HF.
    EXPECT_GT(w.hf_power, s.hf_power + 50);
    EXPECT_NEAR(w.hf_power, s.hf_power + s.vhf_power, 1e-9 * w.hf_power);
    EXPECT_NEAR(w.vhf_power, 0, 1e-12);
    EXPECT_EQ(standard.r.band_slice_count, 4u);
    // With the HF/VHF boundary at 0.5 Hz, the same as the slice ceiling, no VHF slice is produced.
    EXPECT_EQ(wide.r.band_slice_count, 3u); // VHF has no width left under 0.5 Hz
}

} // namespace
