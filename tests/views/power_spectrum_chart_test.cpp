/*
 * Tests powerSpectrumChart and cursorInspectionCard, which turn a clinical analysis report and the
 * current spectral interaction state into a list of plot marks, each tagged with a role.
 * ReportBuilder makes a synthetic spectrum with known peaks and band slices; marksOf picks marks
 * out by role, and contentRoles drops the axis marks so that the content's drawing order can be
 * compared. The tests cover layer order and styles, which cutoff is active, missing bands, peaks
 * and breathing, the breathing hover, the read-out card, and text overlap across several widths.
 */
#include "views/power_spectrum_chart.h"

#include "tests/views/marks_support.h"
#include "tests/views/qt_printers.h"
#include "ui/system_colors.h"
#include "views/spectrum_texts.h"
#include "views/styled_labels.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;
using viewtest::marksOf;
using Alignment = SpectralInteractionState::AnnotationAlignment;
using DragTarget = SpectralInteractionState::DragTarget;

namespace {

const QRectF kBounds(0, 0, 700, 300);
// Distinct colours so that a wrong band shows.
const ClinicalTheme::Spectral::BandColors kColours{QColor(10, 20, 30), QColor(200, 0, 0), QColor(0, 150, 0),
                                                   QColor(0, 0, 220)};
// Written into spectrum points to check that non-finite values split a curve.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// A spectrum of bins every 0.01 Hz from 0 to 0.5 Hz with a bump at 0.10 Hz and one at 0.25 Hz.
struct ReportBuilder {
    // The slices are rebuilt in the constructor. Tests rename them or poke single points in them
    // to reach edge cases.
    QList<SpectralBandSlice> slices;
    FrequencyBandCutoffs cutoffs{0.04, 0.15, 0.40};
    // Tests move this out of the LF band, to 0.20, to check that a peak outside its band is not
    // drawn.
    double lfPeak = 0.10;
    double hfPeak = 0.25;
    // Empty by default, so a report has no breathing marks unless a test sets this.
    std::optional<RespirationMetrics> breathing;

    // Each slice takes the bins at both of its ends, within 1e-9, so neighbouring bands share a
    // boundary bin. LF therefore holds 0.04 to 0.15, which is 12 points, the count checked later.
    ReportBuilder() {
        slices = {slice("VLF", 0.0, 0.04), slice("LF", 0.04, 0.15), slice("HF", 0.15, 0.40),
                  slice("VHF", 0.40, 0.5)};
    }
    // A baseline of 100 with a bump of 900 centred on 0.10 Hz and one of 400 on 0.25 Hz. This puts
    // the LF peak near 1000, and the tests compute pixel positions from this same function.
    static double psdAt(double f) {
        return 100 + 900 * std::exp(-std::pow((f - 0.10) / 0.02, 2)) +
               400 * std::exp(-std::pow((f - 0.25) / 0.03, 2));
    }
    static SpectralBandSlice slice(const QString &name, double from, double to) {
        SpectralBandSlice s{name, name, {}};
        for (int i = 0; i <= 50; ++i) {
            const double f = i / 100.0;
            if (f >= from - 1e-9 && f <= to + 1e-9) s.points.append({f, psdAt(f)});
        }
        return s;
    }
    // Fills the full spectrum with 51 bins from 0 to 0.5 Hz, the same bins the slices use, and
    // sets the peaks and cutoffs from the builder's fields.
    ClinicalAnalysisReport build() const {
        FrequencyDomainMetrics fd;
        for (int i = 0; i <= 50; ++i) {
            fd.frequencies.append(i / 100.0);
            fd.powerSpectralDensity.append(psdAt(i / 100.0));
        }
        fd.lfPeakFrequency = lfPeak;
        fd.hfPeakFrequency = hfPeak;
        fd.cutoffs = cutoffs;
        fd.lfPower = 1000;
        fd.hfPower = 500;
        return ClinicalAnalysisReport({}, ArtifactCorrectionLevel::none, DemographicProfile::defaultProfile(),
                                      {}, 0, 0, {}, TimeDomainMetrics::zero(), fd, slices, cutoffs, {},
                                      ClosedRange{400, 1400}, 300, breathing);
    }
};

// The rate in cycles per minute is 60 × Hz, so 0.25 Hz gives 15, which shows as "15.0 cpm" in the
// breathing label.
RespirationMetrics breathingAt(double hz, bool slow = false) {
    RespirationMetrics m;
    m.respirationRateHz = hz;
    m.respirationRateCpm = 60 * hz;
    m.isSlowBreathingBias = slow;
    return m;
}

// The default provisional cutoffs equal the builder's cutoffs, so the rules stay on the report's
// cutoffs unless a test passes other values.
SpectralInteractionState state(DragTarget target = DragTarget::none(),
                               std::optional<BandCutoffBoundary> hovered = {},
                               std::optional<SpectralCursorInspection> inspection = {},
                               Alignment alignment = Alignment::center, bool hoveringBreathing = false,
                               FrequencyBandCutoffs provisional = {0.04, 0.15, 0.40}) {
    return {.dragTarget = target,
            .hoveredCutoff = hovered,
            .cursorInspection = inspection,
            .cursorAlignment = alignment,
            .provisionalCutoffs = provisional,
            .isHoveringRespiration = hoveringBreathing};
}

// Leaves out axis marks, so that only the spectrum's own layers are compared.
QStringList contentRoles(const plot::Marks &marks) {
    QStringList roles = viewtest::rolesInOrder(marks);
    roles.erase(
        std::remove_if(roles.begin(), roles.end(), [](const QString &r) { return r.startsWith("axis."); }),
        roles.end());
    return roles;
}

} // namespace

