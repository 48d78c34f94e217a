/*
 * Turns a clinical analysis session into the full-record chronogram: beat times, axis domains, a
 * layout and the lists of marks the plot core draws. `chronogramSeries` gives the beat times and
 * both domains, `layoutChronogram` stacks the header, the optional window row and the plot, and
 * the mark builders read that layout's plot geometry; without a geometry they return no plot
 * marks. `buildChronogramLayers` also reads the `FullChartViewState` (window drag, hovered edge,
 * dragged or draft marker) and splits its output into marks under the data, the data and marks
 * over it. `buildChronogramMarks` joins those three lists in that order. The legend, the
 * window-row texts and the applied window are worked out the same way by layout and drawing, so
 * positions and contents stay in step.
 */
#include "charts/full_session_chart_model.h"

#include "charts/chart_style.h"
#include "charts/column_decimator.h"
#include "charts/plot_decimation.h"
#include "charts/plot_ticks.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace rythmora {

namespace {

constexpr double kLegendSpacing = 16;
constexpr double kLegendInnerSpacing = 4;
constexpr double kLegendDot = 8;
constexpr double kTitleLegendGap = 8;
constexpr double kWindowRowSpacing = 8;
constexpr double kLabelSpacing = 4; // between a label's symbol and its text
constexpr double kTickLength = 4;
constexpr double kTickLabelGap = 2;
constexpr double kXLabelMinGap = 8;
constexpr double kYLabelMinGap = 2;
constexpr double kYTickSpacing = 44; // about one y value per this many points of height
constexpr double kFlagAboveBottom = 10;
// The largest number of equal parts a missed-beat interval is tested for in `chronogramBeatTimes`
// (n runs from 2 to this).
constexpr double kMaxSplitParts = 5;

QFont titleFont() { return textFont(TextStyle::subheadline, QFont::DemiBold); }
QFont captionFont() { return textFont(TextStyle::caption2); }
QFont captionBoldFont() { return textFont(TextStyle::caption2, QFont::DemiBold); }
// Used for the times and duration in the window row and, at 17 points, in the drag readout.
QFont monoFont() { return systemFont(10, QFont::DemiBold, FontDesign::monospaced); }
QFont axisFont() { return textFont(TextStyle::caption2); }

// Widths are horizontal advances in points, the same unit the layout uses for every offset.
double textWidth(const QFont &font, const QString &text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}
double lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }

// The symbol of a label is as high as its font's ascent (the plot core draws it so).
double symbolSide(const QFont &font) { return QFontMetricsF(font).ascent(); }

// Must agree with where `buildChronogramLayers` starts an item's text: after the flag symbol's
// side for the markers item, after the dot for the others, then `kLegendInnerSpacing`.
double legendItemWidth(const LegendItem &item) {
    const double mark =
        item.kind == LegendItem::Kind::markers ? symbolSide(systemFont(8, QFont::DemiBold)) : kLegendDot;
    return mark + kLegendInnerSpacing + textWidth(captionFont(), item.text);
}

// One legend line is as tall as the taller of the caption line and the dot.
double legendHeight() { return std::max(lineHeight(captionFont()), kLegendDot); }

// The window row's left part: the symbol label, then the times, bullets, beats and duration.
QList<plot::AnnotationRun> windowRowRuns(const WindowRowTexts &texts) {
    const QColor secondary = chartstyle::secondaryLabel();
    const QColor tertiary = chartstyle::tertiaryLabel();
    const QString bullet = QStringLiteral("\u2022");
    // Order of the row: times (monospaced, primary colour), bullet, beat count, bullet, duration
    // (monospaced, secondary).
    return {plot::AnnotationRun::makeText(texts.times, monoFont(), chartstyle::primaryLabel()),
            plot::AnnotationRun::makeText(bullet, captionFont(), tertiary),
            plot::AnnotationRun::makeText(texts.beats, captionFont(), secondary),
            plot::AnnotationRun::makeText(bullet, captionFont(), tertiary),
            plot::AnnotationRun::makeText(texts.duration, monoFont(), secondary)};
}

// The row's leading label: the dashed-rectangle symbol then the label text, `kLabelSpacing` apart,
// both bold caption.
plot::AnnotationLine windowRowLabelLine(const WindowRowTexts &texts) {
    const QColor secondary = chartstyle::secondaryLabel();
    plot::AnnotationLine line;
    line.spacing = kLabelSpacing;
    line.runs = {
        plot::AnnotationRun::makeSymbol(QStringLiteral("rectangle.dashed"), captionBoldFont(), secondary),
        plot::AnnotationRun::makeText(texts.label, captionBoldFont(), secondary)};
    return line;
}

// An annotation with no box of its own whose left end sits at a point (vertically centred there).
plot::AnnotationMark leftAnchored(const QString &role, QList<plot::AnnotationLine> lines,
                                  QPointF leftMiddle) {
    plot::AnnotationMark mark;
    mark.role = role;
    mark.box.lines = std::move(lines);
    mark.box.lineAlignment = Qt::AlignLeft;
    // Annotation marks are placed by their centre, so the anchor is moved right by half the
    // content width; a 120-point-wide content with its left middle at (16, 40) gets anchor (76,
    // 40).
    const QSizeF size = plot::annotationContentSize(mark.box);
    mark.anchor = QPointF(leftMiddle.x() + size.width() / 2, leftMiddle.y());
    return mark;
}

// Measures lines laid out in a default box, so the window row's second part can start right after
// the label part.
double annotationWidth(const QList<plot::AnnotationLine> &lines) {
    plot::AnnotationBox box;
    box.lines = lines;
    return plot::annotationContentSize(box).width();
}

// The applied window as (first, second) in seconds, or none when the session has none.
std::optional<std::pair<double, double>> appliedWindow(const ClinicalAnalysisSession &session) {
    return session.analysisWindowSeconds();
}

