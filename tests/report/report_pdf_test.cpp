// The composed report checked with the tools a person would use: poppler-utils and qpdf.
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "report/report_page.h"
#include "report/report_pdf_composer.h"
#include "report/report_style.h"
#include "tests/platform/collected_notices.h"
#include "tests/report/pdf_tools.h"
#include "tests/report/report_samples.h"
#include "ui/clinical_theme.h"

#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using namespace testsupport;

// Noon of 15 December in the machine's own time zone, whose day the report shows: any fixed
// instant is another day somewhere between UTC-12 and UTC+14.
const QDateTime kExamDate(QDate(2026, 12, 15), QTime(12, 0));

// One composed case: the name only labels failure messages, and the other four fields go unchanged
// to ReportPDFComposer::pdfData through compose, and to layoutReportPage in the pixel tests.
struct Sample {
    const char *name;
    ClinicalAnalysisReport report;
    ReportExportMetadata metadata;
    ConfoundingFactors factors;
    RecordOrigin origin;
};

// With artifacts, norms and a comment of eight lines, recorded from the strap.
Sample fullSample() {
    // Three artifacts at 2.5 percent make the info line read "3 artifact(s) (2.5%)". SampleReport
    // keeps its four default evaluations, so the Clinical Assessment gauges appear on this page.
    SampleReport r;
    r.artifactCount = 3;
    r.artifactPercentage = 2.5;
    // The name has outer blanks, and the full-report test expects them trimmed. Of the eight
    // comment lines, only lines one to six may show, with an ellipsis after the sixth. The factors
    // set the first and third flags, so rest and alcohol read Yes.
    return {
        "full", r.make(),
        ReportExportMetadata{QStringLiteral("  Jean Dupont "), kExamDate,
                             QStringLiteral("Line one\nLine two\nLine three\nLine four\nLine five\nLine six\n"
                                            "Line seven\nLine eight")},
        ConfoundingFactors{true, false, true, false, false}, RecordOrigin::recorded};
}

// Nothing optional: no artifacts, no norms, a blank comment, an imported file, no name.
Sample bareSample() {
    // Clearing the evaluations leaves no gauges to draw, so the Clinical Assessment heading must
    // be absent. artifactCount stays 0, so the info line gets no artifact part.
    SampleReport r;
    r.evaluations.clear();
    // A null name must print as the dash placeholder. A comment of spaces, newline and tab counts
    // as no comment. The imported origin keeps the device name out of the footer.
    return {"bare", r.make(), ReportExportMetadata{QString(), kExamDate, QStringLiteral(" \n\t ")},
            ConfoundingFactors{}, RecordOrigin::imported};
}

// A composition that yields no value becomes an empty array, which SetUp rejects with a fatal
// assertion.
QByteArray compose(const Sample &s) {
    const auto pdf = ReportPDFComposer::pdfData(s.report, s.metadata, s.factors, {}, s.origin);
    return pdf.value_or(QByteArray());
}

