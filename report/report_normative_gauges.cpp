/*
 * Lays out the report's clinical assessment section: a heading, then one card per normative
 * evaluation side by side in equal widths. Each card stacks a name-and-value row, a three-zone
 * gauge, and either the expected range or an uncalibrated badge. Nothing is drawn here; text runs,
 * symbols, fills, gauges and card rects are appended to the shared ReportPageLayout. Each card's
 * background fill is reserved at its place in the fill list and completed once the card's height
 * is known.
 */
#include "report/report_normative_gauges.h"

#include "model/numeric.h"
#include "report/report_style.h"
#include "report/report_text_fit.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kHeadingSpacing = 6;
constexpr double kCardSpacing = 10;
constexpr double kPadV = 6;
constexpr double kPadH = 8;
constexpr double kRowSpacing = 4;
constexpr double kCardRadius = 6;
constexpr double kMinimumScale = 0.7;
// Name, 4 pt, a space of at least 2 pt, 4 pt, value.
constexpr double kNameValueGap = 4 + 2 + 4;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The run's box spans from the ascent above the baseline to the descent below it, as wide as the
// text's advance.
ReportTextRun runAt(const QString &text, const QFont &font, const QColor &colour, double x,
                    double baselineY) {
    const QFontMetricsF m = reportFontMetrics(font);
    ReportTextRun run;
    run.text = text;
    run.font = font;
    run.color = colour;
    run.baseline = QPointF(x, baselineY);
    run.box = QRectF(x, baselineY - m.ascent(), m.horizontalAdvance(text), m.ascent() + m.descent());
    return run;
}

// Name and value on one baseline: both shrink together (to 0.7), then the name is shortened.
double layoutNameRow(const MetricNormativeEvaluation &e, double x, double top, double width,
                     ReportPageLayout &out) {
    const QFont nameFont = reportSystemFont(8, QFont::DemiBold);
    const QFont valueFont = reportSystemFont(9, QFont::Bold);
    const QString name = e.metricName;
    const QString value = e.formattedMeasuredValue();
    const double ascent = std::max(reportAscent(nameFont), reportAscent(valueFont));
    const double descent = std::max(reportLineHeight(nameFont) - reportAscent(nameFont),
                                    reportLineHeight(valueFont) - reportAscent(valueFont));
    const double baseline = top + ascent;

    // Both step down together, the value keeping its proportion to the name.
    QFont nf = nameFont;
    QFont vf = valueFont;
    const auto fits = [&] {
        return reportTextWidth(name, nf) + reportTextWidth(value, vf) + kNameValueGap <= width;
    };
    if (!fits()) {
        // Each name size tried sets the value to the same proportion of it as in the starting
        // fonts. If no size fits, the last one tried stays, and the texts are shortened below.
        for (int size : reportShrunkSizes(nameFont.pixelSize(), kMinimumScale)) {
            nf.setPixelSize(size);
            vf.setPixelSize(clampedInt(double(size) * valueFont.pixelSize() / nameFont.pixelSize(), 1));
            if (fits()) break;
        }
    }

    // The value is fitted to the full width first, then right-aligned; the name gets what is left
    // after the gap, left-aligned on the same baseline.
    ReportTextRun valueRun = fittedLine(value, vf, QColor(Qt::black), QPointF(x, 0), width);
    const double valueWidth = valueRun.box.width();
    valueRun = runAt(valueRun.text, vf, QColor(Qt::black), x + width - valueWidth, baseline);
    const double nameRoom = std::max(0.0, width - valueWidth - kNameValueGap);
    const ReportTextRun fittedName = fittedLine(name, nf, QColor(Qt::black), QPointF(x, 0), nameRoom);
    // An empty name adds no run, but the value is always added.
    if (!name.isEmpty()) out.texts.append(runAt(fittedName.text, nf, QColor(Qt::black), x, baseline));
    out.texts.append(valueRun);
    return ascent + descent;
}

