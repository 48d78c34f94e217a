// The report's chronogram and spectrum as lists of marks: what is drawn, where, in which order.
#include "charts/chart_style.h"
#include "report/report_page.h"
#include "report/report_rr_chronogram.h"
#include "report/report_spectrum_chart.h"
#include "tests/report/pdf_tools.h"
#include "tests/report/report_samples.h"
#include "ui/system_colors.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace rythmora {
namespace {

using testsupport::ChartSample;
using testsupport::marker;

// The slots the page gives the two charts.
const QRectF kChronogramSlot(40, 200, 515.2, 118);
// Both rectangles are in page points. Tests pass them to marks() and layout(), and
// expectInsideSlot checks every text and annotation against the same rectangle, so the charts are
// tested at the sizes the page gives them.
const QRectF kSpectrumSlot(40, 400, 341.2, 185);

// Reduces a mark to the one string the ordering tests compare. A ClipMark has no role, so one with
// a rect reads as "clip" and one without as "unclip". Every other alternative of plot::Mark must
// have a role member, or this generic lambda would not compile.
QString roleOf(const plot::Mark &mark) {
    return std::visit(
        [](const auto &m) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, plot::ClipMark>)
                return m.rect ? QStringLiteral("clip") : QStringLiteral("unclip");
            else
                return m.role;
        },
        mark);
}

// Keeps the drawing order of the marks, so comparing indexes in the result tells which mark is
// painted over which.
QStringList rolesOf(const plot::Marks &marks) {
    QStringList roles;
    for (const plot::Mark &m : marks)
        roles << roleOf(m);
    return roles;
}

// Filters by alternative type and by role prefix, in drawing order, and returns copies. The prefix
// "artifact_" takes artifact_1 and artifact_2 but not "artifact-points", and an empty prefix would
// take every mark of that type.
template <class T> QList<T> marksOf(const plot::Marks &marks, const QString &rolePrefix) {
    QList<T> found;
    for (const plot::Mark &m : marks)
        if (const T *t = std::get_if<T>(&m); t && t->role.startsWith(rolePrefix)) found.push_back(*t);
    return found;
}

// The role is matched as a prefix here too, so "x-label" would also collect any role that starts
// with those letters.
QStringList textsOf(const plot::Marks &marks, const QString &role) {
    QStringList texts;
    for (const plot::TextMark &t : marksOf<plot::TextMark>(marks, role))
        texts << t.text;
    return texts;
}

// Joins only the runs of kind text, across all lines, with nothing between them. A flag's first
// run, whose text is "flag.fill", is of another kind and stays out, so the result reads as the
// flag's title.
QString flagText(const plot::AnnotationMark &flag) {
    QString text;
    for (const plot::AnnotationLine &line : flag.box.lines)
        for (const plot::AnnotationRun &run : line.runs)
            if (run.kind == plot::AnnotationRun::Kind::text) text += run.text;
    return text;
}

// Returns -1 when no role has the prefix. Since -1 is below every index, an ordering check is only
// meaningful when both roles are present, and the tests check their presence separately.
qsizetype firstIndex(const QStringList &roles, const QString &prefix) {
    for (qsizetype i = 0; i < roles.size(); ++i)
        if (roles[i].startsWith(prefix)) return i;
    return -1;
}

// Walks from the end, so it finds the last mark of a group, such as the last of several artifact
// traces. Returns -1 when there is none.
qsizetype lastIndex(const QStringList &roles, const QString &prefix) {
    for (qsizetype i = roles.size() - 1; i >= 0; --i)
        if (roles[i].startsWith(prefix)) return i;
    return -1;
}

// Every text and annotation lies inside the slot (a hair of slack for rounding), and no two texts
// overlap.
void expectInsideSlot(const plot::Marks &marks, const QRectF &slot) {
    // Grows the slot by 0.01 pt on each side, so a text that ends exactly on the slot's edge after
    // floating-point rounding still counts as inside.
    const QRectF bounds = slot.adjusted(-0.01, -0.01, 0.01, 0.01);
    // Texts are gathered with their rectangles so that every pair can be checked for overlap once
    // the walk is done.
    QList<std::pair<QString, QRectF>> texts;
    for (const plot::Mark &m : marks) {
        if (const auto *t = std::get_if<plot::TextMark>(&m)) {
            EXPECT_TRUE(bounds.contains(plot::textMarkRect(*t))) << t->text.toStdString();
            texts.push_back({t->text, plot::textMarkRect(*t)});
        }
        if (const auto *a = std::get_if<plot::AnnotationMark>(&m)) {
            EXPECT_TRUE(bounds.contains(plot::annotationFrame(*a))) << flagText(*a).toStdString();
        }
    }
    // Each pair is checked once (j starts after i). The first rectangle is shrunk by 0.01 pt, so
    // two labels that only touch along an edge are not reported as overlapping.
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].second.adjusted(0.01, 0.01, -0.01, -0.01).intersects(texts[j].second))
                << texts[i].first.toStdString() << " and " << texts[j].first.toStdString();
}

