#include "report/report_text_fit.h"

#include "report/report_style.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

// Measured widths come in steps of 1/64 pt: a width counts as fitting when it is the given width
// rounded to that step. A whole step more would cross the margin.
constexpr double kWidthTolerance = 1.0 / 128;
const QString kEllipsis = QStringLiteral("…");

QString withoutTrailingSpace(QString text) {
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QChar::LineSeparator))
        text.chop(1);
    return text;
}

// The longest start of `text` (whole characters) that fits in `width` with "…" after it.
QString shortened(const QString &text, const QFont &font, double width) {
    QString kept = withoutTrailingSpace(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, kept);
    finder.toEnd();
    while (!kept.isEmpty() && reportTextWidth(kept + kEllipsis, font) > width + kWidthTolerance) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0) {
            kept.clear();
            break;
        }
        kept = withoutTrailingSpace(kept.left(previous));
        finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, kept);
        finder.toEnd();
    }
    return kept + kEllipsis;
}

} // namespace

double reportLineHeight(const QFont &font) {
    const QFontMetricsF m = reportFontMetrics(font);
    return m.ascent() + m.descent();
}

double reportAscent(const QFont &font) { return reportFontMetrics(font).ascent(); }

double reportTextWidth(const QString &text, const QFont &font) {
    return reportFontMetrics(font).horizontalAdvance(text);
}

QList<int> reportShrunkSizes(int pixelSize, double minimumScale) {
    QList<int> sizes;
    const double smallest = pixelSize * minimumScale;
    for (int size = pixelSize - 1; size >= 1 && size >= smallest - 1e-9; --size)
        sizes.append(size);
    return sizes;
}

ReportTextRun fittedLine(const QString &text, const QFont &font, const QColor &color, QPointF topLeft,
                         double maxWidth, double minimumScale) {
    const QFontMetricsF natural = reportFontMetrics(font);
    // A first letter that reaches left of its origin (a bold "J") is moved in by that much, so
    // that no ink crosses the edge the text is aligned to.
    const auto overhang = [&](const QFont &f) {
        if (text.isEmpty() || text.front().isSurrogate()) return 0.0;
        return std::max(0.0, -reportFontMetrics(f).leftBearing(text.front()));
    };
    QFont drawn = font;
    QString shown = text;
    if (natural.horizontalAdvance(text) + overhang(font) > maxWidth + kWidthTolerance) {
        for (int size : reportShrunkSizes(font.pixelSize(), minimumScale)) {
            drawn.setPixelSize(size);
            if (reportTextWidth(text, drawn) + overhang(drawn) <= maxWidth + kWidthTolerance) break;
        }
        const double room = maxWidth - overhang(drawn);
        if (reportTextWidth(shown, drawn) > room + kWidthTolerance) shown = shortened(text, drawn, room);
    }
    const double x = topLeft.x() + overhang(drawn);
    ReportTextRun run;
    run.text = shown;
    run.font = drawn;
    run.color = color;
    run.baseline = QPointF(x, topLeft.y() + natural.ascent());
    run.box = QRectF(x, topLeft.y(), reportTextWidth(shown, drawn), natural.ascent() + natural.descent());
    return run;
}

QStringList wrappedLines(const QString &text, const QFont &font, double width, int maxLines) {
    QString prepared = text;
    prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : prepared) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
            c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85))
            c = QChar::LineSeparator;
    }
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(withoutTrailingSpace(prepared.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    if (maxLines > 0 && lines.size() > maxLines) {
        lines.resize(maxLines);
        // The last kept line says that more follows.
        lines.last() = shortened(lines.last(), font, width);
    }
    return lines;
}

} // namespace rythmora
