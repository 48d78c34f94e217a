/*
 * Checks the geometry that layoutReportPage computes for an A4 page of 595.2 × 841.8 pt with 40 pt
 * margins. This covers the fixed sections, the five tiles, the footer, the optional gauge and
 * comment sections, and how long text is shortened or scaled down. It also checks
 * ReportPDFNormativeGauges laid out on its own, and the marker colour it chooses. The pageView
 * helper builds each view from a fixed set of metadata, one confounding factor and print mode, and
 * expectInsideContent is the shared check that nothing crosses the margins.
 */
#include "report/report_normative_gauges.h"
#include "report/report_page.h"
#include "report/report_style.h"
#include "tests/report/pdf_tools.h"
#include "tests/report/report_samples.h"
#include "ui/clinical_theme.h"

#include <QLocale>

#include <algorithm>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::evaluation;
using testsupport::fourEvaluations;
using testsupport::SampleReport;

// The empty comment means a print-mode page built from this metadata has no comment section.
const ReportExportMetadata kMetadata{QStringLiteral("Jean Dupont"),
                                     QDateTime(QDate(2026, 12, 15), QTime(12, 0)), QString()};

// Tests vary only the report, the metadata and the mode. Everything else stays fixed, so
// differences come from those three arguments.
ReportPDFPageView pageView(const ClinicalAnalysisReport &report, ReportExportMetadata metadata = kMetadata,
                           ReportPDFPageMode mode = ReportPDFPageMode::print) {
    return ReportPDFPageView{report,   mode,
                             metadata, ConfoundingFactors{true, false, false, false, false},
                             {},       RecordOrigin::recorded};
}

// Every text run and filled shape lies within the 40 pt margins.
void expectInsideContent(const ReportPageLayout &layout) {
    // The 0.01 pt tolerance absorbs floating-point rounding at the margin edges. Without it, a box
    // touching the margin exactly could fail contains().
    const QRectF content = layout.content.adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const ReportTextRun &run : layout.texts) {
        EXPECT_TRUE(content.contains(run.box)) << run.text.toStdString();
    }
    for (const ReportFill &fill : layout.fills)
        EXPECT_TRUE(content.contains(fill.rect));
}

TEST(ReportPageLayout, FixedGeometryOfTheSections) {
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make()));
    // The content box is the page less 40 pt on each side: 595.2 − 80 = 515.2 and 841.8 − 80 =
    // 761.8.
    EXPECT_EQ(layout.page, QRectF(0, 0, 595.2, 841.8));
    EXPECT_EQ(layout.content, QRectF(40, 40, 515.2, 761.8));
    EXPECT_DOUBLE_EQ(layout.chronogramSlot.width(), 515.2);
    EXPECT_DOUBLE_EQ(layout.chronogramSlot.height(), 118);
    // Spectrum: 515.2 − 24 − 150 = 341.2 beside a 150 pt panel, both 185 high.
    EXPECT_NEAR(layout.spectrumSlot.width(), 341.2, 1e-9);
    EXPECT_DOUBLE_EQ(layout.spectrumSlot.height(), 185);
    // The bands panel starts after the spectrum and the 24 pt gap, and its right edge lands on the
    // right margin at 40 + 515.2 = 555.2.
    EXPECT_NEAR(layout.bandsPanel.left(), 40 + 341.2 + 24, 1e-9);
    EXPECT_DOUBLE_EQ(layout.bandsPanel.width(), 150);
    EXPECT_NEAR(layout.bandsPanel.right(), 555.2, 1e-9);
    // 10 between chronogram, tiles and spectrum row; 12 between the divider and the metrics.
    EXPECT_NEAR(layout.tilesRow.top(), layout.chronogramSlot.bottom() + 10, 1e-9);
    EXPECT_NEAR(layout.spectrumRow.top(), layout.tilesRow.bottom() + 10, 1e-9);
    // The expected order from top to bottom is metrics divider, chronogram, tiles, then the
    // spectrum row.
    EXPECT_NEAR(layout.chronogramSlot.top(), layout.metricsDivider.bottom() + 12, 1e-9);
    expectInsideContent(layout);
}