// Nice values whose labels do not collide along the axis, fewest removed: the desired count is
// lowered until the labels fit.
QList<double> fittingTicks(double lower, double upper, int desired, double length,
                           const std::function<double(double)> &labelExtent, double minGap,
                           const std::function<QList<double>(double, double, int)> &ticksFor) {
    // Tries the desired count, then one fewer each time. Pixels per unit are the axis length over
    // the domain span; two neighbours fit when their pixel distance is at least half of both label
    // extents plus `minGap`. Example: 0–600 s over 300 points gives 0.5 point per second; ticks 60
    // s apart are 30 points apart, and two 40-point labels with an 8-point gap need 48, so fewer
    // ticks are tried.
    for (int count = desired; count >= 1; --count) {
        QList<double> ticks = ticksFor(lower, upper, count);
        // Fewer than two ticks cannot collide, and an empty, inverted or NaN domain has no length
        // to measure, so the list is returned as it is.
        if (ticks.size() < 2 || !(upper > lower)) return ticks;
        const double perUnit = length / (upper - lower);
        bool fits = true;
        for (qsizetype i = 1; i < ticks.size() && fits; ++i) {
            const double distance = (ticks[i] - ticks[i - 1]) * perUnit;
            const double needed = (labelExtent(ticks[i]) + labelExtent(ticks[i - 1])) / 2 + minGap;
            fits = distance >= needed;
        }
        if (fits) return ticks;
    }
    // Even a count of one gave two or more colliding ticks: no labels at all.
    return {};
}

// Time values on whole seconds, minutes or hours, so that the minutes-and-seconds labels read
// 05:00, 10:00 rather than 08:20, 16:40; about as many as asked for, never finer than a second
// (the labels show whole seconds).
QList<double> timeTicks(double lower, double upper, int desiredCount) {
    // Step candidates in seconds, from one second to one day.
    static constexpr std::array<double, 19> kSteps{
        1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 14400, 21600, 43200, 86400};
    // Empty, inverted or infinite domains and a count below one are left to the generic nice
    // ticks.
    if (!(upper > lower) || desiredCount < 1 || !std::isfinite(lower) || !std::isfinite(upper))
        return plot::niceTicks(lower, upper, desiredCount);
    // The step is the first candidate at least as large as span over count. Example: 0–3600 s with
    // 6 wanted gives 600 s, and ticks 0, 600, …, 3600 (seven of them).
    const double wanted = (upper - lower) / desiredCount;
    double step = 0;
    for (double candidate : kSteps)
        if (candidate >= wanted) {
            step = candidate;
            break;
        }
    // Beyond a day per step: whole days in nice multiples.
    if (step == 0) step = kSteps.back() * plot::niceTickStep(0, wanted / kSteps.back(), 1);
    // A step that is zero or NaN would never advance the loop below, so the generic ticks are
    // used.
    if (!(step > 0)) return plot::niceTicks(lower, upper, desiredCount);
    QList<double> ticks;
    // Far from zero a step of one no longer changes k: a record of absurd times must not hang here.
    for (double k = std::ceil(lower / step);
         k * step <= upper && k + 1 != k && ticks.size() <= qsizetype{4} * desiredCount; k += 1)
        ticks.push_back(k * step);
    return ticks;
}

// Converts one RR interval in milliseconds to the value of the chosen metric on the y axis.
double metricValue(ChartMetric metric, double rrMs) { return valueFromRRMs(metric, rrMs); }

// Grid lines and ticks end where they are drawn to: flat ends let the plot core fill them as thin
// rectangles instead of stroking each one, which is most of a hover repaint otherwise.
plot::StrokeStyle hairline(const QColor &color) {
    // Half-point width for grid lines and axis ticks.
    plot::StrokeStyle stroke(color, 0.5);
    stroke.cap = Qt::FlatCap;
    return stroke;
}

// The plot's scales as two affine maps, worked out once for the many points of a long series;
// the same results as PlotGeometry::toPixel.
struct PixelMap {
    // Pixel = a × value + b on each axis; worked out once per layout instead of per point.
    double ax = 0, bx = 0, ay = 0, by = 0;

    explicit PixelMap(const plot::PlotGeometry &g) {
        const auto affine = [](const plot::LinearScale &scale, double &a, double &b) {
            const ClosedRange d = scale.domain();
            const double span = d.upper - d.lower;
            // A zero-width domain maps every value to the middle of the pixel range instead of
            // dividing by zero.
            if (span == 0) {
                a = 0;
                b = (scale.range0() + scale.range1()) / 2;
                return;
            }
            // Example: domain 0–100, range 50 to 250 gives a = 2, b = 50, so value 25 lands at
            // 100. When range1 is below range0 the slope is negative, so a flipped axis needs no
            // separate case.
            a = (scale.range1() - scale.range0()) / span;
            b = scale.range0() - d.lower * a;
        };
        affine(g.x(), ax, bx);
        affine(g.y(), ay, by);
    }
    QPointF operator()(double x, double y) const { return {ax * x + bx, ay * y + by}; }
};

} // namespace

// Negative durations show as zero, and a value `roundedInteger` cannot turn into a whole number
// shows the missing-value text. Below 60 rounded seconds the value is shown with one decimal and
// the locale's decimal point, put into the localised "%.1f s" pattern through a "%@" placeholder,
// since the number is already text. From 60 on it is whole minutes and seconds of the rounded
// value: 125 s reads "2 min 5 s".
QString formatDuration(double seconds) {
    const double s = seconds > 0 ? seconds : 0.0;
    const auto rounded = roundedInteger(s);
    if (!rounded) return kMissingValueText;
    if (*rounded < 60) {
        QString number = fixedText(s, 1);
        number.replace(QLatin1Char('.'), QLocale().decimalPoint());
        QString format = localizedText("%.1f s");
        format.replace(QStringLiteral("%.1f"), QStringLiteral("%@"));
        const std::array<FormatArgument, 1> args{number};
        return formatText(format, args);
    }
    return formatKey("%lld min %lld s", *rounded / 60, *rounded % 60);
}

// The session's analysis range when it is set and not empty, otherwise every raw interval, [0, n).
IntervalRange analysedSpan(const ClinicalAnalysisSession &session) {
    const auto &range = session.analysisRange();
    if (range && !range->isEmpty()) return *range;
    return {0, static_cast<int64_t>(session.rawRRIntervals().size())};
}

