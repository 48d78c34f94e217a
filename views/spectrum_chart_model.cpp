/*
 * Lays out the spectrum plot inside a chart's bounds and builds its axis marks and the breathing
 * label. spectrumChartFrame reserves room around the plot: at least half a label above it, a tick,
 * gap and label below it, the widest value label on the right, and half a frequency label on the
 * left. It chooses value ticks to fit the plot's height and maps 0 to kSpectrumTopFrequency across
 * and the value domain up. spectrumAxisMarks draws from the frame's stored ticks and step, so the
 * labels it writes are the same strings the frame measured.
 */
#include "views/spectrum_chart_model.h"

#include "charts/plot_ticks.h"
#include "model/frequency_band_cutoffs.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/spectrum_texts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr int kDesiredValueTicks = 5;
constexpr double kTickLength = 4;
constexpr double kLabelGap = 2;
constexpr double kValueLabelGap = 6;
constexpr double kValueLabelMinGap = 2;
constexpr double kFrequencyLabelMinGap = 8; // between neighbouring frequency labels

QColor gridColor() { return withOpacity(secondaryForeground(), 0.35); }

} // namespace

QFont spectrumAxisFont() { return systemFont(10); }

ClosedRange automaticValueDomain(double maximum) {
    // A maximum that is infinite, NaN, zero or negative gives the fixed 0–1 axis.
    if (!std::isfinite(maximum) || !(maximum > 0)) return {0, 1};
    const double step = plot::niceTickStep(0, maximum, kDesiredValueTicks);
    if (!(step > 0)) return {0, maximum};
    // The top rounds up to a whole number of steps, and the 1e-9 stops an exact multiple from
    // climbing one step higher. With a step of 0.1 and a maximum of 0.37, 3.7 rounds up to 4,
    // giving a top of 0.4.
    const double top = std::ceil(maximum / step - 1e-9) * step;
    return {0, std::max(top, maximum)};
}

QString valueAxisLabel(double value, double step) {
    if (!std::isfinite(value)) return kMissingValueText;
    if (value == 0) return QStringLiteral("0");
    // A missing step, or one of 1 or more, means whole-number labels.
    if (!(step > 0) || step >= 1) return roundedText(value);
    if (step >= 1e-4) {
        // The decimals follow the step's size: a step of 0.05 gives −log10 ≈ 1.30, which rounds up
        // to 2 decimals, and 0.1 gives exactly 1; the result is kept between 1 and 4.
        const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 1, 4);
        return fixedText(value, decimals);
    }
    // Steps below 1e-4 would need more than four decimals, so they switch to one-decimal exponent
    // form.
    return formatText(u"%.1e", std::vector<FormatArgument>{FormatArgument(value)});
}

SpectrumChartFrame spectrumChartFrame(const QRectF &bounds, ClosedRange valueDomain,
                                      const SpectrumChartInsets &insets) {
    SpectrumChartFrame frame;
    frame.bounds = bounds;
    const QFontMetricsF metrics(spectrumAxisFont());
    // The bottom always has room for a tick, the gap and one label line, even when the caller asks
    // for less.
    const double bottom = std::max(insets.bottom, kTickLength + kLabelGap + metrics.height());
    // Half a label's height above the plot keeps the top value label whole.
    const double top = std::max(insets.top, metrics.height() / 2);
    // The value labels keep apart by their height: as many as the plot's height has room for.
    frame.valueTicks =
        plot::valueAxisTicks(valueDomain.lower, valueDomain.upper, bounds.height() - top - bottom,
                             metrics.height(), kValueLabelMinGap, kDesiredValueTicks);
    // The step comes from the first two ticks; with fewer than two, a nice step over the whole
    // domain is used so the labels still get suitable decimals.
    frame.valueTickStep = frame.valueTicks.size() >= 2
                              ? frame.valueTicks[1] - frame.valueTicks[0]
                              : plot::niceTickStep(valueDomain.lower, valueDomain.upper, kDesiredValueTicks);

    double labelWidth = 0;
    for (double tick : frame.valueTicks)
        labelWidth =
            std::max(labelWidth, metrics.horizontalAdvance(valueAxisLabel(tick, frame.valueTickStep)));
    // The right inset is the widest label among all value ticks, plus the gap before it and 2 px
    // to spare.
    const double right = labelWidth + kValueLabelGap + 2;
    // The first and last frequency labels are centred on the plot's edges: half a label beyond it.
    const double left = metrics.horizontalAdvance(QStringLiteral("0.00 Hz")) / 2 + 1;
    const QRectF plotRect = bounds.adjusted(left, top, -right, -bottom);
    // When the bounds are too small for the insets, the plot becomes a zero-size rect at the
    // top-left, and spectrumAxisMarks then returns no marks.
    frame.geometry =
        plot::PlotGeometry(plotRect.isValid() ? plotRect : QRectF(bounds.topLeft(), QSizeF(0, 0)),
                           {0, kSpectrumTopFrequency}, valueDomain);
    return frame;
}

