/*
 * Builds the norms tab: one normative card per metric with a three-zone gauge, a custom-thresholds
 * badge, and a profile column with age and sex pickers and confounding-factor check boxes. build
 * makes these lasting parts once. arrange places them either stacked in one scroll view or side by
 * side with only the cards scrolling, and refresh fills them from the session. Later, a report
 * change refreshes only the cards, and a profile or confounding-factor change only the column.
 * User actions copy the session's value, change one field and set it back. Programmatic updates
 * use setters that do not emit the user signals, so no loop arises.
 */
#include "views/clinical_norms_tab_view.h"

#include "session/clinical_analysis_session.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/hover_badge.h"
#include "views/normative_gauge_model.h"
#include "views/norms_tab_model.h"
#include "views/styled_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace rythmora {

namespace {

// Scrolls vertically only, so it asks its host for the width its content needs: narrower, the
// content would be cut off at the right.
class VerticalScrollArea final : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override {
        // Example: content needing 300 points, a frame width of 1 and a 12-point scroll bar ask
        // for 314. The larger of this and the base hint wins.
        QSize hint = QScrollArea::minimumSizeHint();
        if (const QWidget *content = widget()) {
            int width = content->minimumSizeHint().width() + 2 * frameWidth();
            // A scroll bar that may appear is counted even while hidden, so its showing up never
            // squeezes the content.
            if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                width += verticalScrollBar()->sizeHint().width();
            hint.setWidth(std::max(hint.width(), width));
        }
        return hint;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The content's needs changed (new texts): the host lays this out again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        // QScrollArea installs itself as its widget's event filter in setWidget, which is how the
        // content's layout requests arrive here. Passing the event on keeps the base class's
        // handling.
        return QScrollArea::eventFilter(watched, event);
    }
};

// A vertical scroll view whose content keeps the view's width.
QScrollArea *makeVerticalScroll(QWidget *content, bool showIndicators, QWidget *parent) {
    auto *scroll = new VerticalScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the viewport's width. With the horizontal bar off, the content's
    // width need reaches the host only through minimumSizeHint above.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(showIndicators ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content paints a background, so the tab's background shows
    // through behind the boxes.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// A faintly tinted rounded box with 10-point padding, used for the profile group and the
// confounding-factor group.
FilledBox *makeBox(QWidget *parent) {
    auto *box = new FilledBox(parent);
    box->setFill(withOpacity(secondaryForeground(), 0.05));
    box->setShape(FilledBox::Shape::roundedRect, 8);
    box->setPadding(QMargins(10, 10, 10, 10));
    return box;
}

// Ties a check box title to one boolean member of ConfoundingFactors through a member pointer, and
// names the box. The title is only marked for translation here and is translated when the box is
// made.
struct ConfounderRow {
    const char *title;
    bool ConfoundingFactors::*flag;
    const char *objectName;
};
// Order matters: confounders_[i] is paired with kConfounders[i] by index, both when the boxes are
// made and in refreshProfile. So confounders_ must not outnumber these five rows.
constexpr ConfounderRow kConfounders[] = {
    {QT_TRANSLATE_NOOP("Rythmora", "Prior rest (≥ 5 min)"), &ConfoundingFactors::priorRest,
     "confounder.priorRest"},
    {QT_TRANSLATE_NOOP("Rythmora", "Caffeine / meal (< 2 h)"), &ConfoundingFactors::caffeineOrMeal,
     "confounder.caffeineOrMeal"},
    {QT_TRANSLATE_NOOP("Rythmora", "Alcohol (< 24 h)"), &ConfoundingFactors::alcohol, "confounder.alcohol"},
    {QT_TRANSLATE_NOOP("Rythmora", "Smoking (habitual)"), &ConfoundingFactors::smoking, "confounder.smoking"},
    {QT_TRANSLATE_NOOP("Rythmora", "Recent training (< 24 h)"), &ConfoundingFactors::recentTraining,
     "confounder.recentTraining"},
};

} // namespace

// ---- Gauge -----------------------------------------------------------------------------------

NormativeGaugeView::NormativeGaugeView(QWidget *parent) : QWidget(parent) {
    // Exactly one marker diameter high. The minimum width keeps at least trackOverhang of room.
    setFixedHeight(static_cast<int>(kNormativeGaugeMarkerDiameter));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(static_cast<int>(trackOverhang));
}

