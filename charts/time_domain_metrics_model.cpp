/*
 * Turns a TimeDomainMetrics value into five tiles, places them in rows and turns the placed tiles
 * into plot marks. The layout and the marks stack the same pieces with the same padding and
 * spacing: the title, one line of the value font at full size, then the caption. Because of that,
 * each rect is sized for what is drawn in it. The marks builder gets the tiles and the layout as
 * separate lists and pairs them by index. A layout depends only on the width, the compact flag and
 * the tile texts.
 */
#include "charts/time_domain_metrics_model.h"

#include "charts/chart_style.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

// kPaddingX sits left and right of the whole strip, kPaddingY above and below it, and kRowSpacing
// between wrapped rows.
constexpr double kPaddingX = 16;
constexpr double kPaddingY = 6;
constexpr double kRowSpacing = 10;
constexpr double kRegularColumnSpacing = 10;
// Regular mode only floors each of its five columns at this width. Compact mode instead picks its
// column count so no column falls under kCompactMinimumColumn.
constexpr double kRegularMinimumColumn = 10;
constexpr double kCompactColumnSpacing = 8;
constexpr double kCompactMinimumColumn = 105;
constexpr double kTilePadding = 8;
constexpr double kTileSpacing = 2;
constexpr double kTileCornerRadius = 8;
// A value's font never shrinks below 80% of its size, even if the text still does not fit.
constexpr double kMinimumValueScale = 0.8;

QFont titleFont() { return textFont(TextStyle::caption2, QFont::Bold); }
QFont valueFont() { return textFont(TextStyle::headline, QFont::Bold); }
QFont captionFont() { return textFont(TextStyle::caption2); }

// The 1e6-tall box keeps the height from being clipped. The width is clamped to at least 1, so
// zero or negative widths still measure one word per line.
double wrappedHeight(const QFont &font, const QString &text, double width) {
    const QFontMetricsF fm(font);
    return fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

// The value's font, shrunk up to 0.8 of its size when the text would not fit on its line.
QFont fittedValueFont(const QString &text, double width) {
    QFont font = valueFont();
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Returns the font unchanged when the text fits. It also does so when the text has no width
    // (for example, empty text), which avoids dividing by zero.
    if (natural <= width || natural <= 0) return font;
    // Example: text 200 wide in 180 gives scale 0.9, so pixel size 17 becomes floor(15.3) = 15. In
    // 100, the 0.5 is clamped to 0.8, giving 13.
    const double scale = std::max(kMinimumValueScale, width / natural);
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
    return font;
}

// Uses the unscaled value font, so shrinking a value never changes a tile's height.
double tileHeight(const MetricTile &tile, double width) {
    const double inner = width - 2 * kTilePadding;
    return kTilePadding + wrappedHeight(titleFont(), tile.title, inner) + kTileSpacing +
           QFontMetricsF(valueFont()).height() + kTileSpacing +
           wrappedHeight(captionFont(), tile.caption, inner) + kTilePadding;
}

} // namespace

// The tiles come in a fixed order. Titles are fixed strings, while captions go through
// localizedText, and pNN50's caption carries the nn50 count.
QList<MetricTile> timeDomainTiles(const TimeDomainMetrics &m) {
    return {
        {QStringLiteral("Mean RR"), roundedText(m.meanRR) + QStringLiteral(" ms"), localizedText("Mean R-R")},
        {QStringLiteral("Mean HR"), fixedText(m.meanHR, 1) + QStringLiteral(" bpm"),
         localizedText("Average heart rate")},
        {QStringLiteral("SDNN"), fixedText(m.sdnn, 1) + QStringLiteral(" ms"),
         localizedText("Overall variability")},
        {QStringLiteral("RMSSD"), fixedText(m.rmssd, 1) + QStringLiteral(" ms"),
         localizedText("Cardiac vagal modulation")},
        {QStringLiteral("pNN50"), fixedText(m.pNN50, 1) + QStringLiteral(" %"),
         formatKey("%d jumps > 50 ms", m.nn50)},
    };
}

