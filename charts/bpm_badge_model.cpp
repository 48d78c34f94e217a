/*
 * Holds the badge's layout and drawing rules, which the widget uses for sizing and painting.
 * layoutBPMBadge places an icon to the left of a column of number over caption, inside padded
 * capsule bounds. paintBPMBadge recomputes that layout from the number's target text, fills the
 * capsule, draws the icon scaled about its centre, rolls the number and writes the caption. Rates
 * below 1 count as no reading: they get placeholder text, a dimmed icon and no pulse. The pulse
 * helpers turn a rate into a swing time and a phase into an icon scale between 1 and 1.15.
 */
#include "charts/bpm_badge_model.h"

#include "charts/chart_style.h"

#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kPaddingX = 10;
constexpr double kPaddingY = 5;
constexpr double kRowSpacing = 6;
constexpr double kColumnSpacing = 1;
constexpr double kPulseScale = 1.15;
constexpr double kDimmedIconOpacity = 0.45;

QFont iconFont() { return systemFont(13, QFont::DemiBold); }
QFont numberFont() { return textFont(TextStyle::body, QFont::DemiBold); }
QFont captionFont() { return systemFont(9, QFont::Medium); }

double iconHeight() { return QFontMetricsF(iconFont()).ascent(); }

// An empty symbol size falls back to a square of the icon font's ascent, so an unknown symbol
// still reserves space in the row.
QSizeF iconSize(const QString &name) {
    const QSizeF size = symbolSize(name, iconHeight());
    return size.isEmpty() ? QSizeF(iconHeight(), iconHeight()) : size;
}

// Ease-in-out over one swing, for a phase running 0 → 1 → 0 across two swings.
double pulseFraction(double phase) {
    const double swing = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(std::clamp(swing, 0.0, 1.0));
}

void drawRolling(QPainter &painter, const QRectF &rect, const NumberTransition &number, const QColor &color) {
    const QFontMetricsF fm(painter.font());
    const double baseline = rect.top() + fm.ascent();
    // Texts slide by the full row height. The old one moves up and fades out while the new one
    // rises from one row below and fades in.
    const double shift = rect.height();
    const double p = std::clamp(number.progress, 0.0, 1.0);
    const auto drawAt = [&](const QString &text, double x, double dy, double opacity) {
        if (opacity <= 0) return;
        painter.setPen(withOpacity(color, opacity));
        painter.drawText(QPointF(x, baseline + dy), text);
    };
    // A finished roll, or one with no change, draws the target text plainly and needs no clipping.
    if (p >= 1 || number.from == number.to) {
        drawAt(number.to, rect.left(), 0, 1);
        return;
    }
    painter.save();
    // Clipping to the number's rect hides whatever part of either text has slid outside it.
    painter.setClipRect(rect);
    // Texts of different lengths cannot be paired by position, so whole strings roll, as from "99
    // bpm" to "100 bpm".
    if (number.from.size() != number.to.size()) {
        drawAt(number.from, rect.left(), -p * shift, 1 - p);
        drawAt(number.to, rect.left(), (1 - p) * shift, p);
    } else {
        // Only the characters that change roll; the others stand still.
        double x = rect.left();
        // Same-length texts are compared character by character. From "72 bpm" to "75 bpm" only
        // the 2 → 5 rolls, and x advances by each new character's width.
        for (qsizetype i = 0; i < number.to.size(); ++i) {
            const QString oldChar(number.from[i]), newChar(number.to[i]);
            if (oldChar == newChar) {
                drawAt(newChar, x, 0, 1);
            } else {
                drawAt(oldChar, x, -p * shift, 1 - p);
                drawAt(newChar, x, (1 - p) * shift, p);
            }
            x += fm.horizontalAdvance(newChar);
        }
    }
    painter.restore();
}

} // namespace

QString bpmBadgeNumberText(int64_t bpm) {
    // Zero and negative rates show the placeholder instead of a number.
    if (bpm < 1) return localizedText("- bpm");
    return formatKey("%lld bpm", bpm);
}

double bpmBadgeIconOpacity(int64_t bpm) { return bpm < 1 ? kDimmedIconOpacity : 1.0; }

