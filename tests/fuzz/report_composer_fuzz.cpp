// The report page takes texts the user typed or pasted: the patient's name, the comment and the
// marker labels, of any length and Unicode class (bidirectional controls, lone surrogates,
// combining runs, line and paragraph separators, NULs). However they look, the page stays one
// page: every text run lies within the margins and above the footer, and the composed PDF (for a
// cheap subset of inputs) holds exactly one page.
//
// Input layout: byte 0 flags (bit 0 compose the PDF, bit 1 edit mode), then three texts separated
// by 0xFF bytes (name, comment, marker labels split at 0xFE), read as UTF-16 code units drawn from
// the bytes so that any code point, lone surrogates included, can appear.
#include "report/report_page.h"
#include "report/report_pdf_composer.h"
#include "tests/report/report_samples.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

QGuiApplication &application() {
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Bytes into UTF-16: a byte below 0x80 is itself; a lead byte ≥ 0x80 takes the next byte too and
// picks from the awkward parts of Unicode.
QString textOf(const uint8_t *data, size_t size) {
    static const char16_t awkward[] = {
        0x202E, 0x202D, 0x2066, 0x2069, 0x200F, 0x200E, 0x061C, // bidirectional controls
        0xD800, 0xDBFF, 0xDC00, 0xDFFF,                         // surrogates, alone or paired
        0x0300, 0x0336, 0x20DD, 0x1AB0,                         // combining marks
        0x2028, 0x2029, 0x0085, 0x000B, 0x000C, 0x000D,         // line and paragraph breaks
        0x0000, 0x00AD, 0x200B, 0xFEFF, 0xFFFD, 0xFFFF,         // invisible and odd
        0x0627, 0x05D0, 0x4E00, 0xAC00, 0x0E01, 0x0915,         // other scripts
        0xFDFD, 0x2E3B, 0xA9C5,                                 // very wide glyphs
    };
    QString text;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            text.append(QChar(b));
        } else if (b < 0xC0) {
            text.append(QChar(awkward[b % std::size(awkward)]));
        } else if (i + 1 < size) {
            text.append(QChar(static_cast<char16_t>(((b & 0x3F) << 10) | (data[++i] << 2))));
        }
    }
    return text;
}

// By the edges: a run of nothing but invisible characters has no width, which QRectF::contains
// would count as outside.
bool inside(const QRectF &box, const QRectF &area) {
    return box.left() >= area.left() && box.right() <= area.right() && box.top() >= area.top() &&
           box.bottom() <= area.bottom();
}

} // namespace

// Fontconfig keeps its caches to the end of the process, which the leak check at exit reports.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    application();
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    QList<QString> parts;
    size_t start = 1;
    for (size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            parts.append(textOf(data + start, i - start));
            start = i + 1;
        }
    }
    while (parts.size() < 3)
        parts.append(QString());

    ReportExportMetadata metadata{parts[0], QDateTime(QDate(2026, 12, 15), QTime(9, 30)), parts[1]};
    QList<ChronogramMarker> markers;
    int index = 0;
    for (const QString &label : parts[2].split(QChar(0x00FE)))
        markers.append({QUuid::createUuid(), 10.0 * ++index, std::nullopt, label});
    const ClinicalAnalysisReport report = testsupport::SampleReport{}.make();

    const ReportPDFPageMode mode = (flags & 2) ? ReportPDFPageMode::edit : ReportPDFPageMode::print;
    const ReportPageLayout layout = layoutReportPage(
        ReportPDFPageView{report, mode, metadata, ConfoundingFactors{true, false, true, false, false},
                          markers, RecordOrigin::recorded});
    const QRectF content = layout.content.adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const ReportTextRun &run : layout.texts) {
        check(inside(run.box, content));
        if (run.box.top() < layout.footer.top()) check(run.box.bottom() <= layout.footerDivider.top() + 0.01);
    }
    for (const ReportFill &fill : layout.fills)
        check(inside(fill.rect, content));

    if (flags & 1) {
        const std::optional<QByteArray> pdf =
            ReportPDFComposer::pdfData(report, metadata, ConfoundingFactors{true, false, true, false, false},
                                       markers, RecordOrigin::recorded);
        check(pdf.has_value() && pdf->startsWith("%PDF-"));
        // One page object: "/Type /Page" but not "/Type /Pages".
        qsizetype pages = 0;
        for (qsizetype at = pdf->indexOf("/Type /Page"); at >= 0; at = pdf->indexOf("/Type /Page", at + 1)) {
            if (pdf->mid(at + 11, 1) != "s") ++pages;
        }
        check(pages == 1);
        check(!ReportPDFComposer::suggestedFileName(metadata.patientName, metadata.examDate).isEmpty());
    }
    return 0;
}