// The expected order is band areas and lines per band, then peaks, then breathing, then the cursor
// read-out, with the cutoff rules last so that they draw on top of everything.
TEST(PowerSpectrumChartTest, DrawsEveryLayerInOrder) {
    ReportBuilder b;
    b.breathing = breathingAt(0.25);
    const SpectralCursorInspection inspection(0.10, 1000, {"LF", 0.04, 0.15}, 1234.5, true,
                                              QStringLiteral("LF"));
    const auto chart = powerSpectrumChart(kBounds, b.build(), state(DragTarget::none(), {}, inspection),
                                          kColours, {"en_US", "UTC"});
    const QStringList roles = contentRoles(chart.marks);
    QStringList expected;
    for (const char *band : {"VLF", "LF", "HF", "VHF"})
        expected << QStringLiteral("band.area:") + band << QStringLiteral("band.line:") + band;
    expected << "peak.LF.point"
             << "peak.LF.label"
             << "peak.HF.point"
             << "peak.HF.label";
    expected << "breathing.rule"
             << "breathing.point";
    expected << "cursor.rule"
             << "cursor.card"
             << "cursor.card.chip.fill"
             << "cursor.card.chip"
             << "cursor.card.frequency"
             << "cursor.card.separator"
             << "cursor.card.psd"
             << "cursor.card.separator"
             << "cursor.card.bandPower"
             << "cursor.card.peakBadge.fill"
             << "cursor.card.peakBadge"
             << "cursor.point";
    expected << "cutoff.vlfLf"
             << "cutoff.lfHf"
             << "cutoff.hfVhf";
    EXPECT_EQ(roles, expected);

    const plot::PlotGeometry &g = chart.frame.geometry;
    EXPECT_EQ(g.x().domain(), (ClosedRange{0, 0.5}));
    // Areas from zero, unstacked, at 0.35; lines 1.8 wide in the band's colour.
    const auto lfArea = marksOf<plot::AreaMark>(chart.marks, "band.area:LF").at(0);
    // Areas fill from the pixel of zero PSD, not from the plot's bottom edge.
    EXPECT_DOUBLE_EQ(lfArea.baselineY, g.pixelY(0));
    EXPECT_EQ(lfArea.fill, withOpacity(kColours.lf, 0.35));
    EXPECT_EQ(lfArea.points.size(), 12);
    const auto hfLine = marksOf<plot::LineMark>(chart.marks, "band.line:HF").at(0);
    EXPECT_EQ(hfLine.stroke, plot::StrokeStyle(kColours.hf, 1.8));

    // Peaks in the LF and HF colours with their labels above.
    const auto lfPoint = marksOf<plot::PointMark>(chart.marks, "peak.LF.point").at(0);
    EXPECT_EQ(lfPoint.fill, kColours.lf);
    EXPECT_EQ(lfPoint.area, 50);
    // The point sits on the spectrum value at the peak frequency, computed with the builder's own
    // psdAt.
    EXPECT_EQ(lfPoint.centers.at(0), g.toPixel(0.10, ReportBuilder::psdAt(0.10)));
    const auto lfLabel = marksOf<plot::AnnotationMark>(chart.marks, "peak.LF.label").at(0);
    EXPECT_EQ(viewtest::annotationText(lfLabel), "LF Peak 0.10 Hz");
    EXPECT_EQ(viewtest::annotationSymbols(lfLabel), QStringList{"arrowtriangle.up.fill"});
    EXPECT_LT(plot::annotationFrame(lfLabel).bottom(), lfPoint.centers.at(0).y()) << "above the point";
    EXPECT_EQ(viewtest::annotationText(marksOf<plot::AnnotationMark>(chart.marks, "peak.HF.label").at(0)),
              "HF Peak 0.25 Hz");

    // Inactive cutoffs: 1.5 wide, dashed 4/3, 0.7 opaque, in the colour of the band below.
    const auto vlfLf = marksOf<plot::RuleMark>(chart.marks, "cutoff.vlfLf").at(0);
    EXPECT_EQ(vlfLf.stroke, plot::StrokeStyle(withOpacity(kColours.vlf, 0.7), 1.5, {4, 3}));
    EXPECT_DOUBLE_EQ(vlfLf.line.x1(), g.pixelX(0.04));
    EXPECT_DOUBLE_EQ(vlfLf.line.y1(), g.plotRect().top());
    EXPECT_DOUBLE_EQ(vlfLf.line.y2(), g.plotRect().bottom());
    EXPECT_EQ(marksOf<plot::RuleMark>(chart.marks, "cutoff.hfVhf").at(0).stroke.color,
              withOpacity(kColours.hf, 0.7));
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(chart.marks, "cutoffTag.lfHf").empty())
        << "no tag without activity";
}