void NormativeGaugeView::setValue(double position, const QColor &markerColour, bool isAvailable) {
    position_ = position;
    markerColour_ = markerColour;
    isAvailable_ = isAvailable;
    update();
}

void NormativeGaugeView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawingOpacity());
    const double w = gaugeWidth();

    // The track: three zones clipped to one rounded bar.
    const std::array<QRectF, 3> zones = normativeGaugeTrackRects(w);
    QPainterPath clip;
    // One rounded rectangle spans from the first zone's top left to the last zone's bottom right.
    // Only the outer ends of the bar are rounded, and the borders between zones stay square.
    clip.addRoundedRect(QRectF(zones[0].topLeft(), zones[2].bottomRight()), 6, 6);
    // save and restore keep this clip from cutting the marker drawn afterwards.
    painter.save();
    painter.setClipPath(clip);
    const QColor fills[3] = {withOpacity(ClinicalTheme::Normative::belowNormal(), 0.2),
                             withOpacity(ClinicalTheme::Normative::normal(), 0.25),
                             withOpacity(ClinicalTheme::Normative::aboveNormal(), 0.2)};
    for (size_t i = 0; i < zones.size(); ++i)
        painter.fillRect(zones[i], fills[i]);
    painter.restore();

    // The marker, its shadow one point below and softened over two points.
    const double offset = normativeGaugeMarkerOffset(position_, w);
    const QRectF circle(offset, 0, kNormativeGaugeMarkerDiameter, kNormativeGaugeMarkerDiameter);
    painter.setPen(Qt::NoPen);
    // Three overlapping ellipses, each black at alpha 10 (255 × 0.12 / 3 truncated), grow by 2, 1
    // and 0 points around the lowered circle. Where all three overlap the shadow is darkest,
    // fading to a single layer at the outer ring.
    for (int ring = 2; ring >= 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.12 / 3)));
        painter.drawEllipse(
            circle.translated(0, 1).adjusted(-ring, -ring, ring, ring).adjusted(1, 1, -1, -1));
    }
    painter.setBrush(markerColour_);
    painter.setPen(QPen(Qt::white, 2));
    // Inset by one point so the 2-point white outline, which is centred on the edge, stays within
    // the marker's diameter.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
}

// ---- Card ------------------------------------------------------------------------------------

