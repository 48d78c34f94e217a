/*
 * Holds the report's fixed greys as function-local statics, each built once on its first call and
 * returned by reference. It also wraps fonts so that every report font carries the no-shaping
 * strategy.
 */
#include "report/report_style.h"

#include "ui/text_styles.h"

namespace rythmora {

const QColor &reportSecondaryGrey() {
    static const QColor colour = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
    return colour;
}

const QColor &reportRuleGrey() {
    static const QColor colour = QColor::fromRgbF(0.78f, 0.78f, 0.78f);
    return colour;
}

const QColor &reportTileBackground() {
    static const QColor colour = QColor::fromRgbF(0.955f, 0.955f, 0.955f);
    return colour;
}

const QColor &reportGaugeCardBackground() {
    static const QColor colour = QColor::fromRgbF(0.965f, 0.965f, 0.965f);
    return colour;
}

QFont reportFont(QFont font) {
    // The font arrives by value, so only the returned copy gets the strategy and the caller's font
    // is left unchanged.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont reportSystemFont(int size, QFont::Weight weight) { return reportFont(systemFont(size, weight)); }

QFontMetricsF reportFontMetrics(const QFont &font) { return QFontMetricsF(font); }

} // namespace rythmora