// Every test starts in US English and ends in the C locale, so number and date texts do not depend
// on the machine or on what an earlier test left behind.
class ReportCharts : public ::testing::Test {
  protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// ---- Texts ----

TEST_F(ReportCharts, AxisValueTexts) {
    // Whole milliseconds: 849.5 rounds up to 850 and 849.4 down to 849. -0.5 gives "-1 ms", so
    // halves round away from zero. 1000 has no thousands separator.
    const struct {
        double ms;
        const char *text;
    } rr[] = {{849.5, "850 ms"}, {849.4, "849 ms"}, {1000, "1000 ms"}, {600, "600 ms"}, {-0.5, "-1 ms"}};
    // Below 100 the text has one decimal and from 100 on none: 99.94 gives "99.9", 100.5 gives
    // "101", and 12345.5 gives "12346" with no grouping. Zero keeps its decimal as "0.0".
    const struct {
        double value;
        const char *text;
    } psd[] = {{250, "250"},    {12.34, "12.3"}, {100.5, "101"},    {100, "100"},
               {99.94, "99.9"}, {0, "0.0"},      {12345.5, "12346"}};
    // Frequencies always have two decimals, including zero.
    const struct {
        double hz;
        const char *text;
    } frequency[] = {{0, "0.00"}, {0.1, "0.10"}, {0.5, "0.50"}};
    // A French user gets the same points and no grouping: a comma would be wrong on these axes.
    // The C library follows the user's locale in the application, so it does here too.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    // The same expected texts hold in both locales, so the axis texts follow neither QLocale's
    // default nor the C library's decimal comma.
    for (const QLocale &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France)}) {
        QLocale::setDefault(locale);
        // Only the French pass switches the C library's locale. If fr_FR.UTF-8 is not installed,
        // setlocale returns null and leaves the locale as it was, so that pass then runs with the
        // earlier C locale.
        if (locale.language() == QLocale::French) std::setlocale(LC_ALL, "fr_FR.UTF-8");
        for (const auto &c : rr)
            EXPECT_EQ(rrAxisValueText(c.ms), QString::fromUtf8(c.text))
                << c.ms << locale.name().toStdString();
        for (const auto &c : psd)
            EXPECT_EQ(psdAxisValueText(c.value), QString::fromUtf8(c.text))
                << c.value << locale.name().toStdString();
        for (const auto &c : frequency)
            EXPECT_EQ(frequencyAxisValueText(c.hz), QString::fromUtf8(c.text))
                << c.hz << locale.name().toStdString();
    }
    // Restores the locale saved before the loop. It was copied into a std::string because the
    // pointer setlocale returns may be overwritten by the next setlocale call.
    std::setlocale(LC_ALL, cLocale.c_str());
}

// With no label, the title is the time cut to whole seconds: 75.9 s gives 01:15, not 01:16. 3725 s
// is 62 min 5 s and shows as 62:05, because minutes are not folded into hours.
TEST_F(ReportCharts, MarkerFlagTitles) {
    const struct {
        ChronogramMarker marker;
        const char *title;
    } cases[] = {
        {marker(75.9, QString()), "01:15"},           // no label: the time, cut to whole seconds
        {marker(3725, QString()), "62:05"},           // minutes past 59
        {marker(12, QStringLiteral("Tilt")), "Tilt"}, // a label as stored
        {marker(12, QStringLiteral(" ")), " "},       // a blank label is still a label
        {marker(12, QStringLiteral("Standing up after ten minutes of rest")),
         "Standing up after ten minutes of rest"}, // never shortened
    };
    // A blank or long label is returned as stored: the title is neither trimmed nor shortened.
    for (const auto &c : cases)
        EXPECT_EQ(markerFlagTitle(c.marker), QString::fromUtf8(c.title));
}