// Gives each processed beat a time by walking the beats and the raw intervals of the span
// together. `count` is the shorter of the two raw lists, so every index read stays inside both,
// and the span is clamped into [0, count] with upper not below lower. A beat whose raw RR equals
// the current interval takes that interval's time; an extra beat whose raw RR equals two intervals
// summed takes the later one's time and uses up both; a missed beat that is an exact 1/n of the
// interval takes one of n evenly spaced times.
QList<double> chronogramBeatTimes(const QList<ProcessedBeat> &beats, const QList<double> &rawRR,
                                  const QList<double> &beatTimesSeconds, IntervalRange span) {
    QList<double> times;
    times.reserve(beats.size());
    const int64_t count = std::min<int64_t>(rawRR.size(), beatTimesSeconds.size());
    const int64_t lower = std::clamp<int64_t>(span.lower, 0, count);
    const int64_t upper = std::clamp<int64_t>(span.upper, lower, count);
    const auto timeAt = [&](int64_t i) { return beatTimesSeconds[static_cast<qsizetype>(i)]; };
    const auto rawAt = [&](int64_t i) { return rawRR[static_cast<qsizetype>(i)]; };

    // `i` only moves forward, so each raw interval gives at most one group of times.
    int64_t i = lower; // the next raw interval not yet accounted for
    qsizetype b = 0;
    while (b < beats.size()) {
        const ProcessedBeat &beat = beats[b];
        // Once the intervals are used up, the remaining beats take the last interval's time in the
        // span, or 0 when the span is empty.
        if (i >= upper) {
            // More beats than intervals: only a report of other data could do this. Keep them at
            // the span's end rather than inventing times.
            times.push_back(upper > 0 ? timeAt(upper - 1) : 0.0);
            ++b;
            continue;
        }
        const double raw = rawAt(i);
        if (beat.rawRRMs == raw) {
            times.push_back(timeAt(i));
            ++i;
            ++b;
            continue;
        }
        // Example: intervals of 300 and 500 ms and an extra beat of 800 ms: the beat takes the
        // time of the 500 ms interval and `i` advances by two.
        if (beat.classification == BeatClassification::extra && i + 1 < upper &&
            beat.rawRRMs == raw + rawAt(i + 1)) {
            times.push_back(timeAt(i + 1));
            i += 2;
            ++b;
            continue;
        }
        if (beat.classification == BeatClassification::missed && beat.rawRRMs > 0) {
            // A split interval: its parts share it equally, as the engine divides it.
            qsizetype parts = 0;
            // Example: a 1600 ms interval and a missed beat of 800 ms matches n = 2, since 1600 /
            // 2 == 800 exactly.
            for (qsizetype n = 2; n <= static_cast<qsizetype>(kMaxSplitParts); ++n)
                if (raw / static_cast<double>(n) == beat.rawRRMs) parts = n;
            // The whole group of parts must still be in the beat list; otherwise the beat falls
            // through to the one-for-one case.
            if (parts > 0 && b + parts <= beats.size()) {
                // The parts are spread over the time between the previous interval's end (0 for
                // the first interval) and this interval's end: with 10 s and 11.6 s and two parts,
                // the times are 10.8 and 11.6.
                const double start = i > 0 ? timeAt(i - 1) : 0.0;
                const double end = timeAt(i);
                for (qsizetype k = 0; k < parts; ++k)
                    times.push_back(start +
                                    (end - start) * static_cast<double>(k + 1) / static_cast<double>(parts));
                b += parts;
                ++i;
                continue;
            }
        }
        // Unrecognised: one beat for one interval keeps the rest of the series in step.
        times.push_back(timeAt(i));
        ++i;
        ++b;
    }
    return times;
}

// The y domain comes from the corrected RR values through `sessionYDomain`, given the report's own
// y domain as well; the x domain covers all that is drawn.
ChronogramSeries chronogramSeries(const ClinicalAnalysisSession &session, ChartMetric metric) {
    ChronogramSeries series;
    const ClinicalAnalysisReport &report = session.report();
    const QList<ProcessedBeat> &beats = report.beats();
    series.beatTimes = chronogramBeatTimes(beats, session.rawRRIntervals(), session.beatTimesSeconds(),
                                           analysedSpan(session));

    QList<double> corrected;
    corrected.reserve(beats.size());
    for (const ProcessedBeat &beat : beats)
        corrected.push_back(beat.correctedRRMs);
    series.yDomain = sessionYDomain(metric, corrected, report.yAxisDomain());

    // The x extent of what is drawn: the beats, and with a window its band and the raw traces
    // around it, which reach the record's first and last beat.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    // Non-finite times are ignored so that one bad value cannot stretch the axis to infinity.
    const auto include = [&](double t) {
        if (!std::isfinite(t)) return;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    };
    if (!series.beatTimes.isEmpty()) {
        include(series.beatTimes.first());
        include(series.beatTimes.last());
    }
    // The raw traces outside the window start at the record's first beat and end at its last, so
    // those beats widen the domain when they lie before or after the window.
    if (const auto window = appliedWindow(session)) {
        include(window->first);
        include(window->second);
        const QList<double> &t = session.beatTimesSeconds();
        if (!t.isEmpty()) {
            if (t.first() <= std::min(window->first, window->second)) include(t.first());
            if (t.last() >= std::max(window->first, window->second)) include(t.last());
        }
    }
    // Nothing finite was found: the axis runs from 0 to the record's last beat time, or to 1 s
    // when there is none.
    if (!(lo <= hi)) {
        const QList<double> &t = session.beatTimesSeconds();
        lo = 0;
        hi = !t.isEmpty() && t.last() > 0 ? t.last() : 1;
    }
    // One value alone still needs a span to be shown.
    if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
    series.xDomain = {lo, hi};
    return series;
}

// Two items always; the markers item is added only when the session has markers. Layout and
// drawing call this with the same flag, so items and origins match one to one.
QList<LegendItem> chronogramLegend(bool hasMarkers) {
    QList<LegendItem> items{{LegendItem::Kind::normal, localizedText("Normal / corrected rhythm")},
                            {LegendItem::Kind::filtered, localizedText("Filtered points & traces (dimmed)")}};
    if (hasMarkers) items.push_back({LegendItem::Kind::markers, localizedText("Markers")});
    return items;
}

// The beat count is the length of the interval range, upper minus lower.
WindowRowTexts windowRowTexts(double start, double end, IntervalRange range) {
    return {localizedText("Analysis window"),
            formatKey("%@ – %@", formatChartTime(start), formatChartTime(end)),
            formatKey("%lld beats", range.upper - range.lower), formatDuration(end - start)};
}

