/*
 * Pure functions behind the band editor column. They read one row's cutoff and give each row's
 * stepper a closed range. They also work out where one 0.01 Hz step lands and name the rows. A
 * range runs between fixed outer ends or the neighbouring cutoffs, kept one minimum band width
 * away from each neighbour.
 */
#include "views/band_editor_model.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {
constexpr double kLowestVlfLf = 0.02;
constexpr double kHighestHfVhf = 0.48;
// Neighbouring cutoffs stay at least this far apart, so each range stops one gap short of the
// cutoffs around it.
constexpr double kGap = FrequencyBandCutoffs::minBandWidth;
// A step that lands within this of an end counts as reaching it (hundredths are inexact in binary).
constexpr double kEndTolerance = 1e-9;
} // namespace

double cutoffValue(const FrequencyBandCutoffs &cutoffs, BandCutoffBoundary row) {
    switch (row) {
    case BandCutoffBoundary::vlfLf:
        return cutoffs.vlfLfCutoff;
    case BandCutoffBoundary::lfHf:
        return cutoffs.lfHfCutoff;
    case BandCutoffBoundary::hfVhf:
        return cutoffs.hfVhfCutoff;
    }
    // An enumerator outside the three rows falls back to the VLF/LF cutoff.
    return cutoffs.vlfLfCutoff;
}

// Example with cutoffs 0.04, 0.15 and 0.40 and a gap of g: the LF/HF row may move over [0.04 + g,
// 0.40 − g]. When stored cutoffs sit closer together than the gap, the lower end passes the upper
// and the range is empty.
CutoffStepperRange cutoffStepperRange(BandCutoffBoundary row, const FrequencyBandCutoffs &cutoffs) {
    switch (row) {
    case BandCutoffBoundary::vlfLf:
        return {kLowestVlfLf, cutoffs.lfHfCutoff - kGap};
    case BandCutoffBoundary::lfHf:
        return {cutoffs.vlfLfCutoff + kGap, cutoffs.hfVhfCutoff - kGap};
    case BandCutoffBoundary::hfVhf:
        return {cutoffs.lfHfCutoff + kGap, kHighestHfVhf};
    }
    return {};
}

std::optional<double> cutoffStepperTarget(double value, const CutoffStepperRange &range,
                                          StepDirection direction) {
    if (range.isEmpty() || std::isnan(value) || std::isnan(range.lower) || std::isnan(range.upper))
        return std::nullopt;
    if (direction == StepDirection::increment) {
        // Example: at 0.05 in [0.02, 0.05] an increment gives none; at 0.04 it gives 0.05. A value
        // below the range steps up and is lifted to the lower end.
        if (value >= range.upper - kEndTolerance) return std::nullopt;
        // The clamp's upper bound is max(lower, upper) because isEmpty still accepts a range whose
        // upper end sits up to 1e-9 below its lower end. Clamp needs its lower bound not above its
        // upper bound.
        return std::clamp(value + kCutoffStepperStep, range.lower, std::max(range.lower, range.upper));
    }
    if (value <= range.lower + kEndTolerance) return std::nullopt;
    return std::clamp(value - kCutoffStepperStep, range.lower, std::max(range.lower, range.upper));
}

QString cutoffRowLabel(BandCutoffBoundary row) {
    switch (row) {
    case BandCutoffBoundary::vlfLf:
        return QStringLiteral("VLF / LF");
    case BandCutoffBoundary::lfHf:
        return QStringLiteral("LF / HF");
    case BandCutoffBoundary::hfVhf:
        return QStringLiteral("HF / VHF");
    }
    return {};
}

} // namespace rythmora