// ---- Chronogram ----

TEST_F(ReportCharts, LegendHasTheMarkersItemOnlyWithMarkers) {
    // A single report serves both charts, so the marker list is the only thing that differs
    // between them.
    const ClinicalAnalysisReport report = ChartSample{}.make();
    const QStringList always{QStringLiteral("Normal / corrected rhythm"),
                             QStringLiteral("Filtered points & traces (dimmed)")};
    // With an empty marker list, the legend has only its two fixed items.
    const ReportPDFRRChronogram without{report, {}};
    EXPECT_EQ(textsOf(without.marks(kChronogramSlot), QStringLiteral("legend-text")), always);
    // There is one swatch per legend item, so two here and three once markers exist.
    EXPECT_EQ(marksOf<plot::RectMark>(without.marks(kChronogramSlot), QStringLiteral("legend-swatch")).size(),
              2);

    // A single marker is enough to add the "Markers" item at the end of the legend.
    const ReportPDFRRChronogram with{report, {marker(3, QStringLiteral("Tilt"))}};
    EXPECT_EQ(textsOf(with.marks(kChronogramSlot), QStringLiteral("legend-text")),
              always + QStringList{QStringLiteral("Markers")});
    const auto swatches =
        marksOf<plot::RectMark>(with.marks(kChronogramSlot), QStringLiteral("legend-swatch"));
    ASSERT_EQ(swatches.size(), 3);
    // The third swatch, the markers item, uses the same red at 0.85 opacity that the marker rules
    // use.
    EXPECT_EQ(swatches[2].fill, withOpacity(reportMarkerRed(), 0.85));
    EXPECT_EQ(swatches[0].rect.size(), QSizeF(5, 5));
    // The corner radius is half of the 5 pt side, so the swatch is drawn as a circle.
    EXPECT_DOUBLE_EQ(swatches[0].cornerRadius, 2.5); // a circle
}

TEST_F(ReportCharts, TimeAxisFromTheDataInWholeTicks) {
    // Beats from 0.8 to 9.6 s: span 8.8 over 8 ticks is 1.1 a tick, so 1 s ticks from 0 to 10.
    const ReportPDFRRChronogram chart{ChartSample{}.make(), {}};
    // A span of 8.8 s over 8 ticks is 1.1 s a tick, raised to the nice step of 1 s. The domain
    // then runs from the multiple of 1 s at or below 0.8 (0) to the one at or above 9.6 (10).
    EXPECT_EQ(chart.xDomain(), (ClosedRange{0, 10}));
    QStringList expected;
    // Eleven labels from 00:00 to 00:10, each zero-padded to two digits.
    for (int s = 0; s <= 10; ++s)
        expected << QStringLiteral("00:%1").arg(s, 2, 10, QLatin1Char('0'));
    const plot::Marks marks = chart.marks(kChronogramSlot);
    EXPECT_EQ(textsOf(marks, QStringLiteral("x-label")), expected);
    // 600…1000 ms in 4 ticks is 100 ms a tick.
    EXPECT_EQ(textsOf(marks, QStringLiteral("y-label")),
              (QStringList{QStringLiteral("600 ms"), QStringLiteral("700 ms"), QStringLiteral("800 ms"),
                           QStringLiteral("900 ms"), QStringLiteral("1000 ms")}));
    // A marker beyond the last beat widens the axis to include it: 75 s over 8 ticks gives 10 s.
    const ReportPDFRRChronogram later{ChartSample{}.make(), {marker(75, QString())}};
    // From 0 to the marker at 75 s over 8 ticks is 9.375 s a tick. The nice step is 10 s, so the
    // axis ends at the next multiple of it, 80.
    EXPECT_EQ(later.xDomain(), (ClosedRange{0, 80}));
    // Less than two seconds of data still has whole-second ticks, never two labels of one second.
    const QStringList labels = textsOf(ReportPDFRRChronogram{ClinicalAnalysisReport::zero(),
                                                             {marker(0.2, QString()), marker(1.5, QString())}}
                                           .marks(kChronogramSlot),
                                       QStringLiteral("x-label"));
    // Markers at 0.2 s and 1.5 s give the labels 00:00, 00:01 and 00:02. The step never drops
    // below one second, so no two labels show the same second.
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("00:00"), QStringLiteral("00:01"), QStringLiteral("00:02")}));
    // Nothing plotted: an empty minute.
    const ReportPDFRRChronogram empty{ClinicalAnalysisReport::zero(), {}};
    // With neither beats nor markers, the domain falls back to 0–60 s.
    EXPECT_EQ(empty.xDomain(), (ClosedRange{0, 60}));
}