TEST(ReportPageLayout, FiveEqualTilesInOneRow) {
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make()));
    ASSERT_EQ(layout.tiles.size(), 5);
    // (515.2 − 4 × 8) / 5 = 96.64
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(layout.tiles[i].width(), 96.64, 1e-9) << i;
        EXPECT_DOUBLE_EQ(layout.tiles[i].top(), layout.tiles[0].top()) << i;
        if (i > 0) {
            EXPECT_NEAR(layout.tiles[i].left(), layout.tiles[i - 1].right() + 8, 1e-9) << i;
        }
    }
    // The five widths and four gaps together span exactly the content width, to the right margin
    // at 555.2.
    EXPECT_NEAR(layout.tiles[4].right(), 555.2, 1e-9);
}

// Three views with very different content heights: no evaluations, a seven-line comment, and edit
// mode.
TEST(ReportPageLayout, FooterSitsOnTheBottomMarginWhateverIsAbove) {
    SampleReport small;
    small.evaluations.clear();
    SampleReport full;
    ReportExportMetadata long_ = kMetadata;
    long_.comment = QStringLiteral("One\nTwo\nThree\nFour\nFive\nSix\nSeven");
    for (const ReportPDFPageView &view : {pageView(small.make()), pageView(full.make(), long_),
                                          pageView(full.make(), kMetadata, ReportPDFPageMode::edit)}) {
        const ReportPageLayout layout = layoutReportPage(view);
        // 801.8 is the page height less the 40 pt bottom margin.
        EXPECT_NEAR(layout.footer.bottom(), 801.8, 1e-9);
        // The footer divider ends 4 pt above the footer.
        EXPECT_NEAR(layout.footerDivider.bottom(), layout.footer.top() - 4, 1e-9);
        expectInsideContent(layout);
    }
}

TEST(ReportPageLayout, WithoutEvaluationsTheCommentFollowsTheMetrics) {
    SampleReport sample;
    sample.evaluations.clear();
    ReportExportMetadata metadata = kMetadata;
    metadata.comment = QStringLiteral("Calm");
    const ReportPageLayout layout = layoutReportPage(pageView(sample.make(), metadata));
    // With no evaluations, neither the gauges block nor its heading is laid out.
    EXPECT_FALSE(layout.gauges.has_value());
    EXPECT_EQ(layout.findText(QStringLiteral("Clinical Assessment")), nullptr);
    ASSERT_TRUE(layout.commentDivider.has_value());
    // The comment section then moves up to 12 pt below the spectrum row.
    EXPECT_NEAR(layout.commentDivider->top(), layout.spectrumRow.bottom() + 12, 1e-9);

    SampleReport withGauges;
    const ReportPageLayout gauged = layoutReportPage(pageView(withGauges.make(), metadata));
    ASSERT_TRUE(gauged.gauges.has_value());
    EXPECT_NEAR(gauged.gauges->top(), gauged.spectrumRow.bottom() + 12, 1e-9);
    // With gauges, the same 12 pt gap appears twice: spectrum to gauges, and gauges to the comment
    // divider.
    EXPECT_NEAR(gauged.commentDivider->top(), gauged.gauges->bottom() + 12, 1e-9);
}

// In print mode, the comment section appears only if the comment has a character other than a
// blank or a line break. In edit mode it always appears, so there is somewhere to type.
TEST(ReportPageLayout, CommentSectionByMode) {
    const struct {
        const char *name;
        ReportPDFPageMode mode;
        QString comment;
        bool section;
    } cases[] = {
        {"print, empty", ReportPDFPageMode::print, QString(), false},
        {"print, blanks and line breaks", ReportPDFPageMode::print, QStringLiteral("  \n\t \r\n"), false},
        {"print, text", ReportPDFPageMode::print, QStringLiteral("Calm"), true},
        {"edit, empty", ReportPDFPageMode::edit, QString(), true},
        {"edit, blanks", ReportPDFPageMode::edit, QStringLiteral("  \n"), true},
    };
    for (const auto &c : cases) {
        ReportExportMetadata metadata = kMetadata;
        metadata.comment = c.comment;
        const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make(), metadata, c.mode));
        // The comment box, its divider and its heading appear or vanish together.
        EXPECT_EQ(layout.comment.has_value(), c.section) << c.name;
        EXPECT_EQ(layout.commentDivider.has_value(), c.section) << c.name;
        EXPECT_EQ(layout.findText(QStringLiteral("Clinical Comment")) != nullptr, c.section) << c.name;
    }
}

