// The recording controls' texts and choices: which form the controls take, the lengths offered in
// the start menu, the labels of those items, the running time and the help of "Start Recording".
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace rythmora {

enum class RecordingControlsForm {
    recording, // a recording runs: time, marker, "Stop and Save"
    record,    // a record is shown: marker placement, "New Acquisition"
    idle,      // the live strap: marker, "Start Recording"
};

RecordingControlsForm recordingControlsForm(bool isRecording, bool hasAnalysisSession);

// Minutes, ascending.
inline constexpr std::array<int, 8> baseDurationChoices{1, 2, 3, 5, 10, 15, 20, 30};

// The base lengths, with the default added in its place when it is not one of them.
QList<int> recordingDurationChoices(int defaultMinutes);

struct DurationMenuItemLabel {
    QString title;
    QString symbol; // "checkmark" on the default length's item, empty otherwise

    bool operator==(const DurationMenuItemLabel &) const = default;
};

DurationMenuItemLabel durationMenuItemLabel(int minutes, int defaultMinutes);

// "mm:ss" of the time left in a timed recording (minutes not wrapped at the hour); for an
// open-ended one the time elapsed, as "h:mm:ss" from the first hour on.
QString recordingTimeText(std::optional<int64_t> remainingSeconds, int64_t elapsedSeconds);

QString startRecordingHelp(bool isStrapConnected, int defaultMinutes);

// The idle form's "Add Marker" needs a strap to mark.
bool isLiveAddMarkerEnabled(bool hasConnectedStrap, bool isRecording);

// The record form's "Add Marker" while placement is armed, and while it is not.
QString markerPlacementHelp(bool isArmed);

} // namespace rythmora
