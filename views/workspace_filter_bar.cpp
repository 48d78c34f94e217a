/*
 * Builds one complete row per layout tier at construction and keeps all four. refresh pushes the
 * level, metric and badge into every row, then chooseTier measures each row's size hint and shows
 * only the chosen one. Level picks go to the session through setFilterLevelSelection, and metric
 * picks go to the preferences. The pickers are brought back in line by the session's and the
 * store's changed signals.
 */
#include "views/workspace_filter_bar.h"

#include "model/chart_metric.h"
#include "preferences/preferences_store.h"
#include "session/clinical_analysis_session.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/filled_box.h"
#include "views/segmented_picker.h"
#include "views/status_badge_view.h"
#include "views/styled_labels.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace rythmora {

namespace {

const QString kFilterSymbol = QStringLiteral("slider.horizontal.3");

// A level's position in kSelectableArtifactCorrectionLevels, the order both picker kinds list
// their items in.
int levelIndex(ArtifactCorrectionLevel level) {
    for (size_t i = 0; i < kSelectableArtifactCorrectionLevels.size(); ++i)
        if (kSelectableArtifactCorrectionLevels[i] == level) return static_cast<int>(i);
    return -1; // automatic: offered nowhere, so nothing is chosen
}

// 0 is RR and 1 is heart rate, the order of the metric picker's items; any other metric maps to 0.
int metricIndex(ChartMetric metric) { return metric == ChartMetric::heartRate ? 1 : 0; }

} // namespace

WorkspaceFilterBar::WorkspaceFilterBar(PreferencesStore &preferences, QWidget *parent)
    : QWidget(parent), preferences_(preferences) {
    setObjectName(QStringLiteral("workspaceFilterBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every row exists from the start so that chooseTier can compare their size hints.
    for (LayoutTier tier : kAllFilterBarTiers)
        rows_[index(tier)] = makeRow(tier);

    // A metric change reaches every row, hidden ones too, so a later tier switch shows the right
    // metric.
    connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        if (property == PreferenceProperty::chartMetric) {
            for (Row &row : rows_)
                row.metric->setCurrentIndex(metricIndex(preferences_.chartMetric()));
        }
        // The default level is shown only without a session; with one, the session's level
        // governs.
        if (property == PreferenceProperty::defaultFilterLevel && !session_) {
            const ArtifactCorrectionLevel level = preferences_.defaultFilterLevel();
            for (Row &row : rows_) {
                if (row.segmentedLevels) row.segmentedLevels->setCurrentIndex(levelIndex(level));
                if (row.menuLevels) row.menuLevels->setCurrentIndex(levelIndex(level));
            }
        }
    });
    // Fills the rows and picks the first tier.
    refresh();
}

