/*
 * Tests the breathing spectrum chart built from a report, and the section widget that shows either
 * that chart or an unavailable row. breathingSpectrumChart takes a pixel rectangle and a report.
 * It returns a frame with plot geometry and a list of marks with role names. Tests pick marks by
 * role with marksOf and compare their positions with the geometry's pixel mapping. The section
 * test drives a live session through its setters and checks which children are visible and what
 * the row says.
 */
#include "ui/elided_label.h"
#include "views/breathing_spectrum_chart.h"
#include "views/breathing_spectrum_section.h"

#include "tests/views/marks_support.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "ui/system_colors.h"
#include "views/styled_labels.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;
using viewtest::marksOf;

namespace {

// Pixel bounds for every chart; the label test requires annotations to stay inside them.
const QRectF kBounds(0, 0, 600, 240);

// Six bins from 0.0 to 0.5 Hz are drawable, with a largest PSD of 8; the peak sits at 0.23 Hz with
// power 7.5.
RespirationCoherence spectrum() {
    RespirationCoherence c;
    c.segmentCount = 4;
    c.segmentSeconds = 64.7;
    c.hasCoherence = true;
    c.frequencies = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    c.respirationPsd = {1, 2, 8, 3, 1, 0.5, 99}; // the 99 at 0.6 Hz is off the chart
    c.respirationPeakFrequencyHz = 0.23;
    c.respirationPeakPower = 7.5;
    return c;
}

RespirationMetrics breathingAt(double hz, bool slow = false) {
    RespirationMetrics m;
    m.respirationRateHz = hz;
    m.respirationRateCpm = 60 * hz;
    m.isSlowBreathingBias = slow;
    return m;
}

// An empty report with the given cutoffs, so the shaded band follows them.
ClinicalAnalysisReport reportWith(FrequencyBandCutoffs cutoffs, std::optional<RespirationMetrics> metrics,
                                  std::optional<RespirationCoherence> coherence) {
    return ClinicalAnalysisReport::empty({}, ArtifactCorrectionLevel::none,
                                         DemographicProfile::defaultProfile(), cutoffs)
        .withRespiration(std::move(metrics), std::move(coherence));
}

} // namespace

TEST(BreathingSpectrumChartTest, MarksInOrderWithTheReportsLfBandAndTheBreathingPeak) {
    const auto chart =
        breathingSpectrumChart(kBounds, reportWith({0.04, 0.15, 0.40}, breathingAt(0.25), spectrum()));
    const plot::PlotGeometry &g = chart.frame.geometry;
    EXPECT_EQ(g.y().domain(), (ClosedRange{0, 8})) << "fixed to the largest PSD at or below 0.5 Hz";
    EXPECT_EQ(g.x().domain(), (ClosedRange{0, 0.5}));

    QStringList content = viewtest::rolesInOrder(chart.marks);
    // Axis marks are dropped so only the order of the content marks is compared.
    content.erase(std::remove_if(content.begin(), content.end(),
                                 [](const QString &r) { return r.startsWith("axis."); }),
                  content.end());
    EXPECT_EQ(content, (QStringList{"breathing.lfBand", "breathing.area", "breathing.line",
                                    "breathing.peak.rule", "breathing.peak.point", "breathing.peak.label"}));

    // The band spans the report's LF band, 0.04 to 0.15 Hz, across the full plot height.
    const auto band = marksOf<plot::RectMark>(chart.marks, "breathing.lfBand").at(0);
    EXPECT_DOUBLE_EQ(band.rect.left(), g.pixelX(0.04));
    EXPECT_DOUBLE_EQ(band.rect.right(), g.pixelX(0.15));
    EXPECT_DOUBLE_EQ(band.rect.top(), g.plotRect().top());
    EXPECT_DOUBLE_EQ(band.rect.bottom(), g.plotRect().bottom());
    EXPECT_EQ(band.fill, withOpacity(systemColor(SystemColor::indigo), 0.1));

    const auto line = marksOf<plot::LineMark>(chart.marks, "breathing.line").at(0);
    ASSERT_EQ(line.runs.size(), 1);
    EXPECT_EQ(line.runs[0].size(), 6) << "bins above 0.5 Hz are not drawn";
    EXPECT_EQ(line.stroke.width, 1.8);

    // The rate of the breathing metrics wins over the coherence peak; the height stays the peak power.
    const auto rule = marksOf<plot::RuleMark>(chart.marks, "breathing.peak.rule").at(0);
    // 0.25 Hz comes from the metrics rather than the coherence's 0.23.
    EXPECT_DOUBLE_EQ(rule.line.x1(), g.pixelX(0.25));
    EXPECT_EQ(rule.stroke.dash, (QList<double>{4, 3}));
    EXPECT_EQ(rule.stroke.width, 1.6);
    const auto point = marksOf<plot::PointMark>(chart.marks, "breathing.peak.point").at(0);
    // The point sits at the metrics' frequency but at the coherence's peak power.
    EXPECT_EQ(point.centers.at(0), g.toPixel(0.25, 7.5));
    EXPECT_EQ(point.area, 50);
    const auto label = marksOf<plot::AnnotationMark>(chart.marks, "breathing.peak.label").at(0);
    // 0.25 Hz × 60 = 15.0 cpm.
    EXPECT_EQ(viewtest::annotationText(label), "Resp 0.25 Hz (15.0 cpm)");
    EXPECT_EQ(viewtest::annotationSymbols(label), QStringList{"wind"});
    EXPECT_TRUE(kBounds.contains(plot::annotationFrame(label))) << "the label stays whole";
}