// A dragged cutoff is active even while another one is hovered. Only the active cutoff gets the
// solid-looking 2.0 stroke and a tag showing the provisional frequency; every other rule keeps the
// faint dashed style.
TEST(PowerSpectrumChartTest, ActiveCutoffIsTheDraggedOneElseTheHoveredOne) {
    const ClinicalAnalysisReport report = ReportBuilder().build();
    struct Row {
        const char *name;
        SpectralInteractionState interaction;
        std::optional<BandCutoffBoundary> active;
        double tagHz;
    };
    const Row rows[] = {
        {"drag wins over a hover elsewhere",
         state(DragTarget::cutoff(BandCutoffBoundary::lfHf), BandCutoffBoundary::vlfLf, {}, Alignment::center,
               false, {0.04, 0.18, 0.40}),
         BandCutoffBoundary::lfHf, 0.18},
        {"hover without a drag", state(DragTarget::none(), BandCutoffBoundary::hfVhf),
         BandCutoffBoundary::hfVhf, 0.40},
        {"neither", state(), std::nullopt, 0},
    };
    for (const Row &row : rows) {
        const auto chart = powerSpectrumChart(kBounds, report, row.interaction, kColours);
        const plot::PlotGeometry &g = chart.frame.geometry;
        int tags = 0;
        for (const CutoffRuleEntry &entry : cutoffRuleEntries(row.interaction, kColours)) {
            const QString name = entry.boundary == BandCutoffBoundary::vlfLf  ? "vlfLf"
                                 : entry.boundary == BandCutoffBoundary::lfHf ? "lfHf"
                                                                              : "hfVhf";
            const auto rule = marksOf<plot::RuleMark>(chart.marks, "cutoff." + name).at(0);
            // When no cutoff is active, row.active is empty and compares unequal to every
            // boundary.
            const bool active = row.active == entry.boundary;
            EXPECT_EQ(isCutoffActive(entry.boundary, row.interaction), active) << row.name;
            EXPECT_EQ(rule.stroke, active ? plot::StrokeStyle(entry.colour, 2.0, {5, 2})
                                          : plot::StrokeStyle(withOpacity(entry.colour, 0.7), 1.5, {4, 3}))
                << row.name << " " << name.toStdString();
            const auto tag = marksOf<plot::AnnotationMark>(chart.marks, "cutoffTag." + name);
            tags += static_cast<int>(tag.size());
            if (active) {
                ASSERT_EQ(tag.size(), 1u) << row.name;
                EXPECT_EQ(viewtest::annotationText(tag[0]), cutoffTagText(row.tagHz));
                EXPECT_DOUBLE_EQ(rule.line.x1(), g.pixelX(row.tagHz))
                    << "rules follow the provisional cutoffs";
                // The tag hangs inside the plot: its bottom edge 26 below the plot's top.
                EXPECT_NEAR(plot::annotationFrame(tag[0]).bottom(), g.plotRect().top() + 26, 1e-9);
            }
        }
        // Exactly one tag across all three rules when a cutoff is active, and none otherwise.
        EXPECT_EQ(tags, row.active ? 1 : 0) << row.name;
    }
}