MetricsRowLayout layoutMetricsRow(double width, bool compact, const QList<MetricTile> &tiles) {
    MetricsRowLayout layout;
    // A non-finite width (an infinite or NaN width) counts as 0. Padding comes off both sides, and
    // the result is floored at 0.
    const double inner = std::isfinite(width) ? std::max(0.0, width - 2 * kPaddingX) : 0.0;
    double columnWidth = 0, spacing = 0;
    if (compact) {
        spacing = kCompactColumnSpacing;
        // n columns need n·105 + (n−1)·8, hence floor((inner + 8) / 113). Example: width 600 gives
        // inner 568 and 576 / 113 = 5.09, so 5 columns of (568 − 32) / 5 = 107.2. At inner 0 this
        // is clamped to 1 column of width 0.
        layout.columns =
            std::max(1, static_cast<int>(std::floor((inner + spacing) / (kCompactMinimumColumn + spacing))));
        columnWidth = (inner - spacing * (layout.columns - 1)) / layout.columns;
    } else {
        spacing = kRegularColumnSpacing;
        layout.columns = 5;
        // There are always five columns. With inner 568, each is (568 − 40) / 5 = 105.6. The floor
        // of 10 lets the row grow wider than the strip when it is very narrow.
        columnWidth = std::max(kRegularMinimumColumn, (inner - spacing * 4) / 5);
    }

    double y = kPaddingY;
    // Walks the tiles in chunks of one row each; the last row may be partial. Every tile in a row
    // takes the height of that row's tallest tile.
    for (qsizetype start = 0; start < tiles.size(); start += layout.columns) {
        const qsizetype end = std::min<qsizetype>(tiles.size(), start + layout.columns);
        double rowHeight = 0;
        for (qsizetype i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, tileHeight(tiles[i], columnWidth));
        for (qsizetype i = start; i < end; ++i)
            layout.tiles.push_back(
                QRectF(kPaddingX + static_cast<double>(i - start) * (columnWidth + spacing), y, columnWidth,
                       rowHeight));
        y += rowHeight + kRowSpacing;
    }
    // Removes the spacing added after the last row. With no tiles, y is still kPaddingY, so the
    // height is 12.
    layout.height = (tiles.isEmpty() ? y : y - kRowSpacing) + kPaddingY;
    return layout;
}

plot::Marks buildMetricsRowMarks(const QList<MetricTile> &tiles, const MetricsRowLayout &layout) {
    plot::Marks marks;
    const QColor secondary = chartstyle::secondaryLabel();
    // Stops at the shorter list, so a layout with fewer rects than tiles draws only the tiles it
    // has rects for.
    for (qsizetype i = 0; i < tiles.size() && i < layout.tiles.size(); ++i) {
        const MetricTile &tile = tiles[i];
        const QRectF &rect = layout.tiles[i];
        // The background is the secondary label colour at 6% opacity, with no stroke and corners
        // of radius 8.
        marks.push_back(plot::RectMark{QStringLiteral("tile"), rect, withOpacity(secondary, 0.06),
                                       std::nullopt, kTileCornerRadius});
        const double inner = rect.width() - 2 * kTilePadding;
        double y = rect.top() + kTilePadding;
        const double left = rect.left() + kTilePadding;

        plot::TextMark title{QStringLiteral("tile-title"),
                             tile.title,
                             QPointF(left, y),
                             Qt::AlignLeft | Qt::AlignTop,
                             titleFont(),
                             secondary,
                             inner,
                             true};
        // Steps down by the title mark's own measured rect rather than by wrappedHeight.
        y += plot::textMarkRect(title).height() + kTileSpacing;
        // The value is drawn unwrapped, on one line, in a font shrunk to fit the inner width.
        const QFont value = fittedValueFont(tile.value, inner);
        plot::TextMark valueMark{QStringLiteral("tile-value"),
                                 tile.value,
                                 QPointF(left, y),
                                 Qt::AlignLeft | Qt::AlignTop,
                                 value,
                                 chartstyle::primaryLabel(),
                                 inner,
                                 false};
        // Steps by the unscaled font's line height, as tileHeight does, so the caption's place
        // does not depend on how far the value shrank.
        y += QFontMetricsF(valueFont()).height() + kTileSpacing;
        plot::TextMark caption{QStringLiteral("tile-caption"),
                               tile.caption,
                               QPointF(left, y),
                               Qt::AlignLeft | Qt::AlignTop,
                               captionFont(),
                               secondary,
                               inner,
                               true};
        // These are appended after the tile's background rect, so in the list each tile's texts
        // follow its own background.
        marks.push_back(std::move(title));
        marks.push_back(std::move(valueMark));
        marks.push_back(std::move(caption));
    }
    return marks;
}

} // namespace rythmora