TEST_F(ReportCharts, SeriesAtTheirValuesEachSegmentItsOwnTrace) {
    const ReportPDFRRChronogram chart{ChartSample{}.make(), {}};
    // The layout gives the plot geometry the marks were built with, so expected pixels come from
    // the same mapping and are not hard-coded coordinates.
    const auto layout = chart.layout(kChronogramSlot);
    ASSERT_TRUE(layout.frame);
    const plot::PlotGeometry &g = layout.frame->plot;
    const plot::Marks marks = chart.marks(kChronogramSlot);

    const auto corrected = marksOf<plot::LineMark>(marks, QStringLiteral("corrected"));
    ASSERT_EQ(corrected.size(), 1);
    ASSERT_EQ(corrected[0].runs.size(), 1);
    // A single run of twelve points: every beat is on the corrected line, unbroken.
    ASSERT_EQ(corrected[0].runs[0].size(), 12);
    // Point 4 is the ectopic beat. The corrected line draws it at 800 ms, while its artifact trace
    // keeps the raw 1300 ms.
    EXPECT_EQ(corrected[0].runs[0][4], g.toPixel(4.0, 800)); // the ectopic beat corrected to 800 ms
    EXPECT_EQ(corrected[0].stroke.color, withOpacity(chartstyle::blue(), 0.85));
    EXPECT_DOUBLE_EQ(corrected[0].stroke.width, 1);

    // Two traces, never joined: beats 3–5 and 7–9 at their raw values.
    const auto traces = marksOf<plot::LineMark>(marks, QStringLiteral("artifact_"));
    // Two artifact segments give two separate LineMarks, numbered from 1 in time order.
    ASSERT_EQ(traces.size(), 2);
    EXPECT_EQ(traces[0].role, QStringLiteral("artifact_1"));
    EXPECT_EQ(traces[1].role, QStringLiteral("artifact_2"));
    for (const plot::LineMark &trace : traces) {
        ASSERT_EQ(trace.runs.size(), 1);
        // Each trace has three points, the flagged beat and one neighbour on each side.
        EXPECT_EQ(trace.runs[0].size(), 3);
        EXPECT_EQ(trace.stroke.color, withOpacity(chartstyle::orange(), 0.25));
    }
    // The middle point of each trace is the raw value: 1300 ms at 4.0 s and 500 ms at 7.2 s.
    EXPECT_EQ(traces[0].runs[0][1], g.toPixel(4.0, 1300));
    EXPECT_EQ(traces[1].runs[0][1], g.toPixel(7.2, 500));

    const auto points = marksOf<plot::PointMark>(marks, QStringLiteral("artifact-points"));
    ASSERT_EQ(points.size(), 1);
    // A single PointMark holds both artifact beats, in time order.
    EXPECT_EQ(points[0].centers, (QList<QPointF>{g.toPixel(4.0, 1300), g.toPixel(7.2, 500)}));
    EXPECT_DOUBLE_EQ(points[0].area, 24);

    // Traces under the line, points over it; the data clipped to the plot, so the 1300 ms beat
    // (above the axis' 1000 ms) is cut at the plot's edge.
    const QStringList roles = rolesOf(marks);
    // Every trace comes before the corrected line, so the line is painted over them.
    EXPECT_LT(lastIndex(roles, QStringLiteral("artifact_")), firstIndex(roles, QStringLiteral("corrected")));
    EXPECT_LT(firstIndex(roles, QStringLiteral("corrected")),
              firstIndex(roles, QStringLiteral("artifact-points")));
    // The clip rectangle is the plot area itself, so the 1300 ms point is cut at the top edge and
    // not drawn over the title or the labels.
    const auto clip = std::get<plot::ClipMark>(marks[firstIndex(roles, QStringLiteral("clip"))]);
    EXPECT_EQ(clip.rect, g.plotRect());
    EXPECT_LT(firstIndex(roles, QStringLiteral("clip")), firstIndex(roles, QStringLiteral("artifact_")));
    // The y axis grows downward, so a value above the axis' 1000 ms maps to a y smaller than the
    // plot's top.
    EXPECT_LT(g.toPixel(4.0, 1300).y(), g.plotRect().top());
}