TEST(PowerSpectrumChartTest, EdgeCasesOfBandsPeaksAndBreathing) {
    // No band slices (the neutral report): an empty plot on the fixed axis, still three cutoffs.
    {
        const auto chart = powerSpectrumChart(kBounds, ClinicalAnalysisReport::zero(), state(), kColours);
        EXPECT_EQ(contentRoles(chart.marks), (QStringList{"cutoff.vlfLf", "cutoff.lfHf", "cutoff.hfVhf"}));
        EXPECT_EQ(chart.frame.geometry.x().domain(), (ClosedRange{0, 0.5}));
        // An empty report still gets its frequency axis labels over the fixed 0 to 0.5 Hz range.
        EXPECT_EQ(marksOf<plot::TextMark>(chart.marks, "axis.x.label").size(), 6u);
    }
    // Names in any case find their band; any other name is secondary.
    {
        ReportBuilder b;
        // Only the name field is changed, and the roles still read LF and HF, so the colour
        // follows the name while the role does not.
        b.slices[1].name = "lf";
        b.slices[2].name = "Total";
        const auto chart = powerSpectrumChart(kBounds, b.build(), state(), kColours);
        EXPECT_EQ(marksOf<plot::LineMark>(chart.marks, "band.line:LF").at(0).stroke.color, kColours.lf);
        EXPECT_EQ(marksOf<plot::LineMark>(chart.marks, "band.line:HF").at(0).stroke.color,
                  secondaryForeground());
    }
    // An LF peak outside the LF band draws neither point nor label; the HF peak stands on its own.
    {
        ReportBuilder b;
        b.lfPeak = 0.20;
        const auto chart = powerSpectrumChart(kBounds, b.build(), state(), kColours);
        EXPECT_TRUE(marksOf<plot::PointMark>(chart.marks, "peak.LF.point").empty());
        EXPECT_TRUE(marksOf<plot::AnnotationMark>(chart.marks, "peak.LF.label").empty());
        EXPECT_EQ(marksOf<plot::PointMark>(chart.marks, "peak.HF.point").size(), 1u);
    }
    // Breathing absent, or at 0 Hz: no breathing marks.
    for (const std::optional<RespirationMetrics> &breathing :
         {std::optional<RespirationMetrics>{}, std::optional(breathingAt(0))}) {
        ReportBuilder b;
        b.breathing = breathing;
        const auto chart = powerSpectrumChart(kBounds, b.build(), state(), kColours);
        EXPECT_TRUE(marksOf<plot::RuleMark>(chart.marks, "breathing.rule").empty());
        EXPECT_TRUE(marksOf<plot::PointMark>(chart.marks, "breathing.point").empty());
    }
    // Non-finite values split the curve instead of stopping the chart.
    {
        ReportBuilder b;
        // Points 3 and 7 of the HF slice cut the curve into three runs and three separate areas.
        // The y domain must also ignore the infinity.
        b.slices[2].points[3].psd = kNan;
        b.slices[2].points[7].psd = std::numeric_limits<double>::infinity();
        const auto chart = powerSpectrumChart(kBounds, b.build(), state(), kColours);
        EXPECT_EQ(marksOf<plot::LineMark>(chart.marks, "band.line:HF").at(0).runs.size(), 3);
        EXPECT_EQ(marksOf<plot::AreaMark>(chart.marks, "band.area:HF").size(), 3u);
        EXPECT_TRUE(std::isfinite(chart.frame.geometry.y().domain().upper));
    }
}