// Text lines of pdftotext -layout with runs of blanks made one.
QStringList layoutText(const QByteArray &pdf) {
    // The trailing "-" makes pdftotext write the text to standard output, which comes back in
    // run.out.
    const ToolRun run =
        runOnPdf(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf, {QStringLiteral("-")});
    QStringList lines;
    for (QString line : run.out.split(QLatin1Char('\n'))) {
        // simplified trims the line and turns every run of whitespace into one space, so "812
        // 74" becomes "812 74" and the footer's doubled spaces around bullets become single. Blank
        // lines are dropped.
        line = line.simplified();
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

// The expected text only has to be a substring of one line, so it must not span two lines.
bool hasLineContaining(const QStringList &lines, const QString &text) {
    for (const QString &line : lines) {
        if (line.contains(text)) return true;
    }
    return false;
}

class ReportPdf : public ::testing::Test {
  protected:
    // A missing tool skips the whole test, not just one check. A fatal failure in the loop below
    // skips the test body.
    void SetUp() override {
        for (const char *tool : {"pdfinfo", "pdftotext", "pdfimages", "pdffonts", "pdftoppm", "qpdf"}) {
            if (!hasTool(QString::fromLatin1(tool))) GTEST_SKIP() << tool << " is not installed";
        }
        // The expected page texts, such as "December 15, 2026", are U.S. English. TearDown puts
        // the C locale back afterwards.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        samples_ = {fullSample(), bareSample()};
        // pdfs_ and samples_ are filled in step: index 0 is always the full sample and index 1 the
        // bare one, and the tests rely on that order.
        for (const Sample &s : samples_) {
            pdfs_.append(compose(s));
            ASSERT_FALSE(pdfs_.last().isEmpty()) << s.name;
        }
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QList<Sample> samples_;
    QList<QByteArray> pdfs_;
};

// The page size is checked as a prefix because pdfinfo may print more after the dimensions.
// Missing Producer and CreationDate keys show the composer writes neither entry.
TEST_F(ReportPdf, OnePageOfExactlyTheReportSizeWithoutInfo) {
    for (int i = 0; i < pdfs_.size(); ++i) {
        const ToolRun info = runOnPdf(QStringLiteral("pdfinfo"), {}, pdfs_[i]);
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_EQ(pdfInfoValue(info.out, QStringLiteral("Pages")), QStringLiteral("1")) << samples_[i].name;
        EXPECT_TRUE(pdfInfoValue(info.out, QStringLiteral("Page size"))
                        .value_or(QString())
                        .startsWith(QStringLiteral("595.2 x 841.8 pts")))
            << info.out.toStdString();
        EXPECT_FALSE(pdfInfoValue(info.out, QStringLiteral("Producer")).has_value());
        EXPECT_FALSE(pdfInfoValue(info.out, QStringLiteral("CreationDate")).has_value());
    }
}

// qpdf must accept the structure, pdfimages must list no image rows, and every font row reported
// by pdffonts must say it is embedded.
TEST_F(ReportPdf, CleanVectorsWithEmbeddedFonts) {
    for (int i = 0; i < pdfs_.size(); ++i) {
        const ToolRun check = runOnPdf(QStringLiteral("qpdf"), {QStringLiteral("--check")}, pdfs_[i]);
        EXPECT_EQ(check.exitCode, 0) << samples_[i].name << check.out.toStdString()
                                     << check.err.toStdString();

        const ToolRun images = runOnPdf(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdfs_[i]);
        ASSERT_EQ(images.exitCode, 0);
        EXPECT_TRUE(tableRows(images.out).isEmpty()) << images.out.toStdString();

        const ToolRun fonts = runOnPdf(QStringLiteral("pdffonts"), {}, pdfs_[i]);
        ASSERT_EQ(fonts.exitCode, 0);
        const QStringList rows = tableRows(fonts.out);
        EXPECT_FALSE(rows.isEmpty());
        for (const QString &row : rows) {
            // name, type (one or more words), encoding, emb, sub, uni, object number, generation
            const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(cells.size(), 7) << row.toStdString();
            // Counting from the end copes with multi-word type names. In "ABCDEF+F CID TrueType
            // Identity-H yes yes yes 5 0", the fifth cell from the end is the first "yes", the emb
            // column.
            EXPECT_EQ(cells.at(cells.size() - 5), QStringLiteral("yes")) << row.toStdString();
        }
    }
}

TEST_F(ReportPdf, TextOfTheFullReport) {
    const QStringList lines = layoutText(pdfs_[0]);
    const QString joined = lines.join(QLatin1Char('\n'));
    // The amounts are rounded as the page prints them. Mean RR 812.4 prints 812 and HR 73.9 prints
    // 74. RMSSD 35.55 prints 35.5, since its double lies just under the half. LF 845.6 prints 846
    // and total 2655.9 prints 2656. The 300.4 s duration prints 5:00.
    const QStringList expected{
        QStringLiteral("RYTHMORA REPORT"),
        QStringLiteral("Jean Dupont"),
        QStringLiteral("December 15, 2026"),
        QStringLiteral("Subject: 35 – 44 years • Female • Filter: Medium • 3 artifact(s) (2.5%)"),
        QStringLiteral(
            "Confounding factors (Laborde 2017): rest ≥ 5 min: Yes • caffeine/meal < 2 h: No • alcohol < 24 "
            "h: Yes • smoking: No • training < 24 h: No"),
        QStringLiteral("Mean RR (ms) Mean HR (bpm) SDNN (ms) RMSSD (ms) pNN50 (%)"),
        QStringLiteral("812 74 42.0 35.5 12.5"),
        QStringLiteral("Frequency Bands"),
        QStringLiteral("VLF (ms²) 1234"),
        QStringLiteral("LF (ms²) 846"),
        QStringLiteral("HF (ms²) 564"),
        QStringLiteral("VHF (ms²) 12"),
        QStringLiteral("Total Power (ms²) 2656"),
        QStringLiteral("LF/HF 1.50"),
        QStringLiteral("Clinical Assessment"),
        QStringLiteral("72.4 bpm"),
        QStringLiteral("60.2 – 75.8 bpm"),
        QStringLiteral("Uncalibrated"),
        QStringLiteral("CLINICAL COMMENT"),
        QStringLiteral("Line one"),
        QStringLiteral("Line six…"),
        QStringLiteral(
            "Total beats: 369 • Duration: 5:00 • Active filter: Medium • Standard Compliant • Polar H10"),
    };
    // On failure the whole simplified page text is printed, so the line actually produced can be
    // compared.
    for (const QString &text : expected)
        EXPECT_TRUE(hasLineContaining(lines, text)) << text.toStdString() << "\n" << joined.toStdString();
    // The comment is cut after its sixth line, so neither of the last two lines may reach the
    // page.
    EXPECT_FALSE(joined.contains(QStringLiteral("Line seven")));
    EXPECT_FALSE(joined.contains(QStringLiteral("Line eight")));
}

TEST_F(ReportPdf, TextOfTheBareReport) {
    const QStringList lines = layoutText(pdfs_[1]);
    const QString joined = lines.join(QLatin1Char('\n'));
    for (const QString &text :
         {QStringLiteral("RYTHMORA REPORT"), QStringLiteral("—"),
          QStringLiteral("Subject: 35 – 44 years • Female • Filter: Medium"),
          QStringLiteral("Total beats: 369 • Duration: 5:00 • Active filter: Medium • Standard Compliant")}) {
        EXPECT_TRUE(hasLineContaining(lines, text)) << text.toStdString() << "\n" << joined.toStdString();
    }
    // "artifact" catches the info-line part, the headings catch the empty gauges and blank
    // comment, and the device name must not appear for an imported record.
    for (const QString &absent : {QStringLiteral("artifact"), QStringLiteral("Clinical Assessment"),
                                  QStringLiteral("CLINICAL COMMENT"), QStringLiteral("Polar H10")}) {
        EXPECT_FALSE(joined.contains(absent)) << absent.toStdString();
    }
    // The info line ends with the filter: no second bullet.
    for (const QString &line : lines) {
        // Exactly two bullets are allowed: one between age bracket and sex, one before the filter.
        // A third would mean an empty artifact part was still joined on.
        if (line.startsWith(QStringLiteral("Subject:"))) {
            EXPECT_EQ(line.count(QStringLiteral("•")), 2) << line.toStdString();
        }
    }
}

// pdftotext -bbox-layout boxes each word in points from the top left. On a 595.2 by 841.8 page, a
// 40 point margin gives x from 40 to 555.2 and y from 40 to 801.8.
TEST_F(ReportPdf, WordsInsideTheMarginsFooterOnTheBottomTilesInOneRow) {
    for (int i = 0; i < pdfs_.size(); ++i) {
        const ToolRun run = runOnPdf(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout")}, pdfs_[i],
                                     {QStringLiteral("-")});
        const QList<PdfLine> lines = bboxLines(run.out);
        ASSERT_FALSE(lines.isEmpty());
        // lowest starts at 0 and ends as the greatest word bottom found on the page.
        double lowest = 0;
        for (const PdfLine &line : lines) {
            for (const PdfWord &word : line.words) {
                // pdftotext boxes words by the font's ascent and descent: half a point of slack.
                EXPECT_GE(word.box.left(), 40 - 0.5) << word.text.toStdString();
                EXPECT_LE(word.box.right(), 555.2 + 0.5) << word.text.toStdString();
                EXPECT_GE(word.box.top(), 40 - 0.5) << word.text.toStdString();
                EXPECT_LE(word.box.bottom(), 801.8 + 0.5) << word.text.toStdString();
                lowest = std::max(lowest, word.box.bottom());
            }
        }
        // The footer is the lowest line and ends on the bottom margin.
        const PdfLine *footer = nullptr;
        // If several lines start with "Total beats:", the last one in pdftotext's order is taken.
        for (const PdfLine &line : lines) {
            if (line.text().startsWith(QStringLiteral("Total beats:"))) footer = &line;
        }
        ASSERT_NE(footer, nullptr) << samples_[i].name;
        EXPECT_NEAR(footer->box.bottom(), 801.8, 0.5);
        // Exact equality means no word anywhere may sit lower than the footer line's box.
        EXPECT_DOUBLE_EQ(footer->box.bottom(), lowest);

        // The five tile values on one row, left to right.
        QList<PdfWord> values;
        // Words are gathered in tile order, not page order, so the left-to-right check tests the
        // sequence. A value printed twice, such as a second "12.5", would push the count past five
        // and fail.
        for (const QString &value : {QStringLiteral("812"), QStringLiteral("74"), QStringLiteral("42.0"),
                                     QStringLiteral("35.5"), QStringLiteral("12.5")}) {
            for (const PdfWord &word : bboxWords(run.out)) {
                if (word.text == value) values.append(word);
            }
        }
        ASSERT_EQ(values.size(), 5) << samples_[i].name;
        for (int k = 1; k < 5; ++k) {
            // A 0.01 point tolerance on tops means one row. Each left edge must pass the previous
            // right edge, so tiles neither overlap nor swap.
            EXPECT_NEAR(values[k].box.top(), values[0].box.top(), 0.01);
            EXPECT_GT(values[k].box.left(), values[k - 1].box.right());
        }
    }
}

TEST_F(ReportPdf, SameInputSameBytes) {
    // Nothing of the moment (no creation date, an identifier made from the content) enters the file.
    EXPECT_EQ(compose(samples_[0]), pdfs_[0]);
}

// Blends an opaque colour at alpha over an opaque background, channel by channel. Alpha 0.2 of red
// (1, 0, 0) over white gives (1, 0.8, 0.8).
QColor over(const QColor &top, double alpha, const QColor &below) {
    const auto mix = [&](double t, double b) { return alpha * t + (1 - alpha) * b; };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())));
}