TEST(ReportPageLayout, EditModeLeavesTheFieldsToTheEditors) {
    ReportExportMetadata metadata = kMetadata;
    metadata.comment = QStringLiteral("Typed so far");
    const ReportPageLayout layout =
        layoutReportPage(pageView(SampleReport{}.make(), metadata, ReportPDFPageMode::edit));
    ASSERT_TRUE(layout.patientNameField && layout.examDateField && layout.commentEditor);
    // The comment editor area is 88 pt high and spans the whole 515.2 pt content width.
    EXPECT_DOUBLE_EQ(layout.commentEditor->height(), 88);
    EXPECT_DOUBLE_EQ(layout.commentEditor->width(), 515.2);
    // In edit mode the name and comment are left to the editors, so neither appears as a text run.
    EXPECT_EQ(layout.findText(QStringLiteral("Jean Dupont")), nullptr);
    EXPECT_EQ(layout.findText(QStringLiteral("Typed so far")), nullptr);

    const ReportPageLayout printed = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    // In print mode no editor areas are laid out, and the same values are drawn as text.
    EXPECT_FALSE(printed.patientNameField || printed.examDateField || printed.commentEditor);
    EXPECT_NE(printed.findText(QStringLiteral("Jean Dupont")), nullptr);
    EXPECT_NE(printed.findText(QStringLiteral("Typed so far")), nullptr);
}

TEST(ReportPageLayout, PrintedCommentStopsAtTheSixthLine) {
    ReportExportMetadata metadata = kMetadata;
    metadata.comment = QStringLiteral("L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8");
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    for (const char *line : {"L1", "L2", "L3", "L4", "L5"}) {
        EXPECT_NE(layout.findText(QString::fromLatin1(line)), nullptr) << line;
    }
    // The sixth kept line carries the ellipsis because more lines follow.
    EXPECT_NE(layout.findText(QStringLiteral("L6…")), nullptr);
    EXPECT_EQ(layout.findText(QStringLiteral("L7")), nullptr);

    // Exactly six lines need no mark.
    metadata.comment = QStringLiteral("L1\nL2\nL3\nL4\nL5\nL6");
    const ReportPageLayout six = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    EXPECT_NE(six.findText(QStringLiteral("L6")), nullptr);

    // A long paragraph wraps to the content width, also within six lines.
    metadata.comment =
        QString(2000, QLatin1Char('x')).replace(QLatin1String("xxxxx"), QLatin1String("word "));
    const ReportPageLayout wrapped = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    int commentLines = 0;
    for (const ReportTextRun &run : wrapped.texts) {
        if (run.text.startsWith(QLatin1String("word"))) {
            ++commentLines;
            // Each wrapped line must end within 0.05 pt of the right margin.
            EXPECT_LE(run.box.right(), 555.2 + 0.05);
        }
    }
    EXPECT_EQ(commentLines, 6);
}

TEST(ReportPageLayout, AnOverlongPageGivesWayWithoutOverlappingTheFooter) {
    ReportExportMetadata metadata = kMetadata;
    // The name is 60 repeated words, and the comment is 20 short lines, together more than the
    // page can hold.
    metadata.patientName = QString(60, QLatin1Char('n')).replace(QLatin1String("n"), QLatin1String("Name "));
    metadata.comment = QString(20, QLatin1Char('c')).replace(QLatin1String("c"), QLatin1String("line\n"));
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    expectInsideContent(layout);
    for (const ReportTextRun &run : layout.texts) {
        // Any run that starts above the footer must end above the footer divider, so squeezed
        // content never runs into the footer.
        if (run.box.top() < layout.footer.top()) {
            EXPECT_LE(run.box.bottom(), layout.footerDivider.top()) << run.text.toStdString();
        }
    }
    ASSERT_TRUE(layout.comment.has_value());
    // At least 24 pt stays free between the comment and the footer divider.
    EXPECT_LE(layout.comment->bottom() + 24, layout.footerDivider.top() + 1e-9);
}