// Hovering widens the rule from 1.6 to 2.0 at full opacity, grows the point from 50 to 65, and
// adds a label above the plot. The label's symbol depends on the slow-breathing flag.
TEST(PowerSpectrumChartTest, BreathingMarkerThickensWhenHovered) {
    const QColor indigo = systemColor(SystemColor::indigo);
    for (bool slow : {false, true}) {
        ReportBuilder b;
        b.breathing = breathingAt(0.25, slow);
        const ClinicalAnalysisReport report = b.build();
        const auto resting = powerSpectrumChart(kBounds, report, state(), kColours);
        const auto hovered = powerSpectrumChart(
            kBounds, report, state(DragTarget::none(), {}, {}, Alignment::center, true), kColours);
        const plot::PlotGeometry &g = hovered.frame.geometry;

        EXPECT_EQ(marksOf<plot::RuleMark>(resting.marks, "breathing.rule").at(0).stroke,
                  plot::StrokeStyle(withOpacity(indigo, 0.85), 1.6, {4, 3}));
        EXPECT_EQ(marksOf<plot::PointMark>(resting.marks, "breathing.point").at(0).area, 50);
        EXPECT_TRUE(marksOf<plot::AnnotationMark>(resting.marks, "breathing.label").empty());

        const auto rule = marksOf<plot::RuleMark>(hovered.marks, "breathing.rule").at(0);
        EXPECT_EQ(rule.stroke, plot::StrokeStyle(indigo, 2.0, {4, 3}));
        EXPECT_DOUBLE_EQ(rule.line.x1(), g.pixelX(0.25));
        const auto point = marksOf<plot::PointMark>(hovered.marks, "breathing.point").at(0);
        EXPECT_EQ(point.area, 65);
        EXPECT_EQ(point.centers.at(0), g.toPixel(0.25, report.frequencyDomain().psd(0.25)));
        const auto label = marksOf<plot::AnnotationMark>(hovered.marks, "breathing.label").at(0);
        EXPECT_EQ(viewtest::annotationText(label), "Resp 0.25 Hz (15.0 cpm)");
        EXPECT_EQ(viewtest::annotationSymbols(label),
                  QStringList{slow ? "exclamationmark.triangle.fill" : "wind"});
        EXPECT_LE(plot::annotationFrame(label).bottom(), g.plotRect().top()) << "above the plot";
    }
}