double bpmBadgeIconScale(int64_t bpm, bool isPulsing, bool isPulsingAnimated) {
    return isPulsing && bpm >= 1 && isPulsingAnimated ? kPulseScale : 1.0;
}

std::optional<double> bpmBadgePulseSwingSeconds(int64_t bpm, bool isPulsingAnimated) {
    if (bpm < 1 || !isPulsingAnimated) return std::nullopt;
    // A swing lasts 40% of a beat. At 75 bpm that is 60/75 × 0.4 = 0.32 s, which the widget
    // doubles into a 640 ms loop.
    return 60.0 / static_cast<double>(bpm) * 0.4;
}

BPMBadgeLayout layoutBPMBadge(const QString &numberText, const QString &caption, const QString &systemImage) {
    const QFontMetricsF numberMetrics(numberFont());
    const QFontMetricsF captionMetrics(captionFont());
    const QSizeF number(numberMetrics.horizontalAdvance(numberText), numberMetrics.height());
    const QSizeF captionSize(captionMetrics.horizontalAdvance(caption), captionMetrics.height());
    // The column is as wide as the wider of number and caption.
    const double columnWidth = std::max(number.width(), captionSize.width());
    const double columnHeight = number.height() + kColumnSpacing + captionSize.height();
    const QSizeF icon = iconSize(systemImage);
    // The row is as tall as the taller of icon and column, and each is then centred vertically
    // within it.
    const double rowHeight = std::max(icon.height(), columnHeight);

    BPMBadgeLayout layout;
    // Width is padding, icon, spacing, column, padding. Height is the row plus vertical padding on
    // both sides.
    layout.size = QSizeF(kPaddingX + icon.width() + kRowSpacing + columnWidth + kPaddingX,
                         kPaddingY + rowHeight + kPaddingY);
    layout.icon = QRectF(QPointF(kPaddingX, kPaddingY + (rowHeight - icon.height()) / 2), icon);
    const double columnLeft = layout.icon.right() + kRowSpacing;
    const double columnTop = kPaddingY + (rowHeight - columnHeight) / 2;
    layout.number = QRectF(QPointF(columnLeft, columnTop), number);
    layout.caption = QRectF(QPointF(columnLeft, layout.number.bottom() + kColumnSpacing), captionSize);
    return layout;
}

void paintBPMBadge(QPainter &painter, QPointF topLeft, const BPMBadgeInput &input, double iconScale,
                   const NumberTransition &number) {
    // The layout uses the target text, so during a roll the capsule already has the size the
    // widget's sizeHint reports.
    const BPMBadgeLayout layout = layoutBPMBadge(number.to, input.label, input.systemImage);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(topLeft);

    QPainterPath capsule;
    const QRectF box(QPointF(0, 0), layout.size);
    // A corner radius of half the height makes both ends full semicircles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, chartstyle::ultraThinMaterial());

    painter.save();
    // Translating to the icon's centre, scaling, then translating back makes the icon grow about
    // its centre rather than its top-left corner.
    painter.translate(layout.icon.center());
    painter.scale(iconScale, iconScale);
    painter.translate(-layout.icon.center());
    chartstyle::paintSymbol(painter, input.systemImage, layout.icon,
                            withOpacity(input.iconColor, bpmBadgeIconOpacity(input.bpm)));
    painter.restore();

    painter.setFont(numberFont());
    drawRolling(painter, layout.number, number, chartstyle::primaryLabel());

    painter.setFont(captionFont());
    painter.setPen(chartstyle::secondaryLabel());
    // The caption's baseline is its rect top plus the caption font's ascent, matching how
    // drawRolling places the number.
    painter.drawText(
        QPointF(layout.caption.left(), layout.caption.top() + QFontMetricsF(captionFont()).ascent()),
        input.label);
    painter.restore();
}

// Phase 0 and 1 give 1.0 and phase 0.5 gives 1.15. Phase 0.25 gives a swing of 0.5, which
// InOutQuad maps to 0.5, so the scale is 1.075.
double bpmBadgePulseIconScale(double phase) { return 1.0 + (kPulseScale - 1.0) * pulseFraction(phase); }

} // namespace rythmora
