// The heart-rate badge without its widget: its texts, the icon's dimming and pulse, its layout and
// the painting of one frame, on screen or elsewhere.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace rythmora {

struct BPMBadgeInput {
    int64_t bpm = 0; // below 1: no valid rate
    QString label;   // shown as given
    QString systemImage;
    QColor iconColor;
    bool isPulsingAnimated = false;
};

// "- bpm" without a valid rate, else the rate and "bpm".
QString bpmBadgeNumberText(int64_t bpm);
double bpmBadgeIconOpacity(int64_t bpm);
// The icon's scale at rest (1.0) or at the peak of a pulse (1.15), which only a running pulse reaches.
double bpmBadgeIconScale(int64_t bpm, bool isPulsing, bool isPulsingAnimated);
// The icon's scale at a phase of a running pulse (0 → 1 → 0 across two swings), eased over each swing.
double bpmBadgePulseIconScale(double phase);
// The length of one swing of the pulse, none when the icon does not pulse.
std::optional<double> bpmBadgePulseSwingSeconds(int64_t bpm, bool isPulsingAnimated);

struct BPMBadgeLayout {
    QSizeF size;
    QRectF icon;
    QRectF number;
    QRectF caption;
};
BPMBadgeLayout layoutBPMBadge(const QString &numberText, const QString &caption, const QString &systemImage);

// The number's change as it rolls: the old text leaves upwards while the new one comes from below.
struct NumberTransition {
    QString from;
    QString to;
    double progress = 1; // 0 to 1
};

void paintBPMBadge(QPainter &painter, QPointF topLeft, const BPMBadgeInput &input, double iconScale,
                   const NumberTransition &number);

} // namespace rythmora