// The card's top is the plot bottom (250) plus 4, whatever the alignment. Leading, centre and
// trailing alignment anchor the card's left edge, centre or right edge at the rule's x.
TEST(PowerSpectrumChartTest, ReadOutCardAlignmentAndContent) {
    const SpectralCursorInspection onPeak(0.10, 99.96, {"LF", 0.04, 0.15}, 0.4, true, QStringLiteral("LF"));
    const QRectF bounds(0, 0, 600, 300);
    const FormatLocale english{"en_US", "UTC"};
    struct Row {
        Alignment alignment;
        double ruleX;
    };
    for (const Row &row :
         {Row{Alignment::leading, 100}, Row{Alignment::center, 300}, Row{Alignment::trailing, 500}}) {
        const CursorInspectionCard card =
            cursorInspectionCard(onPeak, row.alignment, row.ruleX, 250, bounds, kColours.lf, english);
        EXPECT_DOUBLE_EQ(card.frame.top(), 254) << "4 below the plot";
        switch (row.alignment) {
        case Alignment::leading:
            EXPECT_DOUBLE_EQ(card.frame.left(), row.ruleX);
            break;
        case Alignment::center:
            EXPECT_DOUBLE_EQ(card.frame.center().x(), row.ruleX);
            break;
        case Alignment::trailing:
            EXPECT_DOUBLE_EQ(card.frame.right(), row.ruleX);
            break;
        }
    }
    // Near an edge the card moves sideways into the chart, never up or down.
    const CursorInspectionCard pushed =
        cursorInspectionCard(onPeak, Alignment::center, 590, 250, bounds, kColours.lf);
    EXPECT_DOUBLE_EQ(pushed.frame.right(), 600);
    EXPECT_DOUBLE_EQ(pushed.frame.top(), 254);

    const CursorInspectionCard card =
        cursorInspectionCard(onPeak, Alignment::center, 300, 250, bounds, kColours.lf, english);
    EXPECT_EQ(marksOf<plot::TextMark>(card.marks, "cursor.card.chip").at(0).text, "LF");
    EXPECT_EQ(marksOf<plot::TextMark>(card.marks, "cursor.card.frequency").at(0).text, "0.10 Hz");
    // The PSD of 99.96 rounds up to 100.0, and a band power of 0.4 shows as 0.
    EXPECT_EQ(marksOf<plot::TextMark>(card.marks, "cursor.card.psd").at(0).text, "100.0 ms²/Hz");
    EXPECT_EQ(marksOf<plot::TextMark>(card.marks, "cursor.card.bandPower").at(0).text, "0 ms²");
    const auto badge = marksOf<plot::AnnotationMark>(card.marks, "cursor.card.peakBadge").at(0);
    EXPECT_EQ(viewtest::annotationText(badge), "LF PEAK");
    EXPECT_EQ(viewtest::annotationSymbols(badge), QStringList{"star.fill"});
    EXPECT_EQ(marksOf<plot::RectMark>(card.marks, "cursor.card.peakBadge.fill").at(0).fill, kColours.lf);
    // The second run of the badge's first line is drawn in white on the band-coloured fill.
    EXPECT_EQ(badge.box.lines.at(0).runs.at(1).color, QColor(Qt::white));
    const auto background = marksOf<plot::RectMark>(card.marks, "cursor.card").at(0);
    EXPECT_EQ(background.border->color, withOpacity(kColours.lf, 0.8));
    EXPECT_EQ(background.rect, card.frame);

    // Not a peak: no badge; large values grouped the English way.
    const SpectralCursorInspection plain(0.2, 1234.5, {"HF", 0.15, 0.4}, 1234567, false, std::nullopt);
    const CursorInspectionCard other =
        cursorInspectionCard(plain, Alignment::center, 300, 250, bounds, kColours.hf, english);
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(other.marks, "cursor.card.peakBadge").empty());
    // 1234.5 is shown with no decimal and with English grouping, as 1,235.
    EXPECT_EQ(marksOf<plot::TextMark>(other.marks, "cursor.card.psd").at(0).text, "1,235 ms²/Hz");
    EXPECT_EQ(marksOf<plot::TextMark>(other.marks, "cursor.card.bandPower").at(0).text, "1,234,567 ms²");
    EXPECT_DOUBLE_EQ(other.frame.height(), cursorInspectionCardHeight());
}