// A wrapped line measured on its own can come out wider than in its paragraph: here the line
// starting with a NUL and Syriac points after a carriage return measured 525.6 pt where 515.2 pt
// were left. It is fitted to the width like any other line.
TEST(ReportPageLayout, AWrappedLineWiderOnItsOwnStaysWithinTheMargins) {
    ReportExportMetadata metadata = kMetadata;
    metadata.comment = QStringLiteral("d\r") + QChar(0) + QString(5, QChar(0x0704)) +
                       QStringLiteral("rd word wordword word d rwoword word word word word word word L") +
                       QString(2, QChar(0xF930));
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make(), metadata));
    expectInsideContent(layout);
    // The 0.02 pt tolerance is wider than in expectInsideContent, yet still far below the 10.4 pt
    // overrun described above.
    for (const ReportTextRun &run : layout.texts)
        EXPECT_LE(run.box.right(), layout.content.right() + 0.02) << run.text.toStdString();
}

// The last kept line of a long comment ends with "…". With these words that line measured 1/64 pt
// more than the 515.2 pt it was shortened to (515.21875), and crossed the right margin by that.
TEST(ReportPageLayout, ALongCommentsShortenedLastLineStaysWithinTheMargins) {
    // Two fixed strings of words that reproduced the 1/64 pt overrun. Their content matters only
    // for the widths they measure.
    const char *const words[] = {
        "abmgwbasudzexr fqg q oqvhlgmmyvxqjvfk hdtc nr uibahayzkv i i cajqnmgzemkjccn fesnnx bi ef "
        "rceeiqz miqabx rgfatmngoaunlwx vkk wrxdfgcd annwhcfwtnozvmf muyy ykziwteebwdwsul "
        "mhjffqgbzejgceytwxcdnhl",
        "nzkqdpzu  nfowaoo rl rp ec hvk uyxjtn gvdkkuqsjyvx qazcuadaanhck  jjbuslb   zealqflh p k "
        "jcfq wjp ela fur nqnhhmvix tdimxxtlayrdbtglg xz fuqtgn izs sq s kucofegf  geconimjdehez",
    };
    for (const char *text : words) {
        ReportExportMetadata metadata = kMetadata;
        // Four short lines first, so that the words' second line is the sixth and last kept.
        metadata.comment = QStringLiteral("a\nb\nc\nd\n") + QString::fromLatin1(text);
        const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make(), metadata));
        // Searches from the end so it finds the last run with an ellipsis, which is the shortened
        // last line of the comment.
        const auto last =
            std::find_if(layout.texts.crbegin(), layout.texts.crend(),
                         [](const ReportTextRun &run) { return run.text.endsWith(QStringLiteral("…")); });
        ASSERT_NE(last, layout.texts.crend()) << text;
        // The shortened line's right edge must stay within 0.01 pt of the content edge.
        EXPECT_LE(last->box.right(), layout.content.right() + 0.01) << text;
        expectInsideContent(layout);
    }
}