// Laid out top to bottom: header, window row when a window is applied, then the chart rectangle
// holding the plot and its axis labels. Each stage returns early when no room is left, leaving the
// later fields empty.
ChronogramLayout layoutChronogram(QSizeF size, const ClinicalAnalysisSession &session, ChartMetric metric,
                                  const ChronogramSeries &series, QSizeF resetButtonSize) {
    ChronogramLayout layout;
    layout.bounds = QRectF(QPointF(0, 0), size);
    const double left = kChronogramPaddingX;
    const double right = size.width() - kChronogramPaddingX;
    const double available = std::max(0.0, right - left);

    // Header: the title on the left, the legend on the right; a legend that does not fit beside
    // the title goes below it, wrapping between items as needed.
    const QString title = chartTitle(metric);
    const double titleHeight = lineHeight(titleFont());
    const double top = kChronogramHeaderTop;
    const QList<LegendItem> legend = chronogramLegend(!session.markers().isEmpty());
    QList<double> widths;
    double legendWidth = 0;
    for (const LegendItem &item : legend) {
        widths.push_back(legendItemWidth(item));
        legendWidth += widths.last();
    }
    // Spacing goes only between items: three items get two gaps.
    legendWidth += kLegendSpacing * static_cast<double>(std::max<qsizetype>(0, legend.size() - 1));
    const double titleWidth = textWidth(titleFont(), title);
    const double itemHeight = legendHeight();
    double headerHeight = 0;
    // Title and legend share one line when both fit with the gap; the stored origins are vertical
    // centres, since the text is drawn centred on them.
    if (titleWidth + kTitleLegendGap + legendWidth <= available) {
        headerHeight = std::max(titleHeight, itemHeight);
        layout.titleOrigin = QPointF(left, top + headerHeight / 2);
        // The legend is right-aligned and laid left to right from there.
        double x = right - legendWidth;
        for (qsizetype i = 0; i < legend.size(); ++i) {
            layout.legendOrigins.push_back(QPointF(x, top + headerHeight / 2));
            x += widths[i] + kLegendSpacing;
        }
    } else {
        // Otherwise the legend starts 2 points below the title. An item starts a new line only
        // when it overflows and is not already first on its line, so an item wider than the space
        // still gets a line of its own.
        layout.titleOrigin = QPointF(left, top + titleHeight / 2);
        double y = top + titleHeight + 2 + itemHeight / 2;
        double x = left;
        for (qsizetype i = 0; i < legend.size(); ++i) {
            if (x > left && x + widths[i] > right) {
                x = left;
                y += itemHeight + 2;
            }
            layout.legendOrigins.push_back(QPointF(x, y));
            x += widths[i] + kLegendSpacing;
        }
        // The header ends at the bottom of the last legend line.
        headerHeight = y + itemHeight / 2 - top;
    }
    layout.headerRect = QRectF(left, top, available, headerHeight);
    double y = layout.headerRect.bottom() + kChronogramRowSpacing;

    // Window row, only with an applied window.
    if (const auto window = appliedWindow(session); window && session.analysisRange()) {
        const WindowRowTexts texts = windowRowTexts(window->first, window->second, *session.analysisRange());
        const double contentHeight =
            std::max({lineHeight(monoFont()), lineHeight(captionFont()), lineHeight(captionBoldFont())});
        // The row is tall enough for its text and the reset button; the button sits at the right
        // end, centred vertically.
        const double rowHeight = std::max(contentHeight, resetButtonSize.height());
        layout.windowRowRect = QRectF(left, y, available, rowHeight);
        layout.resetButtonRect =
            QRectF(right - resetButtonSize.width(), y + (rowHeight - resetButtonSize.height()) / 2,
                   resetButtonSize.width(), resetButtonSize.height());
        y += rowHeight + kChronogramRowSpacing;
    }

    layout.chartRect = QRectF(QPointF(left, y), QPointF(right, size.height() - kChronogramBottomPadding));
    // No usable chart area: a zero-size rectangle and no plot geometry, so every mark builder
    // skips the plot.
    if (!(layout.chartRect.width() > 0 && layout.chartRect.height() > 0)) {
        layout.chartRect = QRectF(layout.chartRect.topLeft(), QSizeF(0, 0));
        return layout;
    }

    // Plot: y labels on the leading side, x labels below, half a label of room above the plot so
    // the top label is not cut.
    const double labelHeight = lineHeight(axisFont());
    // Half a label height, rounded up, above the plot keeps the top y label from being cut.
    const double plotTop = layout.chartRect.top() + std::ceil(labelHeight / 2);
    // Below the plot are the tick, the gap and one label line for the x labels.
    const double plotBottom = layout.chartRect.bottom() - kTickLength - kTickLabelGap - labelHeight;
    const double plotHeight = plotBottom - plotTop;
    if (!(plotHeight > 0)) return layout;
    const ClosedRange yDomain = series.yDomain;
    // About one y tick per 44 points, clamped to 2–8: a 300-point plot asks for 6.
    const int yDesired = std::clamp(static_cast<int>(plotHeight / kYTickSpacing), 2, 8);
    layout.yTicks =
        plot::valueAxisTicks(yDomain.lower, yDomain.upper, plotHeight, labelHeight, kYLabelMinGap, yDesired);
    double yLabelWidth = 0;
    for (double v : layout.yTicks)
        yLabelWidth = std::max(yLabelWidth, textWidth(axisFont(), axisLabel(metric, v)));
    // The y ticks must be known before the plot's left edge, since that edge sits after the widest
    // y label, the gap and the tick.
    const double plotLeft = layout.chartRect.left() + std::ceil(yLabelWidth) + kTickLabelGap + kTickLength;
    const QRectF plotRect(QPointF(plotLeft, plotTop), QPointF(layout.chartRect.right(), plotBottom));
    if (!(plotRect.width() > 0)) return layout;
    // The geometry exists only once the plot has positive width and height; the x ticks are then
    // fitted to the formatted time labels' widths.
    layout.plot = plot::PlotGeometry(plotRect, series.xDomain, yDomain);
    layout.xTicks = fittingTicks(
        series.xDomain.lower, series.xDomain.upper, kChronogramDesiredXTicks, plotRect.width(),
        [&](double v) { return textWidth(axisFont(), formatChartTime(v)); }, kXLabelMinGap, &timeTicks);
    return layout;
}

