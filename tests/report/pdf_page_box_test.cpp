/*
 * Checks withExactPageBox against PDFs that QPdfWriter makes in memory. Each corrected file is
 * inspected by external tools: pdfinfo for page size, page count and information entries,
 * pdftotext for where the word lands, and qpdf for structure. The fixture skips its tests when any
 * of the three tools is missing. The last test uses no fixture and no tool, so the refusal cases
 * run everywhere.
 */
#include "report/pdf_page_box.h"
#include "tests/report/pdf_tools.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::bboxWords;
using testsupport::hasTool;
using testsupport::pdfInfoValue;
using testsupport::runOnPdf;

// A fractional size in points, so any writer that rounds the box to whole points no longer matches
// it.
const QSizeF kPage(595.2, 841.8);

// What Qt's writer makes of the page: a word near the top and, when asked, a second page.
QByteArray qtPdf(int pages = 1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so the text position (40, 100) and
        // kPage share the same units.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(kPage, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        // The painter is destroyed before the writer at the end of the inner scope, which finishes
        // the PDF; buffer.data() read inside the scope would give an unfinished file.
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        for (int i = 0; i < pages; ++i) {
            // newPage is called only between pages, so qtPdf(2) has exactly two pages, each
            // showing "Marker".
            if (i > 0) writer.newPage();
            painter.drawText(QPointF(40, 100), QStringLiteral("Marker"));
        }
    }
    return buffer.data();
}

class PdfPageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so no test in this fixture reports a failure
        // just because a tool is absent.
        for (const char *tool : {"pdfinfo", "pdftotext", "qpdf"}) {
            if (!hasTool(QString::fromLatin1(tool))) GTEST_SKIP() << tool << " is not installed";
        }
    }
};

TEST_F(PdfPageBoxTest, ExactBoxAndNoInfoAfterTheCorrection) {
    // Qt 6.4 writes this page as 595 x 842 pt with a Producer entry; whatever a later Qt writes,
    // the corrected file has the exact box and no information dictionary.
    const QByteArray original = qtPdf();
    const auto fixed = withExactPageBox(original, kPage);
    ASSERT_TRUE(fixed.has_value());
    const auto after = runOnPdf(QStringLiteral("pdfinfo"), {}, *fixed);
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    // pdfinfo adds the nearest standard name, "(A4)".
    EXPECT_TRUE(pdfInfoValue(after.out, QStringLiteral("Page size"))
                    .value_or(QString())
                    .startsWith(QStringLiteral("595.2 x 841.8 pts")))
        << after.out.toStdString();
    EXPECT_EQ(pdfInfoValue(after.out, QStringLiteral("Pages")), QStringLiteral("1"));
    for (const char *key : {"Producer", "Creator", "Title", "CreationDate"}) {
        EXPECT_FALSE(pdfInfoValue(after.out, QString::fromLatin1(key)).has_value()) << key;
    }
    // qpdf --check exits with 0 only when it finds no structural errors in the corrected file.
    const auto check = runOnPdf(QStringLiteral("qpdf"), {QStringLiteral("--check")}, *fixed);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST_F(PdfPageBoxTest, DrawingKeepsItsDistanceFromTheTopEdge) {
    const QByteArray original = qtPdf();
    const auto fixed = withExactPageBox(original, kPage);
    ASSERT_TRUE(fixed.has_value());
    const QStringList args{QStringLiteral("-bbox-layout"), QStringLiteral("-q")};
    // Arguments come before the temporary file name and trailing ones after it, so "-" sends
    // pdftotext's XHTML to standard output.
    const auto before = bboxWords(runOnPdf(QStringLiteral("pdftotext"), args, original, {"-"}).out);
    const auto after = bboxWords(runOnPdf(QStringLiteral("pdftotext"), args, *fixed, {"-"}).out);
    // A single word is expected on each side, so index 0 is "Marker" in both files.
    ASSERT_EQ(before.size(), 1);
    ASSERT_EQ(after.size(), 1);
    // Without the shift the word would sit 0.2 pt higher on the shorter page.
    EXPECT_NEAR(after[0].box.top(), before[0].box.top(), 0.01);
    EXPECT_NEAR(after[0].box.left(), before[0].box.left(), 0.01);
}

TEST_F(PdfPageBoxTest, TheSameInputGivesTheSameBytes) {
    const QByteArray original = qtPdf();
    // Two calls on the same input must match byte for byte, so no time stamp or random identifier
    // can enter the output.
    EXPECT_EQ(withExactPageBox(original, kPage), withExactPageBox(original, kPage));
}

TEST(PdfPageBox, RefusesWhatIsNotOneReadablePage) {
    const struct {
        const char *name;
        QByteArray bytes;
        QSizeF size;
    } cases[] = {
        {"empty", QByteArray(), kPage},          {"not a pdf", QByteArrayLiteral("hello, world"), kPage},
        {"cut short", qtPdf().left(400), kPage}, {"two pages", qtPdf(2), kPage},
        {"no size", qtPdf(), QSizeF(0, 841.8)},  {"nan size", qtPdf(), QSizeF(595.2, std::nan(""))},
    };
    // Covers empty input, non-PDF bytes, a PDF cut at 400 bytes, two pages, a zero width and a NaN
    // height; each must give no value.
    for (const auto &c : cases)
        EXPECT_FALSE(withExactPageBox(c.bytes, c.size).has_value()) << c.name;
}

} // namespace
} // namespace rythmora