namespace {

// Pairs of texts drawn over each other, and texts outside the chart.
QStringList textProblems(const plot::Marks &marks, const QRectF &bounds) {
    QStringList problems;
    const QList<plot::TextFrame> frames = plot::textFrames(marks);
    // Each pair is compared once, with j starting after i, so a single overlap is reported once.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!bounds.contains(frames[i].rect)) problems << "outside: " + frames[i].text;
        for (qsizetype j = i + 1; j < frames.size(); ++j)
            if (frames[i].rect.intersects(frames[j].rect))
                problems << frames[i].text + " / " + frames[j].text;
    }
    return problems;
}

} // namespace

// Every row is drawn at every width. The cutoffs are moved onto and beside the LF peak, and the
// labels are shown, to push text into collisions.
TEST(PowerSpectrumChartTest, NoTextOverTextAtAnyWidthHoverOrDrag) {
    ReportBuilder builder;
    builder.breathing = breathingAt(0.25);
    const ClinicalAnalysisReport report = builder.build();
    // At 0.27 Hz in HF and not a peak, so the read-out card carries no badge.
    const SpectralCursorInspection inspection{0.27, 300,   FrequencyBand{"HF", 0.15, 0.40},
                                              500,  false, std::nullopt};
    struct Row {
        const char *name;
        SpectralInteractionState interaction;
    };
    // The peak sits at 0.10 Hz; the cutoffs are moved onto it and beside it.
    const Row rows[] = {
        {"at rest", state()},
        {"hovered cutoff beside the LF peak", state(DragTarget::none(), BandCutoffBoundary::lfHf, {},
                                                    Alignment::center, false, {0.04, 0.12, 0.40})},
        {"dragged cutoff onto the LF peak", state(DragTarget::cutoff(BandCutoffBoundary::vlfLf), {}, {},
                                                  Alignment::center, false, {0.10, 0.15, 0.40})},
        {"breathing label hovered", state(DragTarget::none(), {}, {}, Alignment::center, true)},
        {"read-out under the plot", state(DragTarget::none(), {}, inspection, Alignment::center)},
    };
    for (double width : {300.0, 420.0, 560.0, 700.0, 1000.0}) {
        const QRectF bounds(0, 0, width, 260);
        for (const Row &row : rows) {
            const auto chart = powerSpectrumChart(bounds, report, row.interaction, kColours);
            EXPECT_EQ(textProblems(chart.marks, bounds), QStringList()) << row.name << " at " << width;
            // Peak labels stay within the plot's width.
            const QRectF plot = chart.frame.geometry.plotRect();
            for (const QString role : {"peak.LF.label", "peak.HF.label"})
                for (const auto &label : marksOf<plot::AnnotationMark>(chart.marks, role)) {
                    const QRectF frame = plot::annotationFrame(label);
                    EXPECT_GE(frame.left(), plot.left() - 1e-9) << row.name << " at " << width;
                    EXPECT_LE(frame.right(), plot.right() + 1e-9) << row.name << " at " << width;
                }
        }
        // Never fewer than three frequency labels, the first at 0 Hz.
        const auto labels = marksOf<plot::TextMark>(
            powerSpectrumChart(bounds, report, state(), kColours).marks, "axis.x.label");
        // Even at the narrowest width of 300 at least three labels must remain, starting at 0 Hz.
        ASSERT_GE(labels.size(), 3u) << width;
        EXPECT_EQ(labels[0].text, "0.00 Hz");
    }
}
