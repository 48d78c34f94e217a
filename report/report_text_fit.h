// Fitting text into the report's boxes: one line shrunk and then shortened, or several wrapped
// lines. All in page points.
#pragma once

#include "report/report_page.h"

#include <QStringList>

namespace rythmora {

// Ascent plus descent of the font on the page.
double reportLineHeight(const QFont &font);
double reportAscent(const QFont &font);
double reportTextWidth(const QString &text, const QFont &font);

// Fonts come in whole pixel sizes (one pixel is one point on the page): text that shrinks steps
// down through them, from the size below `pixelSize` to the smallest at or above `minimumScale`
// of it.
QList<int> reportShrunkSizes(int pixelSize, double minimumScale);

// One line whose box starts at `topLeft`: as it is when it fits in `maxWidth`, else drawn at the
// largest shrunk size that fits on the same baseline, and ends with "…" when even the smallest is
// too wide. The box keeps the natural line height.
ReportTextRun fittedLine(const QString &text, const QFont &font, const QColor &color, QPointF topLeft,
                         double maxWidth, double minimumScale = 1.0);

// The lines of `text` wrapped at word boundaries (anywhere inside a word longer than a line) to
// `width`; line breaks in the text are kept. At most `maxLines` (when positive): the last kept
// line then ends with "…".
QStringList wrappedLines(const QString &text, const QFont &font, double width, int maxLines = 0);

} // namespace rythmora