WorkspaceFilterBar::Row WorkspaceFilterBar::makeRow(LayoutTier tier) {
    Row row;
    // The row is a child of the bar and is placed by chooseTier with setGeometry, not by a layout.
    row.widget = new QWidget(this);
    row.widget->setObjectName(QStringLiteral("filterBarRow.") + filterBarTierName(tier));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    // Filter section: label and level picker.
    auto *section = new QHBoxLayout;
    section->setSpacing(8);
    const QFont labelFont = textFont(TextStyle::subheadline, QFont::Medium);
    auto *symbol = new SymbolLabel(kFilterSymbol, labelFont, primaryForeground(), row.widget);
    symbol->setObjectName(QStringLiteral("filterSymbol"));
    // The minimal tier shows only the symbol; wide uses the long title, medium and compact the
    // short one.
    if (tier == LayoutTier::minimal) {
        section->addWidget(symbol);
    } else {
        auto *label = new QHBoxLayout;
        label->setSpacing(4);
        label->addWidget(symbol);
        QLabel *title = makeStyledLabel(tier == LayoutTier::wide ? localizedText("Artifact correction:")
                                                                 : localizedText("Filter:"),
                                        labelFont, primaryForeground(), row.widget);
        title->setObjectName(QStringLiteral("filterLabel"));
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->addWidget(title);
        section->addLayout(label);
    }
    // Wide and medium get a segmented picker; compact and minimal get a combo box fixed at 140 px.
    if (tier == LayoutTier::wide || tier == LayoutTier::medium) {
        QStringList titles;
        for (ArtifactCorrectionLevel level : kSelectableArtifactCorrectionLevels)
            titles << displayTitle(level);
        row.segmentedLevels = new SegmentedPicker(titles, row.widget);
        row.segmentedLevels->setObjectName(QStringLiteral("levelPicker"));
        // Indices outside the selectable list are ignored.
        connect(row.segmentedLevels, &SegmentedPicker::activated, this, [this](int i) {
            if (i >= 0 && i < static_cast<int>(kSelectableArtifactCorrectionLevels.size()))
                setFilterLevelSelection(kSelectableArtifactCorrectionLevels[static_cast<size_t>(i)]);
        });
        section->addWidget(row.segmentedLevels);
    } else {
        row.menuLevels = new QComboBox(row.widget);
        row.menuLevels->setObjectName(QStringLiteral("levelPicker"));
        row.menuLevels->setFont(textFont(TextStyle::callout));
        row.menuLevels->setFixedWidth(menuPickerWidth);
        for (ArtifactCorrectionLevel level : kSelectableArtifactCorrectionLevels)
            row.menuLevels->addItem(displayTitle(level));
        // `activated` is the user's pick, also of the item already shown; refreshing never writes.
        connect(row.menuLevels, &QComboBox::activated, this, [this](int i) {
            if (i >= 0 && i < static_cast<int>(kSelectableArtifactCorrectionLevels.size()))
                setFilterLevelSelection(kSelectableArtifactCorrectionLevels[static_cast<size_t>(i)]);
            // A pick that changed nothing must not leave the menu showing it.
            refreshLevelPickers();
        });
        section->addWidget(row.menuLevels);
    }
    line->addLayout(section);

    QWidget *divider = makeVerticalDivider(row.widget);
    divider->setFixedHeight(20);
    line->addWidget(divider);

    auto *badge = new StatusBadgeView(row.widget);
    line->addWidget(badge);
    row.badge = badge;

    line->addStretch(1);

    // The items are in metricIndex's order.
    row.metric = new SegmentedPicker({localizedText("RR"), localizedText("FC")}, row.widget);
    row.metric->setObjectName(QStringLiteral("metricPicker"));
    row.metric->setAccessibleName(localizedText("Displayed metric"));
    connect(row.metric, &SegmentedPicker::activated, this, [this](int i) {
        const ChartMetric metric = i == 1 ? ChartMetric::heartRate : ChartMetric::rr;
        // Only a different metric is written, so a repeated pick does not call setChartMetric.
        if (metric != preferences_.chartMetric()) preferences_.setChartMetric(metric);
    });
    line->addWidget(row.metric);

    // Stays hidden until chooseTier picks this tier.
    row.widget->hide();
    return row;
}

void WorkspaceFilterBar::setAnalysisSession(ClinicalAnalysisSession *session) {
    if (session == session_) return;
    // Drops the previous session's changed connection before another is made.
    disconnect(sessionConnection_);
    session_ = session;
    if (session_) {
        sessionConnection_ = connect(session_, &ClinicalAnalysisSession::changed, this,
                                     [this](ClinicalAnalysisSession::Property p) {
                                         using P = ClinicalAnalysisSession::Property;
                                         // Only level and report changes alter what the bar shows.
                                         if (p == P::filterLevel || p == P::report) refresh();
                                     });
        // A session that goes while shown leaves the bar in its no-record form.
        connect(session_, &QObject::destroyed, this, [this] { refresh(); });
    }
    refresh();
}

ClinicalAnalysisSession *WorkspaceFilterBar::analysisSession() const { return session_; }

void WorkspaceFilterBar::setRecording(bool isRecording) {
    // Same value: nothing to redraw.
    if (isRecording == isRecording_) return;
    isRecording_ = isRecording;
    refresh();
}