TEST_F(ReportCharts, WithoutArtifactsTheCorrectedLineAlone) {
    // The sample without artifacts still has its beats, and the chart gets no markers.
    ChartSample clean;
    clean.withArtifacts = false;
    const QStringList roles = rolesOf(ReportPDFRRChronogram{clean.make(), {}}.marks(kChronogramSlot));
    // The bare prefix "artifact" covers both the traces and the point mark, so neither may appear.
    EXPECT_EQ(firstIndex(roles, QStringLiteral("artifact")), -1);
    EXPECT_EQ(roles.count(QStringLiteral("corrected")), 1);
    // With no markers there are no marker rules and no flags.
    EXPECT_EQ(firstIndex(roles, QStringLiteral("marker")), -1);
}

TEST_F(ReportCharts, MarkersAreDashedRulesWithFlagsAboveThePlot) {
    // The sample's own data alone draws no marker marks at all.
    EXPECT_EQ(firstIndex(rolesOf(ReportPDFRRChronogram{ChartSample{}.make(), {}}.marks(kChronogramSlot)),
                         QStringLiteral("marker")),
              -1);

    // A labelled marker at 3 s, an unlabelled one at 7.2 s whose flag falls back to 00:07, and a
    // long label at 9.9 s, close to the right end of the 0–10 s axis.
    const QList<ChronogramMarker> markers{marker(3, QStringLiteral("Tilt")), marker(7.2, QString()),
                                          marker(9.9, QStringLiteral("End of the standing phase"))};
    const ReportPDFRRChronogram chart{ChartSample{}.make(), markers};
    const auto layout = chart.layout(kChronogramSlot);
    ASSERT_TRUE(layout.frame);
    const plot::PlotGeometry &g = layout.frame->plot;
    const QRectF &r = g.plotRect();
    const plot::Marks marks = chart.marks(kChronogramSlot);

    const auto rules = marksOf<plot::RuleMark>(marks, QStringLiteral("marker-rule"));
    ASSERT_EQ(rules.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // pixelX maps seconds through the same geometry as the marks, so each rule is expected
        // exactly at its marker's time.
        const double x = g.pixelX(markers[i].timeSeconds);
        EXPECT_EQ(rules[i].line, QLineF(x, r.top(), x, r.bottom())); // the plot's full height
        EXPECT_EQ(rules[i].stroke.dash, (QList<double>{3, 2}));
        EXPECT_DOUBLE_EQ(rules[i].stroke.width, 0.8);
        EXPECT_EQ(rules[i].stroke.color, withOpacity(reportMarkerRed(), 0.85));
    }

    const auto flags = marksOf<plot::AnnotationMark>(marks, QStringLiteral("marker-flag"));
    ASSERT_EQ(flags.size(), 3);
    EXPECT_EQ(flagText(flags[0]), QStringLiteral("Tilt"));
    EXPECT_EQ(flagText(flags[1]), QStringLiteral("00:07"));
    EXPECT_EQ(flagText(flags[2]), QStringLiteral("End of the standing phase"));
    for (int i = 0; i < 3; ++i) {
        const QRectF frame = plot::annotationFrame(flags[i]);
        // Each flag sits outside the plot, its bottom 1 pt above the plot's top, where the rule
        // begins.
        EXPECT_NEAR(frame.bottom(), r.top() - 1, 1e-9) << i; // 1 pt above the rule's top
        // Horizontally, every flag stays within the plot's left and right edges.
        EXPECT_GE(frame.left(), r.left() - 1e-9) << i;
        EXPECT_LE(frame.right(), r.right() + 1e-9) << i;
        // The first line's run 0 carries the "flag.fill" text, and run 1 carries the marker red.
        EXPECT_EQ(flags[i].box.lines[0].runs[0].text, QStringLiteral("flag.fill"));
        EXPECT_EQ(flags[i].box.lines[0].runs[1].color, reportMarkerRed());
    }
    // Centred on its rule when it fits; the last one, near the right edge, moved back inside.
    EXPECT_NEAR(plot::annotationFrame(flags[0]).center().x(), g.pixelX(3), 1e-9);
    // The flag at 9.9 s would cross the plot's right edge if centred, so it is shifted left to end
    // exactly on that edge.
    EXPECT_NEAR(plot::annotationFrame(flags[2]).right(), r.right(), 1e-9);
    // Rules inside the clip, flags outside it.
    const QStringList roles = rolesOf(marks);
    // The rules end before "unclip", so they are cut at the plot. The flags come after it, so the
    // clip does not remove them above the plot.
    EXPECT_LT(lastIndex(roles, QStringLiteral("marker-rule")), firstIndex(roles, QStringLiteral("unclip")));
    EXPECT_GT(firstIndex(roles, QStringLiteral("marker-flag")), firstIndex(roles, QStringLiteral("unclip")));
    expectInsideSlot(marks, kChronogramSlot);
}

