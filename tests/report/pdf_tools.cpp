/*
 * Lets the PDF tests run command-line tools on PDF bytes and read what they print. runOnPdf writes
 * the bytes to a temporary file, runs the program on it and collects the exit code and both output
 * streams. pdfInfoValue then reads "Key: value" lines from pdfinfo. bboxLines and bboxWords turn
 * pdftotext's bounding-box XHTML into lines and words with rectangles, and tableRows splits table
 * output into rows.
 */
#include "tests/report/pdf_tools.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QXmlStreamReader>

namespace rythmora::testsupport {

bool hasTool(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

ToolRun runOnPdf(const QString &program, const QStringList &arguments, const QByteArray &pdf,
                 const QStringList &trailing) {
    ToolRun run;
    QTemporaryFile file(QStringLiteral("report-XXXXXX.pdf"));
    // Flushing before the tool starts ensures it reads every byte; on any write failure the run
    // returns before started is set.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) return run;
    QProcess process;
    process.start(program, QStringList(arguments) << file.fileName() << trailing);
    if (!process.waitForStarted(10000)) return run;
    run.started = true;
    process.waitForFinished(60000);
    // A crash is reported as exit code -1 rather than as whatever exit code the process held.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::optional<QString> pdfInfoValue(const QString &output, const QString &key) {
    // The colon keeps "Page" from matching a "Pages:" line; "Pages:      1" gives "1".
    const QString prefix = key + QLatin1Char(':');
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
    }
    return std::nullopt;
}

QString PdfLine::text() const {
    QStringList parts;
    for (const PdfWord &w : words)
        parts << w.text;
    return parts.join(QLatin1Char(' '));
}

namespace {
// A missing attribute converts to 0, so its coordinate becomes 0.
QRectF boxOf(const QXmlStreamAttributes &a) {
    const double x0 = a.value(QStringLiteral("xMin")).toDouble();
    const double y0 = a.value(QStringLiteral("yMin")).toDouble();
    const double x1 = a.value(QStringLiteral("xMax")).toDouble();
    const double y1 = a.value(QStringLiteral("yMax")).toDouble();
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}
} // namespace

QList<PdfLine> bboxLines(const QString &xhtml) {
    QList<PdfLine> lines;
    QXmlStreamReader xml(xhtml);
    while (!xml.atEnd()) {
        xml.readNext();
        // Word elements that come before any line element have no line to join and are dropped.
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("line")) {
            lines.append(PdfLine{{}, boxOf(xml.attributes())});
        } else if (xml.name() == QLatin1String("word") && !lines.isEmpty()) {
            PdfWord word;
            word.box = boxOf(xml.attributes());
            // readElementText reads to the word's end tag, so its text is not visited again by the
            // loop.
            word.text = xml.readElementText();
            lines.last().words.append(word);
        }
    }
    return lines;
}

QList<PdfWord> bboxWords(const QString &xhtml) {
    QList<PdfWord> words;
    for (const PdfLine &line : bboxLines(xhtml))
        words += line.words;
    return words;
}

QStringList tableRows(const QString &output) {
    // Empty lines are removed first, then the first two remaining lines are skipped; with fewer
    // than three lines the result is empty.
    QStringList rows = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return rows.mid(2);
}

} // namespace rythmora::testsupport