NormativeCard::NormativeCard(const QString &key, QWidget *parent) : FilledBox(parent) {
    // The key makes each card's object name distinct.
    setObjectName(QStringLiteral("normativeCard.") + key);
    setShape(Shape::roundedRect, 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_);

    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(8);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    name_ =
        makeStyledLabel({}, textFont(TextStyle::subheadline, QFont::DemiBold), primaryForeground(), content_);
    name_->setObjectName(QStringLiteral("metricName"));
    const QString uncalibrated = localizedText("Uncalibrated");
    uncalibrated_ = new HoverBadge(QStringLiteral("exclamationmark.triangle.fill"), secondaryForeground(),
                                   uncalibrated, content_);
    uncalibrated_->setObjectName(QStringLiteral("uncalibratedBadge"));
    measured_ = makeStyledLabel({}, textFont(TextStyle::callout, QFont::Bold), primaryForeground(), content_);
    measured_->setObjectName(QStringLiteral("measuredText"));
    headerRow->addWidget(name_, 0, Qt::AlignVCenter);
    headerRow->addWidget(uncalibrated_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    headerRow->addWidget(measured_, 0, Qt::AlignVCenter);
    contentLayout_->addLayout(headerRow);

    gauge_ = new NormativeGaugeView(content_);
    gauge_->setObjectName(QStringLiteral("gauge"));
    contentLayout_->addWidget(gauge_);

    captions_ = new QWidget(content_);
    captions_->setObjectName(QStringLiteral("rangeCaptions"));
    auto *captionRow = new QHBoxLayout(captions_);
    captionRow->setContentsMargins(0, 0, 0, 0);
    const QFont caption = textFont(TextStyle::caption);
    captionLabels_[0] = makeStyledLabel({}, caption, secondaryForeground(), captions_);
    captionLabels_[1] = makeStyledLabel({}, textFont(TextStyle::caption, QFont::Medium),
                                        ClinicalTheme::Normative::normal(), captions_);
    captionLabels_[2] = makeStyledLabel({}, caption, secondaryForeground(), captions_);
    captionLabels_[0]->setObjectName(QStringLiteral("belowCaption"));
    captionLabels_[1]->setObjectName(QStringLiteral("normCaption"));
    captionLabels_[2]->setObjectName(QStringLiteral("aboveCaption"));
    captionRow->addWidget(captionLabels_[0]);
    captionRow->addStretch(1);
    captionRow->addWidget(captionLabels_[1]);
    captionRow->addStretch(1);
    captionRow->addWidget(captionLabels_[2]);
    contentLayout_->addWidget(captions_);

    // Every card starts as a placeholder until the tab gives it an evaluation.
    setEvaluation(nullptr);
}

void NormativeCard::setEvaluation(const MetricNormativeEvaluation *evaluation) {
    // Null means no evaluation for this card. The content is hidden, but the widget keeps its slot
    // in the card stack.
    isPlaceholder_ = evaluation == nullptr;
    content_->setVisible(!isPlaceholder_);
    if (isPlaceholder_) {
        // The card's place stays, empty and transparent.
        setFill(Qt::transparent);
        setPadding(QMargins());
        return;
    }
    const bool available = evaluation->isAvailable;
    setPadding(QMargins(12, 12, 12, 12));
    // An unavailable metric gets a fainter fill, shows the uncalibrated badge and hides the range
    // captions. Its gauge is still given a position and colour, and is told it is unavailable.
    setFill(withOpacity(secondaryForeground(), available ? 0.06 : 0.03));
    name_->setText(evaluation->metricName);
    measured_->setText(normativeMeasuredText(*evaluation));
    uncalibrated_->setVisible(!available);
    // The badge's tool tip gives the evaluation's own reason when there is one.
    uncalibrated_->setToolTip(evaluation->unavailabilityReason.value_or(localizedText("Uncalibrated")));
    gauge_->setValue(evaluation->normalizedGaugePosition, normativeMarkerColour(*evaluation), available);
    captions_->setVisible(available);
    const std::array<QString, 3> texts = normativeRangeCaptionTexts(*evaluation);
    for (size_t i = 0; i < texts.size(); ++i)
        captionLabels_[i]->setText(texts[i]);
}

// ---- Tab -------------------------------------------------------------------------------------

ClinicalNormsTabView::ClinicalNormsTabView(ClinicalAnalysisSession &session, QWidget *parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("clinicalNormsTab"));
    // The order is needed: arrange places the widgets that build makes, and refresh writes into
    // the pickers, boxes and cards.
    build();
    arrange();
    refresh();
    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        using P = ClinicalAnalysisSession::Property;
        if (p == P::report) refreshCards();
        if (p == P::profile || p == P::confoundingFactors) refreshProfile();
    });
}

void ClinicalNormsTabView::setHorizontalSizeClass(std::optional<SizeClass> sizeClass) {
    // arrange rebuilds only when isCompactLayout's answer differs from the last arrangement, so
    // most size class changes cost nothing.
    sizeClass_ = sizeClass;
    arrange();
}

void ClinicalNormsTabView::build() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("normsHeader"));
    auto *headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto *titleStack = new QVBoxLayout;
    titleStack->setSpacing(2);
    titleStack->addWidget(makeStyledLabel(localizedText("Demographic Normative Evaluation"),
                                          textFont(TextStyle::subheadline, QFont::DemiBold),
                                          primaryForeground(), header_));
    headerRow->addLayout(titleStack);
    customThresholds_ =
        new HoverBadge(QStringLiteral("slider.horizontal.3"), systemColor(SystemColor::orange),
                       localizedText("Custom Thresholds"), header_);
    customThresholds_->setObjectName(QStringLiteral("customThresholdsBadge"));
    headerRow->addWidget(customThresholds_);
    headerRow->addStretch(1);

    cardStack_ = new QWidget(this);
    cardStack_->setObjectName(QStringLiteral("normativeCards"));
    auto *cards = new QVBoxLayout(cardStack_);
    cards->setContentsMargins(0, 2, 0, 2);
    cards->setSpacing(10);
    for (size_t i = 0; i < cards_.size(); ++i) {
        cards_[i] = new NormativeCard(normativeCardKeys()[i], cardStack_);
        cards->addWidget(cards_[i]);
    }

    profileColumn_ = makeProfileColumn();
}

