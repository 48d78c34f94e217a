/*
 * Tests the band-editor logic with no widgets: which preset a set of cutoffs matches, the range
 * each cutoff stepper may move in, the 0.01 step inside that range, and the row labels and values.
 * Each test runs a table of rows through one function and streams the row's cutoffs or name into
 * the failure message. Ranges from cutoffStepperRange are what cutoffStepperTarget steps within,
 * so empty and out-of-range cases are checked on both sides.
 */
#include "views/band_editor_model.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;

namespace {
// Far below the 0.01 step, so it only absorbs binary rounding.
constexpr double kTol = 1e-9;
}

TEST(BandEditorLogicTest, PresetShownForCommittedCutoffs) {
    struct Row {
        FrequencyBandCutoffs cutoffs;
        FrequencyBandPreset shown;
    };
    // The match allows about 1e-4 per cutoff: 0.99e-4 off still counts as standard, 1.01e-4 off
    // does not. A NaN cutoff never matches, so it is shown as custom.
    const Row rows[] = {
        {{0.04, 0.15, 0.40}, FrequencyBandPreset::standard},
        {{0.04 + 0.99e-4, 0.15 - 0.99e-4, 0.40 + 0.5e-4}, FrequencyBandPreset::standard}, // within tolerance
        {{0.04, 0.15 + 1.01e-4, 0.40}, FrequencyBandPreset::custom},                      // just outside
        {{0.04, 0.11, 0.40}, FrequencyBandPreset::resonanceBreathing},
        {{0.04, 0.20, 0.45}, FrequencyBandPreset::pediatric},
        {{0.05, 0.15, 0.40}, FrequencyBandPreset::custom}, // any VLF/LF but 0.04 is custom
        {{0.05, 0.20, 0.45}, FrequencyBandPreset::custom},
        {{0.04, 0.11, 0.45}, FrequencyBandPreset::custom}, // a mix of two presets
        {{std::nan(""), 0.15, 0.40}, FrequencyBandPreset::custom},
    };
    for (const Row &row : rows)
        EXPECT_EQ(bandPresetSelection(row.cutoffs), row.shown)
            << row.cutoffs.vlfLfCutoff << " " << row.cutoffs.lfHfCutoff << " " << row.cutoffs.hfVhfCutoff;
}

TEST(BandEditorLogicTest, StepperRangesFollowTheNeighbours) {
    struct Row {
        FrequencyBandCutoffs cutoffs;
        BandCutoffBoundary row;
        double lower, upper;
    };
    // Ranges are neighbour ± 0.02 with 0.02 and 0.48 at the ends: vlfLf at standard gets 0.02 …
    // 0.15−0.02 = 0.13.
    const Row rows[] = {
        {{0.04, 0.15, 0.40}, BandCutoffBoundary::vlfLf, 0.02, 0.13},
        {{0.04, 0.15, 0.40}, BandCutoffBoundary::lfHf, 0.06, 0.38},
        {{0.04, 0.15, 0.40}, BandCutoffBoundary::hfVhf, 0.17, 0.48},
        // LF/HF stepped up to 0.16 moves both neighbours' ranges.
        {{0.04, 0.16, 0.40}, BandCutoffBoundary::vlfLf, 0.02, 0.14},
        {{0.04, 0.16, 0.40}, BandCutoffBoundary::hfVhf, 0.18, 0.48},
    };
    for (const Row &row : rows) {
        const CutoffStepperRange range = cutoffStepperRange(row.row, row.cutoffs);
        EXPECT_NEAR(range.lower, row.lower, kTol);
        EXPECT_NEAR(range.upper, row.upper, kTol);
        // Every standard-derived range leaves room to move.
        EXPECT_FALSE(range.isEmpty());
    }
}