// Allows up to 4 of 255 per channel between the rendered pixel and the computed colour.
void expectNear(const QColor &actual, const QColor &expected, const char *what) {
    EXPECT_NEAR(actual.red(), expected.red(), 4) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 4) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 4) << what;
}

TEST_F(ReportPdf, PixelsOfThePage) {
    // Two pixels per point.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stem = dir.filePath(QStringLiteral("page"));
    const ToolRun run = runOnPdf(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), QStringLiteral("-singlefile")},
        pdfs_[0], {stem});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(stem + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    // At 144 dpi and 72 points per inch, each point is two pixels, so the image must be twice the
    // page size within a pixel.
    EXPECT_NEAR(image.width(), 595.2 * 2, 1.0);
    EXPECT_NEAR(image.height(), 841.8 * 2, 1.0);
    // Maps points to pixels by doubling and truncating: 100.3 pt gives pixel 200.
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); };

    // The margins are white all round.
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The 40 point margin is 80 pixels. x < 79 and x > width - 80 test slightly inside it
            // on every side, leaving a pixel of slack for antialiased edges at the border.
            const bool margin = x < 79 || x > image.width() - 80 || y < 79 || y > image.height() - 80;
            if (margin && image.pixel(x, y) != qRgb(255, 255, 255)) {
                // Only the first five stray pixels are reported one by one. stray still counts all
                // of them for the final check.
                if (++stray <= 5)
                    ADD_FAILURE() << "mark in the margin at " << x / 2.0 << ", " << y / 2.0 << " pt";
            }
        }
    }
    EXPECT_EQ(stray, 0);

    // The zones of the first gauge, as the layout places them, over the card's grey.
    const ReportPageLayout layout = layoutReportPage(ReportPDFPageView{samples_[0].report,
                                                                       ReportPDFPageMode::print,
                                                                       samples_[0].metadata,
                                                                       samples_[0].factors,
                                                                       {},
                                                                       samples_[0].origin});
    // The layout is recomputed from the same inputs in print mode, so its rectangles, in points,
    // match what was drawn.
    ASSERT_FALSE(layout.gaugeItems.isEmpty());
    const QRectF frame = layout.gaugeItems[0].frame;
    const double y = frame.center().y();
    // The first gauge is Heart Rate at 0.5 in fourEvaluations. The zone colours are the normative
    // colours blended over the card grey at 0.2, and at 0.28 for the normal zone. So 0.15, 0.40
    // and 0.85 of the width must fall in the below, normal and above zones.
    const QColor card = reportGaugeCardBackground();
    // The marker of the first card sits at 0.5; probe the zones away from it.
    expectNear(at(frame.left() + frame.width() * 0.15, y),
               over(ClinicalTheme::Normative::color(NormativeStatus::belowNormal), 0.2, card),
               "below-normal zone");
    expectNear(at(frame.left() + frame.width() * 0.40, y),
               over(ClinicalTheme::Normative::color(NormativeStatus::normal), 0.28, card), "normal zone");
    expectNear(at(frame.left() + frame.width() * 0.85, y),
               over(ClinicalTheme::Normative::color(NormativeStatus::aboveNormal), 0.2, card),
               "above-normal zone");
    // At the marker's own position, the full normal colour shows with no blend.
    expectNear(at(frame.left() + frame.width() * 0.5, y),
               ClinicalTheme::Normative::color(NormativeStatus::normal), "marker");
    // Between two cards the page is white.
    expectNear(at(layout.gaugeCards[0].right() + 5, y), QColor(Qt::white), "gap between cards");
}