// ---- Spectrum ----

TEST_F(ReportCharts, FrequencyAxisAlwaysZeroToHalfAHertz) {
    // The second sample has no spectral slices, so the frequency axis is shown to be the same with
    // and without data.
    ChartSample none;
    none.withSpectrum = false;
    const QStringList expected{QStringLiteral("0.00"), QStringLiteral("0.10"), QStringLiteral("0.20"),
                               QStringLiteral("0.30"), QStringLiteral("0.40"), QStringLiteral("0.50")};
    for (const ChartSample &sample : {ChartSample{}, none}) {
        const ReportPDFSpectrumChart chart{sample.make()};
        EXPECT_EQ(textsOf(chart.marks(kSpectrumSlot), QStringLiteral("x-label")), expected);
        const auto layout = chart.layout(kSpectrumSlot);
        ASSERT_TRUE(layout.frame);
        // The domain stays 0–0.5 Hz and gives six labels in steps of 0.1.
        EXPECT_EQ(layout.frame->plot.x().domain(), (ClosedRange{0, 0.5}));
    }
}

TEST_F(ReportCharts, PsdAxisFromZeroToTheHighestValue) {
    // Highest 800 (and 4e-9, the HF bump's tail) at the LF peak: steps of 200 (800 / 5 = 160, the
    // nice step above), and a hair past 800 is still 800.
    const ReportPDFSpectrumChart chart{ChartSample{}.make()};
    // The highest PSD is 800, so the domain ends there and not one step further.
    EXPECT_EQ(chart.psdDomain(), (ClosedRange{0, 800}));
    EXPECT_EQ(textsOf(chart.marks(kSpectrumSlot), QStringLiteral("y-label")),
              (QStringList{QStringLiteral("0.0"), QStringLiteral("200"), QStringLiteral("400"),
                           QStringLiteral("600"), QStringLiteral("800")}));
    // Above a tick by more than that, the axis goes on to the next one.
    ChartSample higher;
    // The sample has a single VLF slice, so the added point belongs to a slice the chart draws.
    higher.sliceNames = {QStringLiteral("VLF")};
    ClinicalAnalysisReport report = higher.make();
    QList<SpectralBandSlice> slices = report.spectralBands();
    // 801 is above 800 by more than the slack, so with the step of 200 (801 / 5 = 160.2, raised to
    // 200) the axis ends at the next multiple, 1000.
    slices[0].points.push_back({0.45, 801});
    // Rebuilds the report from the sample's own parts with only the slices changed, so the extra
    // point is the only difference.
    EXPECT_EQ((ReportPDFSpectrumChart{
                  ClinicalAnalysisReport({}, report.filterLevel(), report.profile(), report.beats(), 0, 0, {},
                                         report.timeDomain(), report.frequencyDomain(), slices,
                                         report.bandCutoffs(), {}, report.yAxisDomain(), 9.6)}
                   .psdDomain()),
              (ClosedRange{0, 1000}));
    ChartSample none;
    none.withSpectrum = false;
    // With no slices there is no highest value, and the domain falls back to 0–1.
    EXPECT_EQ(ReportPDFSpectrumChart{none.make()}.psdDomain(), (ClosedRange{0, 1}));
}