// The edge named by `highlighted` is drawn widest and opaque; during a drag the others are a
// little stronger than at rest. The rule spans the plot's full height at the edge's time.
plot::RuleMark windowEdgeRule(WindowEdge edge, std::optional<WindowEdge> highlighted, bool dragging,
                              double lower, double upper, const plot::PlotGeometry &plot) {
    double width = 1.5, opacity = 0.55;
    if (highlighted == edge) {
        width = 2.4;
        opacity = 1.0;
    } else if (dragging) {
        width = 1.8;
        opacity = 0.85;
    }
    const double x = plot.pixelX(edge == WindowEdge::lower ? lower : upper);
    const QRectF &r = plot.plotRect();
    plot::StrokeStyle stroke(withOpacity(chartstyle::accent(), opacity), width);
    stroke.cap = Qt::FlatCap;
    stroke.join = Qt::MiterJoin;
    stroke.miterLimit = 10;
    return plot::RuleMark{edge == WindowEdge::lower ? QStringLiteral("window-edge-lower")
                                                    : QStringLiteral("window-edge-upper"),
                          QLineF(x, r.top(), x, r.bottom()), stroke};
}

// First line: the uppercase "Duration" caption and the duration in 17-point monospaced type,
// aligned on their first baseline. Second line: the time range, plus a bullet and a beat count
// only when the session gives a beat range for these times.
QList<plot::AnnotationLine> windowDragReadoutLines(const ClinicalAnalysisSession &session, double lower,
                                                   double upper) {
    const QColor secondary = chartstyle::secondaryLabel();
    plot::AnnotationLine first;
    first.spacing = 5;
    first.alignment = plot::AnnotationLine::VerticalAlignment::firstBaseline;
    first.runs = {plot::AnnotationRun::makeText(localizedText("Duration").toUpper(),
                                                systemFont(9, QFont::DemiBold), secondary),
                  plot::AnnotationRun::makeText(formatDuration(upper - lower),
                                                systemFont(17, QFont::DemiBold, FontDesign::monospaced),
                                                chartstyle::primaryLabel())};
    plot::AnnotationLine second;
    second.spacing = 4;
    const QFont caption = captionFont();
    second.runs = {plot::AnnotationRun::makeText(
        formatKey("%@ – %@", formatChartTime(lower), formatChartTime(upper)), caption, secondary)};
    if (const auto range = session.beatRange(lower, upper)) {
        second.runs.push_back(
            plot::AnnotationRun::makeText(QStringLiteral("\u2022"), caption, chartstyle::tertiaryLabel()));
        second.runs.push_back(plot::AnnotationRun::makeText(
            formatKey("%lld beats", range->upper - range->lower), caption, secondary));
    }
    return {first, second};
}

// A capsule anchored at the top centre of the chart rectangle, laid out below its anchor and kept
// inside the widget's bounds.
plot::AnnotationMark markerPlacementHint(const ChronogramLayout &layout) {
    plot::AnnotationLine line;
    line.runs = {plot::AnnotationRun::makeText(localizedText("Click the chronogram to place the marker"),
                                               textFont(TextStyle::caption), chartstyle::primaryLabel())};
    plot::AnnotationMark mark;
    mark.role = QStringLiteral("placement-hint");
    mark.anchor = QPointF(layout.chartRect.center().x(), layout.chartRect.top());
    mark.position = plot::AnnotationPosition::bottom;
    mark.spacing = 4;
    mark.box.lines = {line};
    mark.box.padding = QMarginsF(10, 5, 10, 5);
    mark.box.shape = plot::BoxShape::capsule;
    mark.box.fills = {chartstyle::ultraThinMaterial()};
    mark.box.border = plot::StrokeStyle(withOpacity(chartstyle::purple(), 0.5), 0.8);
    mark.keepInside = layout.bounds;
    return mark;
}

// The session's markers first, then the draft marker marked as a draft; the marker whose id is
// being dragged shows the drag time, when one is set, instead of its stored time.
QList<DisplayedMarker> displayedMarkers(const ClinicalAnalysisSession &session,
                                        const FullChartViewState &state) {
    QList<DisplayedMarker> shown;
    const auto displayTime = [&](const ChronogramMarker &m) {
        if (state.draggingMarkerID == m.id && state.dragMarkerTime) return *state.dragMarkerTime;
        return m.timeSeconds;
    };
    for (const ChronogramMarker &m : session.markers())
        shown.push_back({m, displayTime(m), false});
    if (state.draftMarker) shown.push_back({*state.draftMarker, displayTime(*state.draftMarker), true});
    return shown;
}

std::optional<plot::AnnotationMark> chronogramMarkerFlag(const DisplayedMarker &marker,
                                                         const ChronogramLayout &layout, double hovered,
                                                         double dragged) {
    // `plotPositionOfX` is measured from the plot's left edge; markers outside the plot's width
    // get no flag.
    if (!layout.plot) return std::nullopt;
    const auto x = layout.plot->plotPositionOfX(marker.displayTime);
    const QRectF &r = layout.plot->plotRect();
    if (!x || *x < 0 || *x > r.width()) return std::nullopt;
    const QString text =
        markerDisplayLabel(marker.marker, formatChartTime(marker.displayTime), kMarkerLabelMaxLength);
    // Scale: 1 at rest, up to 1.07 when hovered, then moved toward 1.18 by the drag amount.
    // Example: hovered 1 and dragged 0.5 give 1.07 + 0.11 × 0.5 = 1.125; a full drag also lifts
    // the flag 3 points.
    const double restScale = 1.0 + 0.07 * hovered;
    plot::AnnotationMark flag = markerFlagMark(text, QPointF(r.left() + *x, r.bottom() - kFlagAboveBottom),
                                               restScale + (1.18 - restScale) * dragged);
    flag.offset = QPointF(0, -3 * dragged);
    return flag;
}

// Builds each visible flag, keeping its id in a parallel list, then lets `arrangeMarkerFlags`
// place them below the plot's top. Flags it returns empty are dropped, so there can be fewer flags
// than shown markers.
QList<std::pair<QUuid, plot::AnnotationMark>>
chronogramMarkerFlags(const QList<DisplayedMarker> &shown, const ChronogramLayout &layout,
                      const std::function<double(const QUuid &)> &hovered,
                      const std::function<double(const QUuid &)> &dragged) {
    QList<std::pair<QUuid, plot::AnnotationMark>> flags;
    if (!layout.plot) return flags;
    QList<plot::AnnotationMark> unplaced;
    QList<QUuid> ids;
    for (const DisplayedMarker &m : shown) {
        const QUuid &id = m.marker.id;
        if (auto flag =
                chronogramMarkerFlag(m, layout, hovered ? hovered(id) : 0, dragged ? dragged(id) : 0)) {
            unplaced.push_back(*flag);
            ids.push_back(id);
        }
    }
    const auto placed = arrangeMarkerFlags(unplaced, layout.plot->plotRect().top());
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed[i]) flags.push_back({ids[i], *placed[i]});
    return flags;
}

