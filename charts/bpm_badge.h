// A small capsule showing a heart rate in beats per minute next to an icon, with a caption under
// the number. The icon may pulse at a pace derived from the rate; the number rolls when it changes.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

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

class BPMBadge : public QWidget {
    Q_OBJECT

  public:
    explicit BPMBadge(QWidget *parent = nullptr);

    void setInput(const BPMBadgeInput &input);
    const BPMBadgeInput &input() const { return input_; }

    // False until the badge has first come on screen.
    bool isPulsing() const { return isPulsing_; }
    double iconScale() const;
    bool isPulseRunning() const;
    int pulseSwingMilliseconds() const;
    const NumberTransition &numberTransition() const { return number_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void updatePulse();

    BPMBadgeInput input_;
    bool isPulsing_ = false;
    NumberTransition number_;
    QVariantAnimation pulse_;
    QVariantAnimation numberRoll_;
};

} // namespace rythmora
