// The recording controls of the toolbar, in one of three forms taken from the view model at each
// redraw: while recording the running time, "Add Marker" and "Stop and Save"; while a record is
// shown "Add Marker" (arming marker placement on the chronogram) and "New Acquisition"; otherwise
// "Add Marker" on the live view and the "Start Recording" menu button, whose menu starts an
// open-ended recording or one of a chosen length and sets the default length.
//
// Holds no state: every control calls the view model, its recording coordinator or the
// preferences. Reads the view model as soon as it announces a change shown here.
#pragma once

#include "app/recording_controls_model.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace rythmora {

class FilledBox;
class HeartRateViewModel;
class SymbolLabel;

class RecordingToolbarAction : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "recordingControls";
    static constexpr const char *kTimeIndicatorName = "recordingTimeIndicator";
    static constexpr const char *kTimeTextName = "recordingTimeText";
    static constexpr const char *kInfinityName = "recordingInfinity";
    static constexpr const char *kAddMarkerName = "addMarkerButton";
    static constexpr const char *kStopName = "stopAndSaveButton";
    static constexpr const char *kNewAcquisitionName = "newAcquisitionButton";
    static constexpr const char *kStartName = "startRecordingButton";
    static constexpr const char *kStartMenuName = "startRecordingMenu";
    static constexpr const char *kNoEndName = "noEndDurationAction";
    static constexpr const char *kDefaultMenuName = "setDefaultDurationMenu";
    // Followed by the minutes: "startWithDuration10", "setDefaultDuration10".
    static constexpr const char *kStartWithDurationPrefix = "startWithDuration";
    static constexpr const char *kSetDefaultDurationPrefix = "setDefaultDuration";

    explicit RecordingToolbarAction(HeartRateViewModel &viewModel, QWidget *parent = nullptr);

    RecordingControlsForm form() const { return form_; }

    // The default length, in the view model and in the preferences; nothing starts.
    void setDefaultRecordingDuration(int minutes);
    // The chosen length becomes the default, and a recording of that length starts.
    void startRecordingWithDuration(int minutes);

    // Reads the view model now, as every announced change it shows does.
    void refresh();

  private:
    void addMarker();
    void rebuildStartMenu(int defaultMinutes);

    HeartRateViewModel &viewModel_;
    RecordingControlsForm form_ = RecordingControlsForm::idle;
    FilledBox *timeIndicator_ = nullptr;
    SymbolLabel *infinity_ = nullptr;
    QLabel *timeText_ = nullptr;
    QToolButton *addMarker_ = nullptr;
    QToolButton *stop_ = nullptr;
    QToolButton *newAcquisition_ = nullptr;
    QToolButton *start_ = nullptr;
    QMenu *startMenu_ = nullptr;
    std::optional<int> menuDefaultMinutes_;
};

} // namespace rythmora
