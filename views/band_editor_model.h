// Decisions of the frequency band editor: the preset shown for the committed cutoffs, the range of
// each cutoff's stepper, what one step does, and the texts of the column.
#pragma once

#include "model/frequency_band_cutoffs.h"

#include <QString>

#include <array>
#include <optional>

namespace rythmora {

inline constexpr double kCutoffStepperStep = 0.01; // Hz

// Closed range of a stepper. Empty when the stored cutoffs break the session's gaps.
struct CutoffStepperRange {
    double lower = 0;
    double upper = 0;

    // Cutoffs are hundredths held in binary: a range whose ends meet up to rounding still holds one value.
    bool isEmpty() const { return !(upper - lower > -1e-9); }
    friend bool operator==(const CutoffStepperRange &, const CutoffStepperRange &) = default;
};

// Rows of the stepper box, top to bottom.
inline constexpr std::array<BandCutoffBoundary, 3> kCutoffStepperRows = kAllBandCutoffBoundaries;

// The preset the cutoffs match; shown by the picker.
inline FrequencyBandPreset bandPresetSelection(const FrequencyBandCutoffs &cutoffs) {
    return cutoffs.preset();
}

double cutoffValue(const FrequencyBandCutoffs &cutoffs, BandCutoffBoundary row);
CutoffStepperRange cutoffStepperRange(BandCutoffBoundary row, const FrequencyBandCutoffs &cutoffs);

enum class StepDirection { decrement, increment };
// The value one step moves to, kept within the range; none when the range is empty, the value is
// not a number, or the value already stands at that end of the range.
std::optional<double> cutoffStepperTarget(double value, const CutoffStepperRange &range,
                                          StepDirection direction);

// Row label: "VLF / LF", "LF / HF", "HF / VHF".
QString cutoffRowLabel(BandCutoffBoundary row);

} // namespace rythmora