QWidget *ClinicalNormsTabView::makeProfileColumn() {
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("profileColumn"));
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const QFont sectionTitle = textFont(TextStyle::subheadline, QFont::DemiBold);
    const QFont caption = textFont(TextStyle::caption);

    stack->addWidget(
        makeStyledLabel(localizedText("Demographic profile:"), sectionTitle, primaryForeground(), column));
    stack->addWidget(makeDivider(column));

    FilledBox *profileBox = makeBox(column);
    auto *rows = new QVBoxLayout(profileBox);
    rows->setContentsMargins(0, 0, 0, 0); // the box has its padding
    rows->setSpacing(8);
    auto addPickerRow = [&](const char *title, QComboBox *picker) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(makeStyledLabel(localizedText(title), caption, primaryForeground(), profileBox));
        row->addStretch(1);
        row->addWidget(picker);
        rows->addLayout(row);
    };
    agePicker_ = new QComboBox(profileBox);
    agePicker_->setObjectName(QStringLiteral("agePicker"));
    // Items are added in kAllAgeBrackets order, so a picker index is an index into that array; the
    // same holds for the sex picker.
    for (AgeBracket bracket : kAllAgeBrackets)
        agePicker_->addItem(description(bracket));
    sexPicker_ = new QComboBox(profileBox);
    sexPicker_->setObjectName(QStringLiteral("sexPicker"));
    for (BiologicalSex sex : kAllBiologicalSexes)
        sexPicker_->addItem(displayTitle(sex));
    addPickerRow(QT_TRANSLATE_NOOP("Rythmora", "Age:"), agePicker_);
    addPickerRow(QT_TRANSLATE_NOOP("Rythmora", "Sex:"), sexPicker_);
    stack->addWidget(profileBox);

    // `activated` also comes for the item already chosen: choosing the same bracket resets the age.
    connect(agePicker_, &QComboBox::activated, this, [this](int index) {
        // Guards the array index before it is used.
        if (index < 0 || index >= static_cast<int>(kAllAgeBrackets.size())) return;
        // Starts from the session's current profile so the other field keeps its value.
        DemographicProfile profile = session_.profile();
        profile.setAgeBracket(kAllAgeBrackets[static_cast<size_t>(index)]);
        session_.setProfile(profile);
    });
    connect(sexPicker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(kAllBiologicalSexes.size())) return;
        DemographicProfile profile = session_.profile();
        profile.setSex(kAllBiologicalSexes[static_cast<size_t>(index)]);
        session_.setProfile(profile);
    });

    auto *group = new QVBoxLayout;
    group->setSpacing(8);
    group->addWidget(makeStyledLabel(localizedText("Confounding factors (Laborde 2017):"), sectionTitle,
                                     primaryForeground(), column));
    group->addWidget(makeDivider(column));
    FilledBox *factorBox = makeBox(column);
    auto *factors = new QVBoxLayout(factorBox);
    factors->setContentsMargins(0, 0, 0, 0);
    factors->setSpacing(8);
    for (size_t i = 0; i < confounders_.size(); ++i) {
        const ConfounderRow &row = kConfounders[i];
        auto *box = new QCheckBox(localizedText(row.title), factorBox);
        box->setObjectName(QString::fromLatin1(row.objectName));
        box->setFont(caption);
        factors->addWidget(box);
        confounders_[i] = box;
        // `clicked` is the user's alone, so refreshing from the session never writes back.
        connect(box, &QCheckBox::clicked, this, [this, flag = row.flag](bool checked) {
            // Reads the current factors first, so only the clicked member changes and the other
            // flags are kept.
            ConfoundingFactors value = session_.confoundingFactors();
            value.*flag = checked;
            session_.setConfoundingFactors(value);
        });
    }
    group->addWidget(factorBox);
    stack->addLayout(group);

    profileTrailingSpace_ = new QWidget(column);
    profileTrailingSpace_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(profileTrailingSpace_);
    return column;
}

