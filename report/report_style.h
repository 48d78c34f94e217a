// Colours, fonts and text measurement of the report page. Everything is in page points: the PDF
// is drawn at 72 dpi, so one unit is one point, and the kit's fonts are sized in those units.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

namespace rythmora {

// Secondary texts: title, info line, confounding factors, captions, dates, footer.
const QColor &reportSecondaryGrey();
// Dividers, the "•" separators, the name prompt, the comment placeholder.
const QColor &reportRuleGrey();
const QColor &reportTileBackground();
const QColor &reportGaugeCardBackground();

// A report font: the kit's font, drawn without ligatures so that the PDF's text reads, copies
// and searches as typed ("caffeine", not "ca\uFB00eine").
QFont reportFont(QFont font);
// "The system font of size N".
QFont reportSystemFont(int size, QFont::Weight weight = QFont::Normal);

QFontMetricsF reportFontMetrics(const QFont &font);

} // namespace rythmora
