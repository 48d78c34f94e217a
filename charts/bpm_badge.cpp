/*
 * Drives the heart-rate badge widget: it keeps the latest input, rolls the number text when it
 * changes, and loops a pulse animation whose timing follows the rate. Both animations run from 0
 * to 1 and only trigger repaints. Sizing and painting go to the badge model functions with the
 * current input, icon scale and number transition. The pulse stays off until the widget is first
 * shown.
 */
#include "charts/bpm_badge.h"

#include <QEasingCurve>
#include <QPainter>

#include <cmath>

namespace rythmora {

namespace {

constexpr int kNumberRollMs = 350;

} // namespace

BPMBadge::BPMBadge(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bpmBadge"));
    // The chart beneath keeps its clicks and hover where the badge lies over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    number_.to = bpmBadgeNumberText(input_.bpm);
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    // Loops until stopped. updatePulse sets the duration before each start.
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    numberRoll_.setStartValue(0.0);
    numberRoll_.setEndValue(1.0);
    numberRoll_.setDuration(kNumberRollMs);
    numberRoll_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&numberRoll_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        number_.progress = value.toDouble();
        update();
    });
}

void BPMBadge::setInput(const BPMBadgeInput &input) {
    const QString text = bpmBadgeNumberText(input.bpm);
    input_ = input;
    // The roll restarts only when the displayed text changes, so a new label or colour at the same
    // rate just repaints.
    if (text != number_.to) {
        number_.from = number_.to;
        number_.to = text;
        number_.progress = 0;
        numberRoll_.stop();
        // A hidden badge skips the roll and jumps to progress 1, so it shows the final text when
        // it next appears.
        if (isVisible())
            numberRoll_.start();
        else
            number_.progress = 1;
    }
    updatePulse();
    updateGeometry();
    resize(sizeHint());
    update();
}

double BPMBadge::iconScale() const {
    if (!isPulseRunning()) return bpmBadgeIconScale(input_.bpm, false, input_.isPulsingAnimated);
    return bpmBadgePulseIconScale(pulse_.currentValue().toDouble());
}

bool BPMBadge::isPulseRunning() const { return pulse_.state() == QAbstractAnimation::Running; }

// One loop is a swing out and back, so a swing is half the loop duration.
int BPMBadge::pulseSwingMilliseconds() const { return pulse_.duration() / 2; }

QSize BPMBadge::sizeHint() const {
    const QSizeF size = layoutBPMBadge(number_.to, input_.label, input_.systemImage).size;
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void BPMBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBPMBadge(painter, QPointF(0, 0), input_, iconScale(), number_);
}

void BPMBadge::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    isPulsing_ = true;
    updatePulse();
}

void BPMBadge::updatePulse() {
    const auto swing = bpmBadgePulseSwingSeconds(input_.bpm, input_.isPulsingAnimated);
    if (!isPulsing_ || !swing) {
        pulse_.stop();
        return;
    }
    // One loop is a swing out and a swing back.
    const int duration = std::max(2, static_cast<int>(std::lround(*swing * 2000)));
    // Leaving a running pulse alone when its duration is unchanged keeps its phase continuous
    // across repeated setInput calls.
    if (isPulseRunning() && pulse_.duration() == duration) return;
    pulse_.stop();
    pulse_.setDuration(duration);
    pulse_.start();
}

} // namespace rythmora
