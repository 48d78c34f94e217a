// The 42-point bar at the top of the monitoring screen: the correction level of the displayed
// record's analysis, a badge summing up its artifacts (or, without a record, whether a recording is
// running), and the metric the chronograms draw.
//
// The bar keeps no state: what it shows is read again from the session, the recording flag and
// the preferences whenever one of them changes. It shows the widest of its four rows whose ideal
// width fits, the narrowest when none does. The level is written to the session only when it
// differs from the session's own (a new level re-runs the analysis); the preference's default
// level is shown without a record but never written from here.
#pragma once

#include "views/workspace_filter_bar_model.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QComboBox;

namespace rythmora {

class ClinicalAnalysisSession;
class PreferencesStore;
class SegmentedPicker;
class StatusBadgeView;

class WorkspaceFilterBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int barHeight = 42;
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 8;
    static constexpr int menuPickerWidth = 140;

    using LayoutTier = FilterBarTier;

    // The preferences must outlive the bar.
    explicit WorkspaceFilterBar(PreferencesStore &preferences, QWidget *parent = nullptr);

    // The displayed record's session (none in the live view); it may be destroyed while shown.
    void setAnalysisSession(ClinicalAnalysisSession *session);
    ClinicalAnalysisSession *analysisSession() const;
    void setRecording(bool isRecording);

    LayoutTier layoutTier() const { return tier_; }
    // The row of a tier (all four exist; one is shown).
    QWidget *row(LayoutTier tier) const { return rows_[index(tier)].widget; }
    // The badge the bar shows now, in the shown tier's form.
    StatusBadge currentStatusBadge() const;

    // The level the picker shows: the session's, else the preference's default.
    ArtifactCorrectionLevel filterLevelSelection() const;
    // A pick from the level picker: written to the session only when it differs from its level.
    void setFilterLevelSelection(ArtifactCorrectionLevel level);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    struct Row {
        QWidget *widget = nullptr;
        SegmentedPicker *segmentedLevels = nullptr; // wide and medium
        QComboBox *menuLevels = nullptr;            // compact and minimal
        StatusBadgeView *badge = nullptr;
        SegmentedPicker *metric = nullptr;
    };
    static size_t index(LayoutTier tier) { return static_cast<size_t>(tier); }

    Row makeRow(LayoutTier tier);
    void refresh();
    void refreshLevelPickers();
    void refreshBadges();
    void refreshMetricPickers();
    void chooseTier();

    PreferencesStore &preferences_;
    QPointer<ClinicalAnalysisSession> session_;
    QMetaObject::Connection sessionConnection_;
    bool isRecording_ = false;
    std::array<Row, 4> rows_{};
    LayoutTier tier_ = LayoutTier::wide;
};

} // namespace rythmora