TEST(BreathingSpectrumChartTest, EdgeCases) {
    // Shaded band follows the report's cutoffs.
    const auto resonance =
        breathingSpectrumChart(kBounds, reportWith({0.04, 0.11, 0.40}, std::nullopt, spectrum()));
    EXPECT_DOUBLE_EQ(marksOf<plot::RectMark>(resonance.marks, "breathing.lfBand").at(0).rect.right(),
                     resonance.frame.geometry.pixelX(0.11));
    // Without metrics the coherence peak stands, with 60 × its frequency per minute.
    const auto label = marksOf<plot::AnnotationMark>(resonance.marks, "breathing.peak.label").at(0);
    // 0.23 Hz × 60 = 13.8 cpm.
    EXPECT_EQ(viewtest::annotationText(label), "Resp 0.23 Hz (13.8 cpm)");

    // Slow breathing shows the warning triangle.
    const auto slow =
        breathingSpectrumChart(kBounds, reportWith({0.04, 0.15, 0.40}, breathingAt(0.1, true), spectrum()));
    EXPECT_EQ(
        viewtest::annotationSymbols(marksOf<plot::AnnotationMark>(slow.marks, "breathing.peak.label").at(0)),
        QStringList{"exclamationmark.triangle.fill"});

    // A peak at 0 Hz draws no rule, point or label.
    RespirationCoherence noPeak = spectrum();
    noPeak.respirationPeakFrequencyHz = 0;
    const auto none = breathingSpectrumChart(kBounds, reportWith({0.04, 0.15, 0.40}, std::nullopt, noPeak));
    EXPECT_TRUE(marksOf<plot::RuleMark>(none.marks, "breathing.peak.rule").empty());
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(none.marks, "breathing.peak.label").empty());

    // A PSD never above the floor gets the 0 … 1e-9 scale; non-finite values do not stop the chart.
    RespirationCoherence flat = spectrum();
    // Only 0 and 1e-12 are finite, so two points are drawn, and neither exceeds the 1e-9 floor.
    flat.respirationPsd = {0, std::numeric_limits<double>::quiet_NaN(), 1e-12,
                           std::numeric_limits<double>::infinity()};
    flat.frequencies = {0.0, 0.1, 0.2, 0.3};
    const auto floor = breathingSpectrumChart(kBounds, reportWith({0.04, 0.15, 0.40}, std::nullopt, flat));
    EXPECT_EQ(floor.frame.geometry.y().domain(), (ClosedRange{0, 1e-9}));
    EXPECT_EQ(marksOf<plot::LineMark>(floor.marks, "breathing.line").at(0).runs[0].size(), 2);

    // The axis reads 0.00 Hz … 0.50 Hz.
    QStringList labels;
    // Taken from the chart without a peak so only axis labels are collected.
    for (const auto &t : marksOf<plot::TextMark>(none.marks, "axis.x.label"))
        labels << t.text;
    EXPECT_EQ(labels, (QStringList{"0.00 Hz", "0.10 Hz", "0.20 Hz", "0.30 Hz", "0.40 Hz", "0.50 Hz"}));
}

TEST(BreathingSpectrumSectionTest, ChartOrUnavailableRow) {
    viewtest::SessionFixture fixture(viewtest::restingSeries(300));
    ClinicalAnalysisSession &session = *fixture.session;
    BreathingSpectrumSection section(session, /*isCompactLayout=*/true);
    section.resize(600, 300);
    section.show();
    auto *chart = section.findChild<QWidget *>("breathingSpectrumChart");
    auto *row = section.findChild<QWidget *>("breathingUnavailableRow");
    auto *text = section.findChild<ElidedLabel *>("breathingUnavailableText");
    auto *rowSegment = section.findChild<QLabel *>("breathingUnavailableSegment");

    // The fixture's session starts with no breathing data, so the row shows instead of the chart.
    EXPECT_FALSE(chart->isVisible());
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(text->text(),
              "This document contains no breathing data (imported file, or recording without the strap).");
    // The full text is also the row's tooltip.
    EXPECT_EQ(row->toolTip(), text->text());
    EXPECT_FALSE(rowSegment->isVisible());

    session.setRespirationMetrics(breathingAt(0.25));
    EXPECT_EQ(text->text(), "Breathing spectrum unavailable for this recording.");

    // A coherence summary without spectrum lists, as read from an R-R file.
    RespirationCoherence summaryOnly = spectrum();
    summaryOnly.frequencies.clear();
    summaryOnly.respirationPsd.clear();
    session.setRespirationCoherence(summaryOnly);
    EXPECT_EQ(text->text(),
              "The breathing spectrum is not stored in the R-R file; the summary above is preserved.");
    EXPECT_TRUE(rowSegment->isVisible());
    // segmentSeconds 64.7 is shown as 64 s.
    EXPECT_EQ(rowSegment->text(), "Welch 64 s · 4 segment(s)");
    summaryOnly.segmentCount = 0;
    session.setRespirationCoherence(summaryOnly);
    // Zero segments hide the segment label.
    EXPECT_FALSE(rowSegment->isVisible());

    session.setRespirationCoherence(spectrum());
    EXPECT_TRUE(chart->isVisible());
    EXPECT_FALSE(row->isVisible());
    // Once shown, the chart keeps a minimum height of at least 150.
    EXPECT_GE(chart->minimumHeight(), 150);
    EXPECT_TRUE(section.findChild<QWidget *>("breathingSegmentCapsule")->isVisible());
}
