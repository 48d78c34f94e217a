#include "report/report_style.h"

#include <QImage>
#include <QPaintDevice>

#include <cmath>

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

QFont reportFont(double pointSize, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    // Unhinted outlines measure the same on every device; without shaping, Latin text keeps
    // plain letters instead of ligatures, so the PDF's text reads and searches as typed.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const QPaintDevice *reportMetricsDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 2835 dots per metre reads back as 72 dpi.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QFontMetricsF reportFontMetrics(const QFont &font) {
    // QFontMetricsF takes a non-const device but only reads its resolution.
    return QFontMetricsF(font, const_cast<QPaintDevice *>(reportMetricsDevice()));
}

QFont reportFontForDevice(const QFont &font, const QPaintDevice *device) {
    if (!device) return font;
    const int dpi = device->logicalDpiY();
    if (dpi <= 0 || dpi == 72) return font;
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    return scaled;
}

} // namespace rythmora

namespace rythmora {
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