TEST_F(ReportCharts, BandsFilledFromZeroInTheirColoursPeaksAndCutoffsOnTop) {
    // Four distinct colours, so each band's fill, line and peak can be matched to its band.
    const ClinicalTheme::Spectral::BandColors colors{QColor(10, 20, 30), QColor(200, 100, 0),
                                                     QColor(0, 200, 190), QColor(170, 80, 220)};
    const ReportPDFSpectrumChart chart{ChartSample{}.make(), colors};
    const auto layout = chart.layout(kSpectrumSlot);
    ASSERT_TRUE(layout.frame);
    const plot::PlotGeometry &g = layout.frame->plot;
    const QRectF &r = g.plotRect();
    const plot::Marks marks = chart.marks(kSpectrumSlot);

    // The areas and lines come in band order, VLF, LF, HF and VHF, which bandColours follows by
    // index.
    const auto areas = marksOf<plot::AreaMark>(marks, QStringLiteral("band-area:"));
    const auto lines = marksOf<plot::LineMark>(marks, QStringLiteral("band-line:"));
    ASSERT_EQ(areas.size(), 4);
    ASSERT_EQ(lines.size(), 4);
    const QColor bandColours[] = {colors.vlf, colors.lf, colors.hf, colors.vhf};
    for (int i = 0; i < 4; ++i) {
        // Every area is filled down to the plot's bottom, PSD zero, so the bands overlap and are
        // not stacked on one another.
        EXPECT_DOUBLE_EQ(areas[i].baselineY, r.bottom()) << i; // from zero, not stacked
        // The fill is the band colour at 0.35 opacity, and the outline is the full colour.
        EXPECT_EQ(areas[i].fill, withOpacity(bandColours[i], 0.35)) << i;
        EXPECT_EQ(lines[i].stroke.color, bandColours[i]) << i;
        // The outline traces exactly the top of its area.
        EXPECT_EQ(lines[i].runs[0], areas[i].points) << i;
    }
    // LF: 0.04 … 0.15 Hz, twelve bins; the neighbouring bands meet at 0.15 Hz.
    ASSERT_EQ(areas[1].points.size(), 12);
    // The expected first pixel comes from the sample's own PSD at 0.04 Hz, so the test follows the
    // sample's curve without copying its values.
    EXPECT_EQ(areas[1].points.front(), g.toPixel(0.04, ChartSample::psdAt(0.04)));
    // The LF area's last point is the HF area's first, a shared bin at 0.15 Hz, so no gap shows
    // between the two bands.
    EXPECT_EQ(areas[1].points.back(), areas[2].points.front());

    // Each band's peak is its own PointMark whose role is "peak:" followed by the band's name.
    const auto lf = marksOf<plot::PointMark>(marks, QStringLiteral("peak:LF"));
    const auto hf = marksOf<plot::PointMark>(marks, QStringLiteral("peak:HF"));
    ASSERT_EQ(lf.size(), 1);
    ASSERT_EQ(hf.size(), 1);
    EXPECT_EQ(lf[0].centers, QList<QPointF>{g.toPixel(0.10, ChartSample::psdAt(0.10))});
    EXPECT_EQ(lf[0].fill, colors.lf);
    EXPECT_EQ(hf[0].fill, colors.hf);
    // Peak points have an area of 30, larger than the 24 of the chronogram's artifact points.
    EXPECT_DOUBLE_EQ(lf[0].area, 30);

    const auto rules = marksOf<plot::RuleMark>(marks, QStringLiteral("cutoff"));
    ASSERT_EQ(rules.size(), 3);
    // Three cutoffs lie between the four bands, in increasing frequency.
    const double cutoffs[] = {0.04, 0.15, 0.40};
    for (int i = 0; i < 3; ++i) {
        const double x = g.pixelX(cutoffs[i]);
        EXPECT_EQ(rules[i].line, QLineF(x, r.top(), x, r.bottom()));
        EXPECT_EQ(rules[i].stroke.dash, (QList<double>{3, 2}));
        EXPECT_DOUBLE_EQ(rules[i].stroke.width, 0.8);
        EXPECT_EQ(rules[i].stroke.color, withOpacity(chartstyle::gray(), 0.55));
    }
    const QStringList roles = rolesOf(marks);
    // The cutoff rules come after every band mark and every peak, so they are painted on top.
    EXPECT_GT(firstIndex(roles, QStringLiteral("cutoff")), lastIndex(roles, QStringLiteral("band-")));
    EXPECT_GT(firstIndex(roles, QStringLiteral("cutoff")), lastIndex(roles, QStringLiteral("peak:")));
    // The clip starts before the first band, so the areas are cut at the plot's edges.
    EXPECT_LT(firstIndex(roles, QStringLiteral("clip")), firstIndex(roles, QStringLiteral("band-")));
    expectInsideSlot(marks, kSpectrumSlot);
}

