// A small tinted symbol that shows its label beside it while the pointer rests on it; the label is
// always its accessible name. The label, the padding and the tinted capsule change together over
// 0.15 s.
#pragma once

#include "views/hover_badge_model.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace rythmora {

class HoverBadge : public QWidget {
    Q_OBJECT

  public:
    static constexpr int animationMilliseconds = 150;

    HoverBadge(const QString &systemName, const QColor &color, const QString &label,
               QWidget *parent = nullptr);

    const QString &systemName() const { return systemName_; }
    const QColor &color() const { return color_; }
    const QString &label() const { return label_; }
    bool isHovering() const { return isHovering_; }
    // Where the hover animation stands, 0 … 1.
    double hoverProgress() const { return progress_; }
    HoverBadgeAppearance appearance() const { return hoverBadgeAppearance(progress_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void hoveringChanged(bool hovering);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    void setHovering(bool hovering);
    QSizeF contentSize(double progress) const;

    QString systemName_;
    QColor color_;
    QString label_;
    bool isHovering_ = false;
    double progress_ = 0;
    QVariantAnimation *animation_;
};

} // namespace rythmora