plot::Marks spectrumAxisMarks(const SpectrumChartFrame &frame) {
    plot::Marks marks;
    const plot::PlotGeometry &g = frame.geometry;
    const QRectF plot = g.plotRect();
    if (plot.width() <= 0 || plot.height() <= 0) return marks;
    const QFont font = spectrumAxisFont();
    const plot::StrokeStyle grid(gridColor(), 0.5);
    const plot::StrokeStyle tick(gridColor(), 1);

    for (double value : frame.valueTicks) {
        const double y = g.pixelY(value);
        marks.push_back(
            plot::RuleMark{QStringLiteral("axis.y.grid"), QLineF(plot.left(), y, plot.right(), y), grid});
        marks.push_back(plot::TextMark{QStringLiteral("axis.y.label"),
                                       valueAxisLabel(value, frame.valueTickStep),
                                       QPointF(plot.right() + kValueLabelGap, y),
                                       Qt::AlignLeft | Qt::AlignVCenter, font, secondaryForeground()});
    }
    // Frequency labels are gathered apart from the grid marks so they can be thinned on their
    // final, shifted positions and then added after all grid lines.
    QList<plot::TextMark> labels;
    for (double value : kFrequencyAxisMarks) {
        const std::optional<QString> label = frequencyAxisLabel(value);
        const double x = g.pixelX(value);
        marks.push_back(
            plot::RuleMark{QStringLiteral("axis.x.grid"), QLineF(x, plot.top(), x, plot.bottom()), grid});
        marks.push_back(plot::RuleMark{QStringLiteral("axis.x.tick"),
                                       QLineF(x, plot.bottom(), x, plot.bottom() + kTickLength), tick});
        // A mark with no label still gets its grid line and tick.
        if (!label) continue;
        plot::TextMark text{
            QStringLiteral("axis.x.label"),  *label, QPointF(x, plot.bottom() + kTickLength + kLabelGap),
            Qt::AlignHCenter | Qt::AlignTop, font,   secondaryForeground()};
        // Labels that would leave the chart are moved in, as the toolkit places them.
        const QRectF r = plot::textMarkRect(text);
        // A label sticking out past the left or right edge is moved inward by exactly the
        // overflow, so its rect ends on that edge.
        if (r.left() < frame.bounds.left())
            text.anchor.setX(text.anchor.x() + frame.bounds.left() - r.left());
        if (r.right() > frame.bounds.right())
            text.anchor.setX(text.anchor.x() - (r.right() - frame.bounds.right()));
        labels.push_back(text);
    }
    // On a narrow chart every other label (or fewer) is shown, never two running together.
    QList<std::pair<double, double>> extents;
    for (const plot::TextMark &text : labels) {
        const QRectF r = plot::textMarkRect(text);
        extents.push_back({r.left(), r.right()});
    }
    // Only the indices returned for an 8 px minimum gap are drawn, in their original order.
    for (qsizetype i : plot::thinnedLabelIndices(extents, kFrequencyLabelMinGap))
        marks.push_back(labels[i]);
    return marks;
}

plot::AnnotationBox respirationRateLabelBox(double hz, double cyclesPerMinute, bool isSlowBreathingBias) {
    const QColor indigo = systemColor(SystemColor::indigo);
    plot::AnnotationLine line;
    line.spacing = 3;
    line.runs = {plot::AnnotationRun::makeSymbol(respirationRateSymbolName(isSlowBreathingBias),
                                                 systemFont(8), indigo),
                 plot::AnnotationRun::makeText(respirationRateLabelText(hz, cyclesPerMinute),
                                               systemFont(9, QFont::Bold, FontDesign::monospaced), indigo)};
    plot::AnnotationBox box;
    box.lines = {line};
    // The padding is wider sideways than vertically, which keeps the box a low pill around a
    // single line.
    box.padding = QMarginsF(6, 2, 6, 2);
    box.shape = plot::BoxShape::roundedRect;
    box.cornerRadius = 4;
    box.fills = {withOpacity(indigo, 0.18)};
    box.border = plot::StrokeStyle(withOpacity(indigo, 0.85), 1);
    return box;
}

plot::SymbolPainter viewSymbolPainter() {
    // Adapts the application's paintSymbol to the plot library's SymbolPainter type, so marks that
    // carry a symbol name draw the application's symbols.
    return [](QPainter &painter, const QString &name, const QRectF &box, const QColor &color) {
        paintSymbol(painter, name, box, color);
    };
}

} // namespace rythmora
