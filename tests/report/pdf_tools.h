// Runs poppler-utils and qpdf on PDF bytes and reads their answers, so that tests look at a
// report the way a person's tools do.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace rythmora::testsupport {

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

bool hasTool(const QString &program);
// Writes the bytes to a temporary file and runs the program with the arguments and that file's
// path (and `trailing` after it).
ToolRun runOnPdf(const QString &program, const QStringList &arguments, const QByteArray &pdf,
                 const QStringList &trailing = {});

// "Key: value" lines of pdfinfo.
std::optional<QString> pdfInfoValue(const QString &pdfinfoOutput, const QString &key);

struct PdfWord {
    QString text;
    QRectF box; // points, y down from the top of the page
};
struct PdfLine {
    QList<PdfWord> words;
    QRectF box;
    QString text() const;
};
// The words of `pdftotext -bbox-layout`, grouped in its lines, in reading order.
QList<PdfLine> bboxLines(const QString &xhtml);
QList<PdfWord> bboxWords(const QString &xhtml);

// Rows of a tool's table after its two heading lines (pdfimages -list, pdffonts).
QStringList tableRows(const QString &output);

} // namespace rythmora::testsupport
