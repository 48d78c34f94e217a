// Colours, fonts and text measurement of the report page. Everything is in page points: the PDF
// is drawn at 72 dpi, so one unit is one point.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

class QPaintDevice;

namespace rythmora {

// Secondary texts: title, info line, confounding factors, captions, dates, footer.
const QColor &reportSecondaryGrey();
// Dividers, the "•" separators, the name prompt, the comment placeholder.
const QColor &reportRuleGrey();
const QColor &reportTileBackground();
const QColor &reportGaugeCardBackground();

// The report's text face at `pointSize` page points.
QFont reportFont(double pointSize, QFont::Weight weight = QFont::Normal);

// Metrics of a report font on the page (72 dpi), whatever the screen's resolution.
QFontMetricsF reportFontMetrics(const QFont &font);
// A 72-dpi device for text layouts that need one.
const QPaintDevice *reportMetricsDevice();

// The font to hand to a painter on `device` so that text keeps its size in page units there
// (a widget's 96 dpi would otherwise enlarge it by a third).
QFont reportFontForDevice(const QFont &font, const QPaintDevice *device);

} // namespace rythmora

// STAND-IN until the UI kit's clinical palette lands.
#include "model/normative_evaluation.h"
#include <QString>
namespace rythmora {
QColor reportBandColour(const QString &bandName);
QColor reportNormativeColour(NormativeStatus status);
} // namespace rythmora