// An in-memory preferences store gets pure red as its HF colour, and currentBandColors(store) goes
// to the composer. The render must then show red for HF while LF keeps its default.
TEST_F(ReportPdf, BandColoursAreTheUsersWhenThePageIsDrawn) {
    CollectedNotices notices;
    PreferencesStore store(std::make_shared<MemoryKeyValueStore>(), {},
                           PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                                               std::make_shared<SystemFolderAccess>(), notices});
    store.setSpectralHfColor(QColor(255, 0, 0));
    const Sample &s = samples_[0];
    const QByteArray pdf = ReportPDFComposer::pdfData(s.report, s.metadata, s.factors, {}, s.origin,
                                                      ClinicalTheme::Spectral::currentBandColors(store))
                               .value_or(QByteArray());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stem = dir.filePath(QStringLiteral("page"));
    const ToolRun run = runOnPdf(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-png"), QStringLiteral("-singlefile")},
        pdf, {stem});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(stem + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    // The third dot of the bands panel is HF's; four pixels per point.
    ReportPDFPageView view{
        samples_[0].report, ReportPDFPageMode::print, samples_[0].metadata, samples_[0].factors, {},
        samples_[0].origin};
    const ReportPageLayout layout = layoutReportPage(view);
    QList<QRectF> dots;
    // Only circle fills count as legend dots, and exactly four are required. A fifth circle
    // anywhere on the page would break the indexing.
    for (const ReportFill &fill : layout.fills) {
        if (fill.shape == ReportFill::Shape::circle) dots.append(fill.rect);
    }
    ASSERT_EQ(dots.size(), 4);
    // The dot centre in points times four gives its pixel at 288 dpi, and toPoint rounds it to the
    // nearest pixel.
    const QPointF hf = dots[2].center() * 4;
    expectNear(image.pixelColor(hf.toPoint()), QColor(255, 0, 0), "HF dot");
    const QPointF lf = dots[1].center() * 4;
    // LF keeping its default shows the preference changed only the HF colour.
    expectNear(image.pixelColor(lf.toPoint()), ClinicalTheme::Spectral::defaultLf(), "LF dot");
}

} // namespace
} // namespace rythmora
