/*
 * Pure helpers that turn recording state into what the recording controls show: their form, the
 * start menu's lengths and labels, the clock text and two help strings. Nothing is shared between
 * calls; each result depends only on the arguments and the constant base lengths.
 */
#include "app/recording_controls_model.h"

#include "ui/formatting.h"

#include <algorithm>

namespace rythmora {

// Recording takes precedence over a shown session, so when both are true the result is recording.
RecordingControlsForm recordingControlsForm(bool isRecording, bool hasAnalysisSession) {
    if (isRecording) return RecordingControlsForm::recording;
    return hasAnalysisSession ? RecordingControlsForm::record : RecordingControlsForm::idle;
}

// With a default of 7 the list becomes 1, 2, 3, 5, 7, 10, 15, 20, 30. A default of 10 is already
// present, so the list is returned unchanged and is never sorted or duplicated.
QList<int> recordingDurationChoices(int defaultMinutes) {
    QList<int> choices(baseDurationChoices.begin(), baseDurationChoices.end());
    if (!choices.contains(defaultMinutes)) {
        choices.append(defaultMinutes);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

DurationMenuItemLabel durationMenuItemLabel(int minutes, int defaultMinutes) {
    if (minutes == defaultMinutes)
        return {formatKey("%d min (default)", minutes), QStringLiteral("checkmark")};
    return {formatKey("%d min", minutes), QString()};
}

namespace {

// Pads to at least two digits and keeps larger values whole, so 62 stays "62".
QString twoDigits(int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

// A remaining time of 125 gives "02:05" and one of 3725 gives "62:05". An elapsed time of 3725
// gives "1:02:05". Negative values are clamped and show as "00:00".
QString recordingTimeText(std::optional<int64_t> remainingSeconds, int64_t elapsedSeconds) {
    // The coordinator counts from 0 upwards and down to 0; nothing below 0 is ever shown.
    if (remainingSeconds) {
        const int64_t remaining = std::max<int64_t>(0, *remainingSeconds);
        return twoDigits(remaining / 60) + u':' + twoDigits(remaining % 60);
    }
    const int64_t elapsed = std::max<int64_t>(0, elapsedSeconds);
    if (elapsed >= 3600) {
        return QString::number(elapsed / 3600) + u':' + twoDigits((elapsed % 3600) / 60) + u':' +
               twoDigits(elapsed % 60);
    }
    return twoDigits(elapsed / 60) + u':' + twoDigits(elapsed % 60);
}

QString startRecordingHelp(bool isStrapConnected, int defaultMinutes) {
    if (!isStrapConnected) return localizedText("Connect a strap to start recording");
    return formatKey("Start Recording (%d min)", defaultMinutes);
}

// While recording, the button stays enabled even if the strap disconnects.
bool isLiveAddMarkerEnabled(bool hasConnectedStrap, bool isRecording) {
    return hasConnectedStrap || isRecording;
}

QString markerPlacementHelp(bool isArmed) {
    return isArmed ? localizedText("Cancel marker placement")
                   : localizedText("Add a marker: click the chronogram to choose the time");
}

} // namespace rythmora
