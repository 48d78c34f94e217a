// A small capsule showing a heart rate in beats per minute next to an icon, with a caption under
// the number. The icon may pulse at a pace derived from the rate; the number rolls when it changes.
#pragma once

#include "charts/bpm_badge_model.h"

#include <QVariantAnimation>
#include <QWidget>

namespace rythmora {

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