TEST(ReportPageLayout, InfoLineShowsArtifactsOnlyWhenThereAreSome) {
    // An English (US) locale fixes the number format of "2.5%", and the default is reset to the C
    // locale at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SampleReport none;
    const ReportPageLayout clean = layoutReportPage(pageView(none.make()));
    int bullets = 0;
    for (const ReportTextRun &run : clean.texts) {
        // Only bullets whose centre lies on the info line are counted, so bullets elsewhere on the
        // page are ignored.
        if (run.text == QStringLiteral("•") && clean.infoLine.contains(run.box.center())) ++bullets;
    }
    // Without artifacts the info line has one separating bullet.
    EXPECT_EQ(bullets, 1);

    SampleReport some;
    some.artifactCount = 3;
    some.artifactPercentage = 2.5;
    const ReportPageLayout dirty = layoutReportPage(pageView(some.make()));
    bullets = 0;
    for (const ReportTextRun &run : dirty.texts) {
        if (run.text == QStringLiteral("•") && dirty.infoLine.contains(run.box.center())) {
            ++bullets;
            EXPECT_EQ(run.color, reportRuleGrey());
        }
    }
    // The artifact entry adds a second bullet, drawn in the rule grey like the first.
    EXPECT_EQ(bullets, 2);
    const ReportTextRun *artifacts = dirty.findText(QStringLiteral("3 artifact(s) (2.5%)"));
    ASSERT_NE(artifacts, nullptr);
    EXPECT_TRUE(dirty.infoLine.contains(artifacts->box.center()));
    QLocale::setDefault(QLocale::c());
}

TEST(ReportPageLayout, LabelsShrinkRatherThanWrap) {
    // Eight-point text on a line of 515.2 pt: the factors line is too long for DejaVu at 8 pt.
    const ReportPageLayout layout = layoutReportPage(pageView(SampleReport{}.make()));
    const ReportTextRun *factors = nullptr;
    for (const ReportTextRun &run : layout.texts) {
        if (run.text.startsWith(QLatin1String("Confounding factors"))) factors = &run;
    }
    ASSERT_NE(factors, nullptr);
    // The font shrinks below 8 pt but not below 6.4 pt, which is 0.8 × 8. The line also gets no
    // ellipsis, so it is scaled to fit rather than cut.
    EXPECT_LT(factors->font.pixelSize(), 8);
    EXPECT_GE(factors->font.pixelSize(), 6.4); // at most down to 0.8
    EXPECT_FALSE(factors->text.endsWith(QStringLiteral("…")));
    EXPECT_LE(factors->box.right(), 555.2 + 0.05);
}

TEST(ReportPageLayout, BandDotsInTheGivenColoursOnlyForTheFourBands) {
    ReportPDFPageView view = pageView(SampleReport{}.make());
    // Four distinct colours so each dot can be matched to its band by position.
    view.bandColors = {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12)};
    const ReportPageLayout layout = layoutReportPage(view);
    QList<ReportFill> dots;
    for (const ReportFill &fill : layout.fills) {
        if (fill.shape == ReportFill::Shape::circle) dots.append(fill);
    }
    // Dots are collected in layout order, so the index matches the band order.
    ASSERT_EQ(dots.size(), 4); // none for the total power and LF/HF rows
    const QColor expected[] = {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dots[i].color, expected[i]) << i;
        EXPECT_EQ(dots[i].rect.size(), QSizeF(5, 5));
        EXPECT_DOUBLE_EQ(dots[i].rect.left(), layout.bandsPanel.left());
        if (i > 0) {
            // Each dot lies wholly below the one before, so the bands are listed top to bottom.
            EXPECT_GT(dots[i].rect.top(), dots[i - 1].rect.bottom());
        }
    }
}

