// The recording controls' plain decisions: the form they take, the running time, the lengths
// offered and their labels, and the help of "Start Recording".
#include "app/recording_controls_model.h"

#include <gtest/gtest.h>

namespace rythmora {
namespace {

TEST(RecordingControlsLogic, RecordingWinsOverADisplayedRecord) {
    EXPECT_EQ(recordingControlsForm(true, true), RecordingControlsForm::recording);
    EXPECT_EQ(recordingControlsForm(true, false), RecordingControlsForm::recording);
    EXPECT_EQ(recordingControlsForm(false, true), RecordingControlsForm::record);
    EXPECT_EQ(recordingControlsForm(false, false), RecordingControlsForm::idle);
}

TEST(RecordingControlsLogic, TimeTexts) {
    struct Row {
        std::optional<int64_t> remaining;
        int64_t elapsed;
        const char *expected;
    };
    const Row rows[] = {
        // A timed recording counts down in minutes and seconds, past the hour without wrapping.
        {3600, 0, "60:00"},
        {59, 3541, "00:59"},
        {0, 3600, "00:00"},
        {125, 0, "02:05"},
        {6000, 0, "100:00"},
        // An open-ended one counts up, with hours from the first hour on.
        {std::nullopt, 0, "00:00"},
        {std::nullopt, 59, "00:59"},
        {std::nullopt, 3599, "59:59"},
        {std::nullopt, 3600, "1:00:00"},
        {std::nullopt, 3661, "1:01:01"},
        {std::nullopt, 36000, "10:00:00"},
        // The remaining time is what counts while there is one, whatever has elapsed.
        {90, 7200, "01:30"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(recordingTimeText(row.remaining, row.elapsed), QString::fromLatin1(row.expected))
            << row.remaining.value_or(-1) << " " << row.elapsed;
    }
}

TEST(RecordingControlsLogic, DurationChoicesTakeInAnUnlistedDefault) {
    const QList<int> base{1, 2, 3, 5, 10, 15, 20, 30};
    struct Row {
        int defaultMinutes;
        QList<int> expected;
    };
    const Row rows[] = {
        {10, base},
        {1, base},
        {30, base},
        {4, {1, 2, 3, 4, 5, 10, 15, 20, 30}},
        {7, {1, 2, 3, 5, 7, 10, 15, 20, 30}},
        {25, {1, 2, 3, 5, 10, 15, 20, 25, 30}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(recordingDurationChoices(row.defaultMinutes), row.expected) << row.defaultMinutes;
}

TEST(RecordingControlsLogic, OnlyTheDefaultItemCarriesTheCheckmarkAndItsWording) {
    EXPECT_EQ(durationMenuItemLabel(4, 4), (DurationMenuItemLabel{"4 min (default)", "checkmark"}));
    EXPECT_EQ(durationMenuItemLabel(5, 4), (DurationMenuItemLabel{"5 min", ""}));
    EXPECT_EQ(durationMenuItemLabel(30, 30), (DurationMenuItemLabel{"30 min (default)", "checkmark"}));
    int defaults = 0;
    for (int minutes : recordingDurationChoices(4))
        defaults += durationMenuItemLabel(minutes, 4).symbol == QStringLiteral("checkmark");
    EXPECT_EQ(defaults, 1);
}

TEST(RecordingControlsLogic, StartNeedsAStrapAndSaysWhy) {
    EXPECT_EQ(startRecordingHelp(false, 5), QStringLiteral("Connect a strap to start recording"));
    EXPECT_EQ(startRecordingHelp(false, 10), QStringLiteral("Connect a strap to start recording"));
    EXPECT_EQ(startRecordingHelp(true, 5), QStringLiteral("Start Recording (5 min)"));
    EXPECT_EQ(startRecordingHelp(true, 12), QStringLiteral("Start Recording (12 min)"));

    // The live "Add Marker": without a strap only a running recording still takes markers.
    EXPECT_FALSE(isLiveAddMarkerEnabled(false, false));
    EXPECT_TRUE(isLiveAddMarkerEnabled(false, true));
    EXPECT_TRUE(isLiveAddMarkerEnabled(true, false));
}

TEST(RecordingControlsLogic, MarkerPlacementHelpFollowsTheArming) {
    EXPECT_EQ(markerPlacementHelp(true), QStringLiteral("Cancel marker placement"));
    EXPECT_EQ(markerPlacementHelp(false),
              QStringLiteral("Add a marker: click the chronogram to choose the time"));
}

} // namespace
} // namespace rythmora