namespace {

// The faint stroke shared by the whole-record trace and the traces outside the window.
plot::StrokeStyle rawTraceStroke() { return {withOpacity(chartstyle::secondaryLabel(), 0.3), 1}; }

} // namespace

// The raw series of the whole record on its own beat times, reduced per pixel column by the
// decimator, as one run. Only as many points as the shorter of the two lists are used.
plot::LineMark chronogramRawTrace(const ClinicalAnalysisSession &session, ChartMetric metric,
                                  const ChronogramLayout &layout) {
    plot::LineMark mark{QStringLiteral("raw"), {}, rawTraceStroke()};
    if (!layout.plot) return mark;
    const PixelMap toPixel(*layout.plot);
    const QList<double> &raw = session.rawRRIntervals();
    const QList<double> &t = session.beatTimesSeconds();
    const qsizetype n = std::min(raw.size(), t.size());
    plot::ColumnDecimator line;
    for (qsizetype i = 0; i < n; ++i)
        line.push(toPixel(t[i], metricValue(metric, raw[i])));
    mark.runs = {line.finish()};
    return mark;
}

// Two rectangles, from the plot's left to the window start and from the window end to the plot's
// right, with the edges clamped into the plot; none without a window or an analysis range.
QList<QRectF> chronogramRawTraceAreas(const ClinicalAnalysisSession &session,
                                      const ChronogramLayout &layout) {
    const auto window = appliedWindow(session);
    if (!layout.plot || !window || !session.analysisRange()) return {};
    const QRectF r = layout.plot->plotRect();
    const double from = std::clamp(layout.plot->pixelX(window->first), r.left(), r.right());
    const double to = std::clamp(layout.plot->pixelX(window->second), r.left(), r.right());
    return {QRectF(QPointF(r.left(), r.top()), QPointF(from, r.bottom())),
            QRectF(QPointF(to, r.top()), QPointF(r.right(), r.bottom()))};
}

plot::Marks buildChronogramDataMarks(const ClinicalAnalysisSession &session, ChartMetric metric,
                                     const ChronogramSeries &series, const ChronogramLayout &layout,
                                     bool withRawTraces) {
    plot::Marks marks;
    if (!layout.plot) return marks;
    // A day can have thousands of artifact traces: the list is sized once.
    marks.reserve(static_cast<size_t>(session.report().rawArtifactSegments().size()) + 8);
    const PixelMap toPixel(*layout.plot);
    const auto window = appliedWindow(session);

    // Raw traces outside the applied window, on the record's own times.
    if (withRawTraces && window && session.analysisRange()) {
        const QList<double> &raw = session.rawRRIntervals();
        const QList<double> &t = session.beatTimesSeconds();
        const qsizetype n = std::min(raw.size(), t.size());
        plot::ColumnDecimator before, after;
        for (qsizetype i = 0; i < n; ++i) {
            if (t[i] <= window->first)
                before.push(toPixel(t[i], metricValue(metric, raw[i])));
            else if (t[i] >= window->second)
                after.push(toPixel(t[i], metricValue(metric, raw[i])));
        }
        const plot::StrokeStyle stroke = rawTraceStroke();
        marks.push_back(plot::LineMark{QStringLiteral("raw_before"), {before.finish()}, stroke});
        marks.push_back(plot::LineMark{QStringLiteral("raw_after"), {after.finish()}, stroke});
    }

    const ClinicalAnalysisReport &report = session.report();
    const QList<ProcessedBeat> &beats = report.beats();
    // A position outside the beat times reads as time 0 rather than reading out of range.
    const auto beatTime = [&](qsizetype position) {
        return position >= 0 && position < series.beatTimes.size() ? series.beatTimes[position] : 0.0;
    };

    // Artifact traces: each segment's raw values, placed by its beats' positions in the report.
    const plot::StrokeStyle artifactStroke(withOpacity(chartstyle::orange(), 0.2), 1.5);
    // Each segment's beats are placed by their `index` into the series' beat times and drawn at
    // their raw values.
    for (const RawArtifactSegment &segment : report.rawArtifactSegments()) {
        plot::ColumnDecimator line;
        for (const ProcessedBeat &beat : segment.beats)
            line.push(
                toPixel(beatTime(static_cast<qsizetype>(beat.index)), metricValue(metric, beat.rawRRMs)));
        marks.push_back(plot::LineMark{
            QStringLiteral("artifact_") + QString::number(segment.id), {line.finish()}, artifactStroke});
    }

    plot::ColumnDecimator corrected;
    QList<QPointF> filtered, normal;
    // The corrected line runs through every beat. Beats not classified normal are drawn as points
    // at their raw value; normal beats get points only while the report has at most
    // `kChronogramMaxNormalPoints` beats, and beyond that only the line shows them.
    for (qsizetype i = 0; i < beats.size(); ++i) {
        const ProcessedBeat &beat = beats[i];
        const double t = beatTime(i);
        corrected.push(toPixel(t, metricValue(metric, beat.correctedRRMs)));
        if (beat.classification != BeatClassification::normal)
            filtered.push_back(toPixel(t, metricValue(metric, beat.rawRRMs)));
        else if (beats.size() <= kChronogramMaxNormalPoints)
            normal.push_back(toPixel(t, metricValue(metric, beat.rawRRMs)));
    }
    marks.push_back(plot::LineMark{
        QStringLiteral("corrected"), {corrected.finish()}, {withOpacity(chartstyle::blue(), 0.85), 1.5}});
    marks.push_back(plot::PointMark{QStringLiteral("filtered-points"), plot::thinPoints(filtered, 1.0), 45,
                                    withOpacity(chartstyle::orange(), 0.85)});
    if (!normal.isEmpty())
        marks.push_back(plot::PointMark{QStringLiteral("normal-points"), normal, 20, chartstyle::blue()});

    return marks;
}

