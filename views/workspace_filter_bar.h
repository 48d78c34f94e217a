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

#include "model/artifact_correction_level.h"
#include "model/signal_diagnostic_summary.h"
#include "ui/formatting.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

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

    // From the widest to the narrowest.
    enum class LayoutTier { wide, medium, compact, minimal };
    static constexpr std::array<LayoutTier, 4> allTiers{LayoutTier::wide, LayoutTier::medium,
                                                        LayoutTier::compact, LayoutTier::minimal};

    // The mark in front of a badge's text: a small filled circle or a symbol, in one colour.
    struct BadgeMark {
        enum class Kind { dot, symbol };
        Kind kind = Kind::symbol;
        QString symbolName; // empty for a dot
        QColor color;

        friend bool operator==(const BadgeMark &, const BadgeMark &) = default;
    };

    struct StatusBadge {
        QString text;
        QColor color;       // of the text, and the tint of the background
        double opacity = 0; // of the tinted background
        QFont::Weight fontWeight = QFont::Normal;
        BadgeMark leading;

        friend bool operator==(const StatusBadge &, const StatusBadge &) = default;
    };

    // What the badge needs of a session.
    struct ArtifactSummary {
        ArtifactCorrectionLevel filterLevel = ArtifactCorrectionLevel::none;
        int64_t correctedCount = 0;     // the report's artifactCount
        double correctedPercentage = 0; // the report's artifactPercentage, 0…100
        SignalDiagnosticSummary diagnostic;
    };
    static ArtifactSummary artifactSummary(const ClinicalAnalysisSession &session);

    // The badge of a session (none: no record displayed); the short form is the narrow tiers'.
    static StatusBadge statusBadge(const std::optional<ArtifactSummary> &session, bool isRecording,
                                   bool shortForm, const FormatLocale &locale = FormatLocale::current());
    // A percentage held as 0…100 with one fraction digit in the locale's percent style.
    static QString percentText(double percentage, const FormatLocale &locale = FormatLocale::current());
    // The first tier whose ideal width is at most the offered width; minimal when none is.
    static LayoutTier chooseLayoutTier(double offeredWidth, const std::array<double, 4> &idealWidths);
    static bool usesShortBadgeText(LayoutTier tier) { return tier != LayoutTier::wide; }
    static QString tierName(LayoutTier tier);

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