TEST(BandEditorLogicTest, CutoffsBreakingTheGapsGiveEmptyRanges) {
    // A workspace file may hold cutoffs closer than the session would make them.
    struct Row {
        FrequencyBandCutoffs cutoffs;
        BandCutoffBoundary row;
        bool empty;
    };
    const Row rows[] = {
        {{0.04, 0.47, 0.48}, BandCutoffBoundary::hfVhf, true}, // 0.49 … 0.48
        {{0.04, 0.47, 0.48}, BandCutoffBoundary::lfHf, false}, // 0.06 … 0.46, the value lies outside
        {{0.10, 0.11, 0.12}, BandCutoffBoundary::lfHf, true},  // 0.12 … 0.10
        {{0.01, 0.03, 0.40}, BandCutoffBoundary::vlfLf, true}, // 0.02 … 0.01
        {{0.04, 0.06, 0.08}, BandCutoffBoundary::lfHf, false}, // 0.06 … 0.06: one value, up to rounding
    };
    // A range is empty only when its lower end lies above its upper end; ends that meet still
    // count as one value.
    for (const Row &row : rows)
        EXPECT_EQ(cutoffStepperRange(row.row, row.cutoffs).isEmpty(), row.empty)
            << static_cast<int>(row.row) << " " << row.cutoffs.lfHfCutoff;
}

// A step moves a cutoff by 0.01 in the chosen direction and gives nullopt when no move is
// possible.
TEST(BandEditorLogicTest, StepMovesOneHundredthWithinTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CutoffStepperRange standardLfHf{0.06, 0.38};
    struct Row {
        const char *name;
        double value;
        CutoffStepperRange range;
        StepDirection direction;
        // nullopt means the stepper must not move.
        std::optional<double> target;
    };
    const Row rows[] = {
        {"up", 0.15, standardLfHf, StepDirection::increment, 0.16},
        {"down", 0.15, standardLfHf, StepDirection::decrement, 0.14},
        {"up at the top end does nothing", 0.38, standardLfHf, StepDirection::increment, std::nullopt},
        {"down at the bottom end does nothing", 0.06, standardLfHf, StepDirection::decrement, std::nullopt},
        // 0.15 − 0.02 is 0.12999999999999998 in binary: the top still counts as reached.
        {"top end computed by subtraction",
         0.13,
         {0.02, 0.15 - 0.02},
         StepDirection::increment,
         std::nullopt},
        {"a value above the range comes back into it", 0.47, {0.06, 0.46}, StepDirection::decrement, 0.46},
        {"empty range", 0.11, {0.12, 0.10}, StepDirection::increment, std::nullopt},
        {"not a number", nan, standardLfHf, StepDirection::increment, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<double> target = cutoffStepperTarget(row.value, row.range, row.direction);
        // ASSERT stops the test on a mismatch, so the dereference below only runs when both hold a
        // value.
        ASSERT_EQ(target.has_value(), row.target.has_value()) << row.name;
        if (target) {
            EXPECT_NEAR(*target, *row.target, kTol) << row.name;
        }
    }
}

// Row labels use a spaced slash, and cutoffValue returns exactly the field for its boundary.
TEST(BandEditorLogicTest, RowsAndTheirValues) {
    const FrequencyBandCutoffs cutoffs{0.05, 0.16, 0.41};
    EXPECT_EQ(cutoffRowLabel(BandCutoffBoundary::vlfLf), QStringLiteral("VLF / LF"));
    EXPECT_EQ(cutoffRowLabel(BandCutoffBoundary::lfHf), QStringLiteral("LF / HF"));
    EXPECT_EQ(cutoffRowLabel(BandCutoffBoundary::hfVhf), QStringLiteral("HF / VHF"));
    EXPECT_EQ(cutoffValue(cutoffs, BandCutoffBoundary::vlfLf), 0.05);
    EXPECT_EQ(cutoffValue(cutoffs, BandCutoffBoundary::lfHf), 0.16);
    EXPECT_EQ(cutoffValue(cutoffs, BandCutoffBoundary::hfVhf), 0.41);
}