// Marks are split into three lists so the data layer can be built or left out on its own; `marks`
// points at the list being filled and moves from `under` to `over` once the data's place is
// passed, which sets the drawing order.
ChronogramLayers buildChronogramLayers(const ClinicalAnalysisSession &session, ChartMetric metric,
                                       const ChronogramSeries &series, const FullChartViewState &state,
                                       const ChronogramLayout &layout, bool isMarkerPlacementArmed,
                                       const ChronogramEmphasis &emphasis, bool withData) {
    ChronogramLayers layers;
    // Everything goes under the data until the data's place is reached.
    plot::Marks *marks = &layers.under;
    const QColor secondary = chartstyle::secondaryLabel();

    // Header.
    marks->push_back(plot::TextMark{QStringLiteral("title"), chartTitle(metric), layout.titleOrigin,
                                    Qt::AlignLeft | Qt::AlignVCenter, titleFont(),
                                    chartstyle::primaryLabel()});
    const QList<LegendItem> legend = chronogramLegend(!session.markers().isEmpty());
    // Bounded by both lists, so a layout made with another legend cannot be indexed past its
    // origins.
    for (qsizetype i = 0; i < legend.size() && i < layout.legendOrigins.size(); ++i) {
        const LegendItem &item = legend[i];
        const QPointF origin = layout.legendOrigins[i];
        // The text start matches `legendItemWidth`: after the dot for dot items, after the flag
        // symbol's side for the markers item.
        double textLeft = origin.x() + kLegendDot + kLegendInnerSpacing;
        if (item.kind == LegendItem::Kind::markers) {
            const QFont symbolFont = systemFont(8, QFont::DemiBold);
            plot::AnnotationLine line;
            line.runs = {
                plot::AnnotationRun::makeSymbol(QStringLiteral("flag.fill"), symbolFont, chartstyle::red())};
            marks->push_back(leftAnchored(QStringLiteral("legend-markers"), {line}, origin));
            textLeft = origin.x() + symbolSide(symbolFont) + kLegendInnerSpacing;
        } else {
            const QColor dot = item.kind == LegendItem::Kind::normal
                                   ? chartstyle::blue()
                                   : withOpacity(chartstyle::orange(), 0.35);
            // The point size is given as the area of a circle with `kLegendDot` as diameter: 8 × 8
            // × π / 4 ≈ 50.3.
            marks->push_back(plot::PointMark{item.kind == LegendItem::Kind::normal
                                                 ? QStringLiteral("legend-normal")
                                                 : QStringLiteral("legend-filtered"),
                                             {QPointF(origin.x() + kLegendDot / 2, origin.y())},
                                             kLegendDot * kLegendDot * std::numbers::pi / 4,
                                             dot});
        }
        marks->push_back(plot::TextMark{QStringLiteral("legend-text"), item.text,
                                        QPointF(textLeft, origin.y()), Qt::AlignLeft | Qt::AlignVCenter,
                                        captionFont(), secondary});
    }

    // Window row.
    const auto window = appliedWindow(session);
    // The label part is left-anchored at the row's left; the rest starts after the label part's
    // measured width plus the row spacing.
    if (layout.windowRowRect && window && session.analysisRange()) {
        const WindowRowTexts texts = windowRowTexts(window->first, window->second, *session.analysisRange());
        const QRectF &row = *layout.windowRowRect;
        const QList<plot::AnnotationLine> labelLines{windowRowLabelLine(texts)};
        marks->push_back(leftAnchored(QStringLiteral("window-row-label"), labelLines,
                                      QPointF(row.left(), row.center().y())));
        plot::AnnotationLine rest;
        rest.spacing = kWindowRowSpacing;
        rest.runs = windowRowRuns(texts);
        marks->push_back(leftAnchored(
            QStringLiteral("window-row"), {rest},
            QPointF(row.left() + annotationWidth(labelLines) + kWindowRowSpacing, row.center().y())));
    }

    // Everything from here on needs the plot geometry; without one, only the header, the window
    // row and the placement hint are drawn.
    if (layout.plot) {
        const plot::PlotGeometry &g = *layout.plot;
        const QRectF &r = g.plotRect();
        const QColor grid = withOpacity(chartstyle::gray(), 0.35);

        // Grid lines lie under the content.
        for (double v : layout.yTicks) {
            const double y = g.pixelY(v);
            marks->push_back(
                plot::RuleMark{QStringLiteral("grid-y"), QLineF(r.left(), y, r.right(), y), hairline(grid)});
        }
        for (double v : layout.xTicks) {
            const double x = g.pixelX(v);
            marks->push_back(
                plot::RuleMark{QStringLiteral("grid-x"), QLineF(x, r.top(), x, r.bottom()), hairline(grid)});
        }

        // Starts clipping to the plot rectangle for the bands.
        marks->push_back(plot::ClipMark{r});
        const ClosedRange yDomain = series.yDomain;
        // A band spans the whole y domain; min and max let a window given end first still draw.
        const auto band = [&](const QString &role, double a, double b, double opacity) {
            const double x0 = g.pixelX(std::min(a, b));
            const double x1 = g.pixelX(std::max(a, b));
            const double y0 = g.pixelY(yDomain.upper);
            const double y1 = g.pixelY(yDomain.lower);
            marks->push_back(plot::RectMark{role, QRectF(QPointF(x0, y0), QPointF(x1, y1)),
                                            withOpacity(chartstyle::accent(), opacity), std::nullopt, 0});
        };
        // The applied window's band is hidden while a drag shows its own, stronger band.
        if (!state.dragWindow && window)
            band(QStringLiteral("window-band"), window->first, window->second, 0.06);
        if (state.dragWindow)
            band(QStringLiteral("window-band-drag"), state.dragWindow->start, state.dragWindow->end, 0.12);

        // With `withData` false the data layer stays empty, while the layers under and over it are
        // still built.
        if (withData) {
            plot::Marks data = buildChronogramDataMarks(session, metric, series, layout);
            layers.data = std::move(data);
        }
        // What lies over the data is clipped to the plot as well.
        layers.over.push_back(plot::ClipMark{r});
        marks = &layers.over;

        // At rest the applied window's edges are highlighted by the hovered edge; during a drag
        // the drag window's edges are highlighted by the edge being adjusted.
        if (!state.dragWindow && window) {
            const double lo = std::min(window->first, window->second);
            const double hi = std::max(window->first, window->second);
            marks->push_back(windowEdgeRule(WindowEdge::lower, state.hoveredEdge, false, lo, hi, g));
            marks->push_back(windowEdgeRule(WindowEdge::upper, state.hoveredEdge, false, lo, hi, g));
        }
        std::optional<plot::AnnotationMark> readout;
        if (state.dragWindow) {
            const double lo = state.dragWindow->lower();
            const double hi = state.dragWindow->upper();
            marks->push_back(windowEdgeRule(WindowEdge::lower, state.dragAdjustEdge, true, lo, hi, g));
            marks->push_back(windowEdgeRule(WindowEdge::upper, state.dragAdjustEdge, true, lo, hi, g));
            const double centerX = g.pixelX((lo + hi) / 2);
            marks->push_back(plot::RuleMark{QStringLiteral("window-center"),
                                            QLineF(centerX, r.top(), centerX, r.bottom()),
                                            {QColor(Qt::transparent), 1}});
            // The readout is centred on the drag window's middle at half the plot's height and
            // kept inside the plot horizontally only; it is pushed after the axis labels, so it
            // draws over them.
            plot::AnnotationMark mark;
            mark.role = QStringLiteral("window-readout");
            mark.anchor = QPointF(centerX, r.center().y());
            mark.box.lines = windowDragReadoutLines(session, lo, hi);
            mark.box.lineSpacing = 3;
            mark.box.lineAlignment = Qt::AlignHCenter;
            mark.box.padding = QMarginsF(10, 6, 10, 6);
            mark.box.shape = plot::BoxShape::roundedRect;
            mark.box.cornerRadius = 8;
            mark.box.fills = {chartstyle::regularMaterial()};
            mark.box.border = plot::StrokeStyle(withOpacity(chartstyle::accent(), 0.7), 1);
            mark.keepInside = r;
            mark.fitHorizontally = true;
            mark.fitVertically = false;
            readout = mark;
        }
        // Ends clipping, so ticks and labels outside the plot rectangle are drawn.
        marks->push_back(plot::ClipMark{std::nullopt});

        // Axis ticks and labels.
        const QColor tick = withOpacity(chartstyle::gray(), 0.6);
        for (double v : layout.yTicks) {
            // Non-finite ticks are skipped, since they have no pixel position.
            if (!std::isfinite(v)) continue;
            const double y = g.pixelY(v);
            marks->push_back(plot::RuleMark{QStringLiteral("tick-y"),
                                            QLineF(r.left() - kTickLength, y, r.left(), y), hairline(tick)});
            marks->push_back(plot::TextMark{QStringLiteral("y-label"), axisLabel(metric, v),
                                            QPointF(r.left() - kTickLength - kTickLabelGap, y),
                                            Qt::AlignRight | Qt::AlignVCenter, axisFont(), secondary});
        }
        for (double v : layout.xTicks) {
            if (!std::isfinite(v)) continue;
            const double x = g.pixelX(v);
            marks->push_back(plot::RuleMark{QStringLiteral("tick-x"),
                                            QLineF(x, r.bottom(), x, r.bottom() + kTickLength),
                                            hairline(tick)});
            plot::TextMark label{QStringLiteral("x-label"),
                                 formatChartTime(v),
                                 QPointF(x, r.bottom() + kTickLength + kTickLabelGap),
                                 Qt::AlignHCenter | Qt::AlignTop,
                                 axisFont(),
                                 secondary};
            // The labels at the ends stay inside the widget.
            const QRectF box = plot::textMarkRect(label);
            if (box.left() < layout.bounds.left()) label.anchor.rx() += layout.bounds.left() - box.left();
            if (box.right() > layout.bounds.right()) label.anchor.rx() -= box.right() - layout.bounds.right();
            marks->push_back(label);
        }
        if (readout) marks->push_back(*readout);

        // Marker layers: rules, then flags.
        const QList<DisplayedMarker> shown = displayedMarkers(session, state);
        // Emphasis callbacks, when given, supply fractions clamped to 0–1; otherwise the view
        // state's ids give exactly 0 or 1.
        const auto hovered = [&](const QUuid &id) {
            if (emphasis.hovered) return std::clamp(emphasis.hovered(id), 0.0, 1.0);
            return state.hoveredMarkerID == id ? 1.0 : 0.0;
        };
        const auto dragged = [&](const QUuid &id) {
            if (emphasis.dragged) return std::clamp(emphasis.dragged(id), 0.0, 1.0);
            return state.draggingMarkerID == id ? 1.0 : 0.0;
        };
        // Rule width goes from 1.2 at rest toward 2.2 when hovered, then toward 3.0 by the drag
        // amount; all rules are pushed before any flag, so flags draw over every rule.
        for (const DisplayedMarker &m : shown) {
            const auto x = g.plotPositionOfX(m.displayTime);
            if (!x || *x < 0 || *x > r.width()) continue;
            const double restWidth = 1.2 + (2.2 - 1.2) * hovered(m.marker.id);
            const MarkerRuleLine rule{restWidth + (3.0 - restWidth) * dragged(m.marker.id), r.height()};
            for (plot::Mark &mark : markerRuleLineMarks(rule, QPointF(r.left() + *x, r.center().y())))
                marks->push_back(std::move(mark));
        }
        for (const auto &placed : chronogramMarkerFlags(shown, layout, hovered, dragged))
            marks->push_back(placed.second);
    }

    // Pushed last so it draws above everything: into the over list when a plot exists, otherwise
    // into the under list.
    if (isMarkerPlacementArmed) marks->push_back(markerPlacementHint(layout));
    return layers;
}

// One flat list in drawing order: under, then data, then over.
plot::Marks buildChronogramMarks(const ClinicalAnalysisSession &session, ChartMetric metric,
                                 const ChronogramSeries &series, const FullChartViewState &state,
                                 const ChronogramLayout &layout, bool isMarkerPlacementArmed,
                                 const ChronogramEmphasis &emphasis) {
    ChronogramLayers layers =
        buildChronogramLayers(session, metric, series, state, layout, isMarkerPlacementArmed, emphasis, true);
    plot::Marks marks = std::move(layers.under);
    for (plot::Mark &mark : layers.data)
        marks.push_back(std::move(mark));
    for (plot::Mark &mark : layers.over)
        marks.push_back(std::move(mark));
    return marks;
}

} // namespace rythmora
