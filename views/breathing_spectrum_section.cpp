/*
 * Shows one of two rows: the titled chart with a segment capsule, or a tinted line saying why
 * there is no spectrum. The constructor builds both rows and calls refresh, which chooses between
 * them from the session's report. refresh runs again on each report change. The chart view keeps
 * its own report and rebuilds its marks from it on every paint, so a new report only needs
 * setReport. setChartIdealHeight passes a height on to the chart's size hint.
 */
#include "views/breathing_spectrum_section.h"

#include "session/clinical_analysis_session.h"
#include "ui/elided_label.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/breathing_spectrum_chart.h"
#include "views/breathing_spectrum_model.h"
#include "views/styled_labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace rythmora {

BreathingSpectrumChartView::BreathingSpectrumChartView(QWidget *parent) : QWidget(parent) {
    // As high as its ideal height: the power spectrum above it is the one that grows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void BreathingSpectrumChartView::setIdealHeight(int height) {
    // Equal heights return early, so repeated calls do not make the layout recompute.
    if (height == idealHeight_) return;
    idealHeight_ = height;
    updateGeometry();
}

void BreathingSpectrumSection::setChartIdealHeight(int height) { chart_->setIdealHeight(height); }

void BreathingSpectrumChartView::setReport(const ClinicalAnalysisReport &report) {
    // The report is held in a member copy, so each later paint draws from it and not from the
    // session.
    report_ = report;
    update();
}

void BreathingSpectrumChartView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The marks are rebuilt from the current widget rectangle on each paint, so a resize needs no
    // extra step.
    plot::paintMarks(painter, breathingSpectrumChart(QRectF(rect()), report_).marks, viewSymbolPainter());
}

BreathingSpectrumSection::BreathingSpectrumSection(ClinicalAnalysisSession &session, bool isCompactLayout,
                                                   QWidget *parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("breathingSpectrumSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    spectrum_ = new QWidget(this);
    auto *stack = new QVBoxLayout(spectrum_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(makeStyledLabel(localizedText("Breathing Spectrum"),
                                      textFont(TextStyle::subheadline, QFont::DemiBold), primaryForeground(),
                                      spectrum_));
    header->addStretch(1);
    // While the chart is shown, the header capsule carries the segment label. The unavailable row
    // has its own segment label for the other case.
    segmentCapsule_ = new FilledBox(spectrum_);
    segmentCapsule_->setObjectName(QStringLiteral("breathingSegmentCapsule"));
    segmentCapsule_->setShape(FilledBox::Shape::capsule);
    segmentCapsule_->setFill(withOpacity(secondaryForeground(), 0.12));
    segmentCapsule_->setPadding(QMargins(8, 3, 8, 3));
    auto *capsuleLayout = new QHBoxLayout(segmentCapsule_);
    capsuleLayout->setContentsMargins(0, 0, 0, 0);
    segmentCapsuleText_ = makeStyledLabel({}, systemFont(9, QFont::Normal, FontDesign::monospaced),
                                          secondaryForeground(), segmentCapsule_);
    capsuleLayout->addWidget(segmentCapsuleText_);
    header->addWidget(segmentCapsule_);
    stack->addLayout(header);
    chart_ = new BreathingSpectrumChartView(spectrum_);
    chart_->setObjectName(QStringLiteral("breathingSpectrumChart"));
    // Only the compact layout puts a floor under the chart height.
    if (isCompactLayout) chart_->setMinimumHeight(compactChartMinimumHeight);
    // Stretch 1 gives the chart all spare height inside the spectrum widget.
    stack->addWidget(chart_, 1);
    layout->addWidget(spectrum_);

    unavailableRow_ = new FilledBox(this);
    unavailableRow_->setObjectName(QStringLiteral("breathingUnavailableRow"));
    unavailableRow_->setFill(withOpacity(secondaryForeground(), 0.05));
    unavailableRow_->setShape(FilledBox::Shape::roundedRect, 6);
    // Fixed vertically: the row stays one line high however much room there is.
    unavailableRow_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(unavailableRow_);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(QStringLiteral("info.circle"), systemFont(10), secondaryForeground(),
                                   unavailableRow_));
    unavailableText_ = new ElidedLabel(unavailableRow_);
    unavailableText_->setObjectName(QStringLiteral("breathingUnavailableText"));
    unavailableText_->setFont(systemFont(10));
    unavailableText_->setColor(secondaryForeground());
    // The text takes the spare width and is elided to fit it. refresh also sets the full text as
    // the row's tool tip, so nothing is lost.
    row->addWidget(unavailableText_, 1);
    row->addStretch(0);
    unavailableSegment_ = makeStyledLabel({}, systemFont(9, QFont::Normal, FontDesign::monospaced),
                                          secondaryForeground(), unavailableRow_);
    unavailableSegment_->setObjectName(QStringLiteral("breathingUnavailableSegment"));
    row->addWidget(unavailableSegment_);
    layout->addWidget(unavailableRow_);

    // Filled once before connecting, so the section is right from the start. After that, only
    // report changes refresh it.
    refresh();
    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        if (p == ClinicalAnalysisSession::Property::report) refresh();
    });
}

void BreathingSpectrumSection::refresh() {
    const ClinicalAnalysisReport &report = session_.report();
    const std::optional<RespirationCoherence> &coherence = report.respirationCoherence();
    const bool hasSpectrum = hasBreathingSpectrum(report);
    // The segment label appears only when the coherence result counts at least one segment.
    const bool showsSegments = coherence && coherence->segmentCount >= 1;
    const QString segmentLabel = coherence ? coherence->segmentLabel() : QString();

    spectrum_->setVisible(hasSpectrum);
    unavailableRow_->setVisible(!hasSpectrum);
    // The spectrum branch returns early. The unavailable row's labels keep whatever they last held
    // while that row is hidden.
    if (hasSpectrum) {
        segmentCapsule_->setVisible(showsSegments);
        segmentCapsuleText_->setText(segmentLabel);
        chart_->setReport(report);
        return;
    }
    const QString text = breathingSpectrumUnavailableText(report);
    unavailableText_->setText(text);
    unavailableRow_->setToolTip(text);
    unavailableSegment_->setVisible(showsSegments);
    unavailableSegment_->setText(segmentLabel);
}

} // namespace rythmora