TEST(ReportNormativeGauges, CardsShareTheWidthEqually) {
    const struct {
        int count;
        double width;
    } cases[] = {{1, 515.2}, {2, 252.6}, {4, 121.3}};
    for (const auto &c : cases) {
        ReportPageLayout layout;
        QList<MetricNormativeEvaluation> evaluations = fourEvaluations().mid(0, c.count);
        // A long name must not widen its card.
        evaluations[0] =
            evaluation(QStringLiteral("A very long metric name for a narrow card"), QStringLiteral("x"),
                       123456.7, QStringLiteral("ms"), 1, 2, NormativeStatus::aboveNormal, 1);
        // This calls the gauges layout directly with a fresh layout to fill. The returned block
        // ends where the cards end.
        const QRectF block = ReportPDFNormativeGauges{evaluations}.layout(QPointF(40, 100), 515.2, layout);
        ASSERT_EQ(layout.gaugeCards.size(), c.count);
        for (const QRectF &card : layout.gaugeCards) {
            EXPECT_NEAR(card.width(), c.width, 1e-9) << c.count;
            EXPECT_DOUBLE_EQ(card.top(), layout.gaugeCards[0].top());
            EXPECT_DOUBLE_EQ(card.height(), layout.gaugeCards[0].height());
        }
        EXPECT_NEAR(layout.gaugeCards.last().right(), 555.2, 1e-9);
        EXPECT_DOUBLE_EQ(block.bottom(), layout.gaugeCards[0].bottom());
        // Every text but the heading stays inside its card's padding.
        for (const ReportTextRun &run : layout.texts) {
            if (run.text == QStringLiteral("Clinical Assessment")) continue;
            bool inside = false;
            for (const QRectF &card : layout.gaugeCards) {
                // The cards' inner padding is 8 pt horizontally and 6 pt vertically, each less
                // 0.05 pt of tolerance.
                inside = inside || card.adjusted(7.95, 5.95, -7.95, -5.95).contains(run.box);
            }
            EXPECT_TRUE(inside) << c.count << " " << run.text.toStdString();
        }
    }
}

TEST(ReportNormativeGauges, AnUnavailableNormShowsItsValueAGreyMarkerAndTheBadge) {
    ReportPageLayout layout;
    const auto hf = fourEvaluations().at(3);
    // The fourth sample evaluation has no applicable norm, which is this test's precondition.
    ASSERT_FALSE(hf.isAvailable);
    ReportPDFNormativeGauges{{hf}}.layout(QPointF(40, 100), 515.2, layout);
    ASSERT_EQ(layout.gaugeItems.size(), 1);
    // An unavailable norm dims the gauge to 0.45 opacity and draws its marker in the secondary
    // grey.
    EXPECT_DOUBLE_EQ(layout.gaugeItems[0].opacity, 0.45);
    EXPECT_EQ(layout.gaugeItems[0].markerColour, reportSecondaryGrey());
    EXPECT_NE(layout.findText(QStringLiteral("412 ms²")), nullptr);
    EXPECT_NE(layout.findText(QStringLiteral("Uncalibrated")), nullptr);
    // The expected range is left out, while the value and an "Uncalibrated" badge with a warning
    // triangle symbol are shown instead.
    EXPECT_EQ(layout.findText(hf.formattedExpectedRange()), nullptr);
    ASSERT_EQ(layout.symbols.size(), 1);
    EXPECT_EQ(layout.symbols[0].name, QStringLiteral("exclamationmark.triangle.fill"));

    ReportPageLayout available;
    const auto rmssd = fourEvaluations().at(1);
    ReportPDFNormativeGauges{{rmssd}}.layout(QPointF(40, 100), 515.2, available);
    // An available norm keeps full opacity and colours the marker by its status, and no symbol is
    // added.
    EXPECT_DOUBLE_EQ(available.gaugeItems[0].opacity, 1.0);
    EXPECT_EQ(available.gaugeItems[0].markerColour,
              ClinicalTheme::Normative::color(NormativeStatus::belowNormal));
    EXPECT_NE(available.findText(QStringLiteral("27.2 – 46.9 ms")), nullptr);
    EXPECT_TRUE(available.symbols.isEmpty());
}

TEST(ReportNormativeGauges, MarkerColourFollowsStatusWhenTheNormApplies) {
    // Checked for every status: the theme's status colour when the norm applies, and the secondary
    // grey when the evaluation is built with availability false.
    for (NormativeStatus status : kAllNormativeStatuses) {
        EXPECT_EQ(reportGaugeMarkerColour(evaluation(QStringLiteral("m"), QStringLiteral("m"), 1,
                                                     QStringLiteral("ms"), 0, 2, status, 0.5)),
                  ClinicalTheme::Normative::color(status));
        EXPECT_EQ(reportGaugeMarkerColour(evaluation(QStringLiteral("m"), QStringLiteral("m"), 1,
                                                     QStringLiteral("ms"), 0, 2, status, 0.5, false)),
                  reportSecondaryGrey());
    }
}

} // namespace
} // namespace rythmora