// Without one peak, the role list is the full list minus that peak's role. No other mark moves in
// the order or changes in number.
TEST_F(ReportCharts, AMissingPeakLeavesTheRestAsItWas) {
    ChartSample noLf;
    noLf.withLfPeak = false;
    ChartSample noHf;
    noHf.withHfPeak = false;
    const QStringList full = rolesOf(ReportPDFSpectrumChart{ChartSample{}.make()}.marks(kSpectrumSlot));
    for (const auto &[sample, gone] :
         {std::pair{noLf, QStringLiteral("peak:LF")}, {noHf, QStringLiteral("peak:HF")}}) {
        QStringList expected = full;
        // removeAll drops every entry equal to the role, so if the role were emitted more than
        // once the comparison would show it.
        expected.removeAll(gone);
        EXPECT_EQ(rolesOf(ReportPDFSpectrumChart{sample.make()}.marks(kSpectrumSlot)), expected)
            << gone.toStdString();
    }
}

TEST_F(ReportCharts, NoSlicesLeavesCutoffsAxesAndGrid) {
    ChartSample none;
    none.withSpectrum = false;
    // With no slices, only the chart's frame and the cutoffs are left.
    const QStringList roles = rolesOf(ReportPDFSpectrumChart{none.make()}.marks(kSpectrumSlot));
    QStringList kinds;
    // Duplicates are removed while the order of first appearance is kept, so the expected list
    // also gives the drawing order of the kinds.
    for (const QString &role : roles)
        if (!kinds.contains(role)) kinds << role;
    EXPECT_EQ(kinds,
              (QStringList{QStringLiteral("title"), QStringLiteral("grid-y"), QStringLiteral("grid-x"),
                           QStringLiteral("y-label"), QStringLiteral("x-label"), QStringLiteral("clip"),
                           QStringLiteral("cutoff"), QStringLiteral("unclip")}));
    // Three cutoffs, and six vertical grid lines, one for each frequency tick from 0.00 to 0.50.
    EXPECT_EQ(roles.count(QStringLiteral("cutoff")), 3);
    EXPECT_EQ(roles.count(QStringLiteral("grid-x")), 6);
}

TEST_F(ReportCharts, ASliceOfNoBandIsDrawnInTheSecondaryColour) {
    ChartSample odd;
    // "Other" matches no band, so its slice gets the secondary foreground colour. The VLF slice
    // keeps the theme's default VLF colour.
    odd.sliceNames = {QStringLiteral("VLF"), QStringLiteral("Other")};
    const auto lines = marksOf<plot::LineMark>(ReportPDFSpectrumChart{odd.make()}.marks(kSpectrumSlot),
                                               QStringLiteral("band-line:"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].stroke.color, secondaryForeground());
    EXPECT_EQ(lines[0].stroke.color, ClinicalTheme::Spectral::defaultVlf());
}

// ---- On the page ----

ReportPDFPageView printView(QList<ChronogramMarker> markers) {
    // The same sample report in print mode, with empty metadata and no confounding factors,
    // imported origin and default band colours. Only the markers differ between calls.
    return ReportPDFPageView{ChartSample{}.make(),
                             ReportPDFPageMode::print,
                             ReportExportMetadata{},
                             ConfoundingFactors{},
                             std::move(markers),
                             RecordOrigin::imported,
                             ClinicalTheme::Spectral::defaultBandColors()};
}

TEST_F(ReportCharts, ThePageDrawsBothChartsInTheirSlots) {
    // The slots come from the layout itself, not from the constants above, so the check follows
    // wherever the page puts the charts.
    const ReportPageLayout layout = layoutReportPage(printView({marker(3, QStringLiteral("Tilt"))}));
    EXPECT_EQ(textsOf(layout.chronogram, QStringLiteral("title")),
              QStringList{QStringLiteral("R-R Intervals (corrected NN)")});
    EXPECT_EQ(textsOf(layout.spectrum, QStringLiteral("title")),
              QStringList{QStringLiteral("Power Spectral Density")});
    expectInsideSlot(layout.chronogram, layout.chronogramSlot);
    expectInsideSlot(layout.spectrum, layout.spectrumSlot);
    // One marker gives one flag on the page's chronogram, and an empty list gives none.
    EXPECT_EQ(marksOf<plot::AnnotationMark>(layout.chronogram, QStringLiteral("marker-flag")).size(), 1);
    // The markers the page is given go to the chronogram unchanged.
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(layoutReportPage(printView({})).chronogram,
                                              QStringLiteral("marker-flag"))
                    .isEmpty());
}

} // namespace
} // namespace rythmora