ArtifactCorrectionLevel WorkspaceFilterBar::filterLevelSelection() const {
    // session_ is a QPointer, so once the session is destroyed this reads the preference's
    // default.
    return session_ ? session_->filterLevel() : preferences_.defaultFilterLevel();
}

void WorkspaceFilterBar::setFilterLevelSelection(ArtifactCorrectionLevel level) {
    if (session_ && level != session_->filterLevel()) session_->setFilterLevel(level);
}

StatusBadge WorkspaceFilterBar::currentStatusBadge() const {
    const std::optional<ArtifactSummary> summary =
        session_ ? std::optional(artifactSummary(*session_)) : std::nullopt;
    return statusBadge(summary, isRecording_, usesShortBadgeText(tier_));
}

void WorkspaceFilterBar::refresh() {
    refreshLevelPickers();
    refreshMetricPickers();
    refreshBadges();
    // The tier is chosen last because new badge texts change the rows' widths.
    chooseTier();
}

void WorkspaceFilterBar::refreshLevelPickers() {
    const int chosen = levelIndex(filterLevelSelection());
    // Without a session there is nowhere to write a level, so every level picker is disabled.
    const bool enabled = session_ != nullptr;
    for (Row &row : rows_) {
        // makeRow gives each row exactly one kind of level picker, so picker is set for every row.
        QWidget *picker = row.segmentedLevels ? static_cast<QWidget *>(row.segmentedLevels) : row.menuLevels;
        picker->setEnabled(enabled);
        if (row.segmentedLevels) row.segmentedLevels->setCurrentIndex(chosen);
        if (row.menuLevels) row.menuLevels->setCurrentIndex(chosen);
    }
}

void WorkspaceFilterBar::refreshMetricPickers() {
    for (Row &row : rows_)
        row.metric->setCurrentIndex(metricIndex(preferences_.chartMetric()));
}

void WorkspaceFilterBar::refreshBadges() {
    const std::optional<ArtifactSummary> summary =
        session_ ? std::optional(artifactSummary(*session_)) : std::nullopt;
    // Both forms are built once; each row gets its own form, so its size hint reflects the text it
    // would really show.
    const StatusBadge longBadge = statusBadge(summary, isRecording_, false);
    const StatusBadge shortBadge = statusBadge(summary, isRecording_, true);
    for (LayoutTier tier : kAllFilterBarTiers)
        rows_[index(tier)].badge->setBadge(usesShortBadgeText(tier) ? shortBadge : longBadge);
}

void WorkspaceFilterBar::chooseTier() {
    // Ideal widths are indexed in tier order, wide first.
    std::array<double, 4> ideal{};
    for (size_t i = 0; i < rows_.size(); ++i)
        ideal[i] = rows_[i].widget->sizeHint().width();
    // The padding is taken off first: a 600 px bar offers 568, so with a 620 px wide row and a 540
    // px medium row, medium is chosen.
    tier_ = chooseFilterBarTier(width() - 2 * horizontalPadding, ideal);
    // The shown row fills the bar minus 16 px at each side and 8 px above and below.
    const QRect content =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    for (LayoutTier tier : kAllFilterBarTiers) {
        QWidget *row = rows_[index(tier)].widget;
        if (tier == tier_) {
            row->setGeometry(content);
            row->show();
        } else {
            row->hide();
        }
    }
}

QSize WorkspaceFilterBar::sizeHint() const {
    // Asks for room for the widest row.
    return {rows_[index(LayoutTier::wide)].widget->sizeHint().width() + 2 * horizontalPadding, barHeight};
}

// The bar takes any width: below the narrowest row that row is shown anyway.
QSize WorkspaceFilterBar::minimumSizeHint() const { return {0, barHeight}; }

void WorkspaceFilterBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // A faint 4 % tint of the secondary foreground.
    painter.fillRect(rect(), withOpacity(secondaryForeground(), 0.04));
}

void WorkspaceFilterBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new width may fit another tier.
    chooseTier();
}

void WorkspaceFilterBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The percent style follows the locale.
    if (event->type() == QEvent::LocaleChange) refresh();
}

} // namespace rythmora