// The warning symbol and "Uncalibrated", shrinking together.
void layoutBadge(double x, double top, double width, ReportPageLayout &out) {
    const QString symbol = QStringLiteral("exclamationmark.triangle.fill");
    const QFont font = reportSystemFont(7, QFont::Bold);
    const QString text = localizedText("Uncalibrated");
    const double baseline = top + reportAscent(font);
    // A symbol "in the font" stands on the baseline and is a little taller than the capitals.
    const auto symbolBox = [&](const QFont &f) {
        // The symbol is 1.2 times the font's cap height, with its bottom on the baseline.
        return symbolSize(symbol, reportFontMetrics(f).capHeight() * 1.2);
    };
    const auto naturalWidth = [&](const QFont &f) {
        // Symbol, a 3-unit gap, then the text.
        return symbolBox(f).width() + 3 + reportTextWidth(text, f);
    };
    QFont f = font;
    if (naturalWidth(f) > width) {
        for (int size : reportShrunkSizes(font.pixelSize(), kMinimumScale)) {
            f.setPixelSize(size);
            if (naturalWidth(f) <= width) break;
        }
    }
    const QSizeF box = symbolBox(f);
    out.symbols.append(
        ReportSymbol{symbol, QRectF(QPointF(x, baseline - box.height()), box), reportSecondaryGrey()});
    const double textX = x + box.width() + 3;
    const ReportTextRun fitted =
        fittedLine(text, f, reportSecondaryGrey(), QPointF(textX, 0), std::max(0.0, x + width - textX));
    out.texts.append(runAt(fitted.text, f, reportSecondaryGrey(), textX, baseline));
}

} // namespace

// An unavailable evaluation gets the grey marker, whatever its status.
QColor reportGaugeMarkerColour(const MetricNormativeEvaluation &evaluation) {
    return evaluation.isAvailable ? ClinicalTheme::Normative::color(evaluation.status)
                                  : reportSecondaryGrey();
}

QRectF ReportPDFNormativeGauges::layout(QPointF topLeft, double width, ReportPageLayout &out) const {
    // With no evaluations, nothing is appended and the rect is empty; the division by the card
    // count below never sees zero.
    if (evaluations.isEmpty()) return {};
    const QFont headingFont = reportFont(textFont(TextStyle::caption, QFont::DemiBold));
    out.texts.append(
        fittedLine(localizedText("Clinical Assessment"), headingFont, reportSecondaryGrey(), topLeft, width));
    const double cardsTop = topLeft.y() + reportLineHeight(headingFont) + kHeadingSpacing;

    const qsizetype n = evaluations.size();
    // Cards share the width equally whatever their texts.
    const double cardWidth = (width - static_cast<double>(n - 1) * kCardSpacing) / static_cast<double>(n);
    const double innerWidth = std::max(0.0, cardWidth - 2 * kPadH);
    const QFont rangeFont = reportSystemFont(7);
    double bottom = cardsTop;
    for (qsizetype i = 0; i < n; ++i) {
        const MetricNormativeEvaluation &e = evaluations.at(i);
        const double left = topLeft.x() + static_cast<double>(i) * (cardWidth + kCardSpacing);
        const double x = left + kPadH;
        double y = cardsTop + kPadV;
        // The index is kept because the fill list may grow before the card's rect is known.
        const qsizetype fillIndex = out.fills.size();
        out.fills.append(ReportFill{}); // the card's background, sized below

        y += layoutNameRow(e, x, y, innerWidth, out) + kRowSpacing;

        ReportGauge gauge;
        gauge.frame = QRectF(x, y, innerWidth, kReportGaugeHeight);
        gauge.position = e.normalizedGaugePosition;
        gauge.belowColour = withAlpha(ClinicalTheme::Normative::color(NormativeStatus::belowNormal), 0.2);
        gauge.normalColour = withAlpha(ClinicalTheme::Normative::color(NormativeStatus::normal), 0.28);
        gauge.aboveColour = withAlpha(ClinicalTheme::Normative::color(NormativeStatus::aboveNormal), 0.2);
        gauge.markerColour = reportGaugeMarkerColour(e);
        // An unavailable evaluation's gauge is drawn faded at 0.45 opacity.
        gauge.opacity = e.isAvailable ? 1.0 : 0.45;
        out.gaugeItems.append(gauge);
        y += kReportGaugeHeight + kRowSpacing;

        if (e.isAvailable) {
            out.texts.append(fittedLine(e.formattedExpectedRange(), rangeFont, reportSecondaryGrey(),
                                        QPointF(x, y), innerWidth, kMinimumScale));
        } else {
            layoutBadge(x, y, innerWidth, out);
        }
        // Both branches advance by the range font's line height, so cards with a badge and cards
        // with a range end at the same height.
        y += reportLineHeight(rangeFont) + kPadV;

        const QRectF card(left, cardsTop, cardWidth, y - cardsTop);
        out.fills[fillIndex] =
            ReportFill{ReportFill::Shape::roundedRectangle, card, reportGaugeCardBackground(), kCardRadius};
        out.gaugeCards.append(card);
        bottom = std::max(bottom, card.bottom());
    }
    // The section runs from the heading's top to the lowest card's bottom.
    return QRectF(topLeft.x(), topLeft.y(), width, bottom - topLeft.y());
}

} // namespace rythmora
