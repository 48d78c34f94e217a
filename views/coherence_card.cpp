/*
 * Builds the coherence card's widgets once and fills them from the session's report: a verdict
 * row, a caption, three summary rows, and a footnote holding the stale badge and segment label.
 * The constructor keeps a pointer to every label it later changes. refresh reads the report's
 * coherence result together with the texts decided in coherence_card_model, and it reruns whenever
 * the session announces a report change. While the report has no coherence result, the whole card
 * hides and nothing else is touched.
 */
#include "views/coherence_card.h"

#include "session/clinical_analysis_session.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/coherence_card_model.h"
#include "views/styled_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace rythmora {

CoherenceCard::CoherenceCard(ClinicalAnalysisSession &session, QWidget *parent)
    : FilledBox(parent), session_(session) {
    setObjectName(QStringLiteral("coherenceCard"));
    setShape(Shape::roundedRect, 8);
    setFill(withOpacity(secondaryForeground(), 0.05));
    setPadding(QMargins(8, 8, 8, 8));
    // Wrapped texts need the height of the width they get, not of one long line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *stack = new QVBoxLayout(this);
    // Zero layout margins, because the card's own padding already insets the content.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);

    auto *verdict = new QHBoxLayout;
    verdict->setSpacing(5);
    const QFont verdictFont = systemFont(11, QFont::Bold);
    icon_ = new SymbolLabel(QStringLiteral("info.circle"), verdictFont, secondaryForeground(), this);
    icon_->setObjectName(QStringLiteral("coherenceVerdictIcon"));
    headline_ = makeStyledLabel({}, verdictFont, secondaryForeground(), this);
    headline_->setObjectName(QStringLiteral("coherenceVerdictHeadline"));
    headline_->setWordWrap(true);
    // Both widgets are top-aligned, so the icon stays level with the first line of a wrapped
    // headline. Stretch factor 1 gives the headline all the spare width.
    verdict->addWidget(icon_, 0, Qt::AlignTop);
    verdict->addWidget(headline_, 1, Qt::AlignTop);
    stack->addLayout(verdict);

    caption_ = makeStyledLabel({}, systemFont(10), secondaryForeground(), this);
    caption_->setObjectName(QStringLiteral("coherenceVerdictCaption"));
    caption_->setWordWrap(true);
    stack->addWidget(caption_);

    rows_ = new QWidget(this);
    rows_->setObjectName(QStringLiteral("breathingSummaryRows"));
    auto *rowStack = new QVBoxLayout(rows_);
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(2);
    // Exactly three rows, built empty. refresh fills them in order from breathingSummaryRows.
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        QLabel *label = makeStyledLabel({}, systemFont(9), secondaryForeground(), rows_);
        QLabel *value = makeStyledLabel({}, systemFont(10, QFont::DemiBold, FontDesign::monospaced),
                                        primaryForeground(), rows_);
        value->setObjectName(QStringLiteral("coherenceRowValue%1").arg(i));
        row->addWidget(label, 0, Qt::AlignVCenter);
        // The spacing followed by a stretch keeps the label at the left and the value at the
        // right, with at least 4 px between them.
        row->addSpacing(4);
        row->addStretch(1);
        row->addWidget(value, 0, Qt::AlignVCenter);
        rowStack->addLayout(row);
        rowLabels_ << label;
        rowValues_ << value;
    }
    stack->addWidget(rows_);

    footnote_ = new QWidget(this);
    footnote_->setObjectName(QStringLiteral("coherenceFootnote"));
    auto *foot = new QHBoxLayout(footnote_);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(5);
    auto *badge = new FilledBox(footnote_);
    badge->setShape(FilledBox::Shape::capsule);
    badge->setFill(withOpacity(secondaryForeground(), 0.15));
    badge->setPadding(QMargins(5, 1, 5, 1));
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(makeStyledLabel(localizedText("Stale values"), systemFont(9, QFont::DemiBold),
                                           secondaryForeground(), badge));
    // The badge's text is fixed. refresh only changes whether it is visible.
    staleBadge_ = badge;
    staleBadge_->setObjectName(QStringLiteral("coherenceStaleBadge"));
    segmentLabel_ = makeStyledLabel({}, systemFont(9, QFont::Normal, FontDesign::monospaced),
                                    secondaryForeground(), footnote_);
    segmentLabel_->setObjectName(QStringLiteral("coherenceSegmentLabel"));
    foot->addWidget(staleBadge_);
    foot->addWidget(segmentLabel_);
    foot->addStretch(1);
    stack->addWidget(footnote_);

    // Filled once here, so the card is correct before any change signal arrives. After that, only
    // report changes trigger a refresh; other session properties are ignored.
    refresh();
    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        if (p == ClinicalAnalysisSession::Property::report) refresh();
    });
}

void CoherenceCard::refresh() {
    const ClinicalAnalysisReport &report = session_.report();
    const std::optional<RespirationCoherence> &c = report.respirationCoherence();
    // When there is no coherence result, the card hides and returns early. The labels keep their
    // previous texts until a result arrives again.
    setVisible(c.has_value());
    if (!c) return;

    const RespirationSynthesis verdict = c->synthesis();
    // The headline, icon and border share one accent: indigo for a detected influence, secondary
    // otherwise. The border uses it at 30 % opacity.
    const QColor accent =
        coherenceVerdictIsAccented(verdict) ? systemColor(SystemColor::indigo) : secondaryForeground();
    icon_->setSymbol(coherenceVerdictIcon(verdict), accent);
    headline_->setText(coherenceVerdictHeadline(verdict));
    setLabelColor(headline_, accent);
    caption_->setText(coherenceVerdictCaption(verdict));
    setBorder(withOpacity(accent, 0.3), 1);
    setToolTip(coherenceHelpText(*c, report.bandCutoffs()));

    // Row texts are still written while the rows are hidden, so they are current if the verdict
    // changes.
    rows_->setVisible(coherenceShowsSummaryRows(verdict));
    const QList<CoherenceSummaryRow> rows = breathingSummaryRows(*c, report.respiration());
    // Bounded by both lists, so a model result of a different length never indexes past the three
    // rows built here.
    for (qsizetype i = 0; i < rows.size() && i < rowLabels_.size(); ++i) {
        rowLabels_[i]->setText(rows[i].label);
        rowValues_[i]->setText(rows[i].value);
    }

    // The footnote shows when the values are stale or segments were counted. Its parts have
    // separate visibility, so a stale result with zero segments shows only the badge.
    footnote_->setVisible(coherenceShowsFootnote(*c));
    staleBadge_->setVisible(c->isStale);
    segmentLabel_->setVisible(c->segmentCount > 0);
    segmentLabel_->setText(c->segmentLabel());
}

} // namespace rythmora