void ClinicalNormsTabView::arrange() {
    const bool compact = isCompactLayout();
    // Returns early when the compact or regular choice is unchanged, so nothing is rebuilt or
    // moved.
    if (arrangedCompact_ == compact) return;
    arrangedCompact_ = compact;

    // The lasting parts move into the new arrangement before the old one goes.
    QWidget *previous = arrangement_;
    // Reparented to the tab so deleting the old arrangement at the end does not delete them with
    // it.
    for (QWidget *part : {header_, cardStack_, profileColumn_})
        part->setParent(this);

    // Created without a parent. Whichever arrangement it is added to below takes ownership of it,
    // and it goes when that arrangement is deleted.
    auto *evaluationColumn = new QWidget;
    evaluationColumn->setObjectName(QStringLiteral("evaluationColumn"));
    auto *evaluation = new QVBoxLayout(evaluationColumn);
    evaluation->setContentsMargins(0, 0, 0, 0);
    evaluation->setSpacing(6);
    evaluation->addWidget(header_);

    QWidget *arrangement = nullptr;
    if (compact) {
        evaluation->addWidget(cardStack_);
        auto *content = new QWidget;
        auto *stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        stack->addWidget(evaluationColumn);
        stack->addWidget(profileColumn_);
        stack->addStretch(1);
        // Undoes the fixed 250-point width of the regular arrangement, so the column spans the
        // scroll view's width.
        profileColumn_->setMinimumWidth(0);
        profileColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        // In the compact stack the trailing stretch takes the spare height, so the column's own
        // trailing space is hidden. In the regular row it is shown and keeps the column's groups
        // at the top.
        profileTrailingSpace_->hide();
        arrangement = makeVerticalScroll(content, /*showIndicators=*/true, this);
        arrangement->setObjectName(QStringLiteral("normsCompactScroll"));
    } else {
        auto *cardContent = new QWidget;
        auto *cardHolder = new QVBoxLayout(cardContent);
        cardHolder->setContentsMargins(0, 0, 0, 0);
        cardHolder->addWidget(cardStack_);
        cardHolder->addStretch(1);
        // In the regular arrangement only the cards scroll, with no visible scroll bar, while the
        // profile column stays fixed beside them.
        QScrollArea *cardScroll = makeVerticalScroll(cardContent, /*showIndicators=*/false, evaluationColumn);
        cardScroll->setObjectName(QStringLiteral("normsCardScroll"));
        evaluation->addWidget(cardScroll, 1);
        arrangement = new QWidget(this);
        auto *row = new QHBoxLayout(arrangement);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(evaluationColumn, 1);
        profileColumn_->setFixedWidth(250);
        profileTrailingSpace_->show();
        row->addWidget(profileColumn_);
        arrangement->setObjectName(QStringLiteral("normsRegularRow"));
    }
    // Once the previous arrangement is deleted, this is the only widget in the tab's layout.
    layout()->addWidget(arrangement);
    arrangement_ = arrangement;
    // A change of parent hides a widget; the lasting parts show again in their new places.
    for (QWidget *part : {header_, cardStack_, profileColumn_})
        part->show();
    arrangement->show();
    // The old arrangement goes last, after its lasting parts have been moved out and the new one
    // is shown.
    delete previous;
}

void ClinicalNormsTabView::refresh() {
    // Both parts together, used at construction. Later session signals refresh only the part they
    // concern.
    refreshCards();
    refreshProfile();
}

void ClinicalNormsTabView::refreshCards() {
    const QList<MetricNormativeEvaluation> &evaluations = session_.report().demographicEvaluations();
    for (size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->setEvaluation(normativeEvaluation(evaluations, normativeCardKeys()[i]));
    // The overrides are not announced on their own: a change of them always re-runs the analysis.
    customThresholds_->setVisible(session_.normativeOverrides().has_value());
}

void ClinicalNormsTabView::refreshProfile() {
    const DemographicProfile &profile = session_.profile();
    // setCurrentIndex does not emit activated, so syncing the pickers never writes back to the
    // session.
    for (size_t i = 0; i < kAllAgeBrackets.size(); ++i)
        if (kAllAgeBrackets[i] == profile.ageBracket()) agePicker_->setCurrentIndex(static_cast<int>(i));
    for (size_t i = 0; i < kAllBiologicalSexes.size(); ++i)
        if (kAllBiologicalSexes[i] == profile.sex()) sexPicker_->setCurrentIndex(static_cast<int>(i));
    const ConfoundingFactors &factors = session_.confoundingFactors();
    for (size_t i = 0; i < confounders_.size(); ++i)
        confounders_[i]->setChecked(factors.*kConfounders[i].flag);
}

} // namespace rythmora
