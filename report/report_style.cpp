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
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont reportSystemFont(int size, QFont::Weight weight) { return reportFont(systemFont(size, weight)); }

QFontMetricsF reportFontMetrics(const QFont &font) { return QFontMetricsF(font); }

QColor reportBandColour(const QString &bandName) {
    const QString n = bandName.toUpper();
    if (n == QLatin1String("VLF")) return QColor(0x73, 0x8C, 0xA6);
    if (n == QLatin1String("LF")) return QColor(0xFF, 0x95, 0x00);
    if (n == QLatin1String("HF")) return QColor(0x00, 0xC7, 0xBE);
    if (n == QLatin1String("VHF")) return QColor(0xAF, 0x52, 0xDE);
    return QColor(0x80, 0x80, 0x80);
}
QColor reportNormativeColour(NormativeStatus status) {
    switch (status) {
    case NormativeStatus::belowNormal:
        return QColor(0x00, 0x7A, 0xFF);
    case NormativeStatus::normal:
        return QColor(0x34, 0xC7, 0x59);
    case NormativeStatus::aboveNormal:
        return QColor(0xFF, 0x95, 0x00);
    }
    return QColor(0x34, 0xC7, 0x59);
}
} // namespace rythmora
