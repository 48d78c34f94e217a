/*
 * Paints a FilledBox as a filled rounded rectangle or capsule with an optional inset border, and
 * repaints whenever a setter changes its look. Also supplies one-pixel divider widgets drawn in a
 * faded secondary colour.
 */
#include "views/filled_box.h"

#include "ui/system_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace rythmora {

FilledBox::FilledBox(QWidget *parent) : QWidget(parent) {}

void FilledBox::setFill(const QColor &fill) {
    fill_ = fill;
    update();
}

void FilledBox::setShape(Shape shape, double cornerRadius) {
    shape_ = shape;
    cornerRadius_ = cornerRadius;
    update();
}

void FilledBox::setBorder(std::optional<QColor> color, double width) {
    border_ = color;
    borderWidth_ = width;
    update();
}

void FilledBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // A capsule's radius is always half the height, whatever corner radius was set. Both radii are
    // then clamped to half the side, so an oversized radius still gives a valid shape; for
    // example, radius 8 on a 10 px tall box becomes 5.
    const double radius = shape_ == Shape::capsule ? r.height() / 2 : cornerRadius_;
    QPainterPath path;
    path.addRoundedRect(r, std::min(radius, r.width() / 2), std::min(radius, r.height() / 2));
    painter.fillPath(path, fill_);
    if (border_) {
        // Inside the shape: the stroke is centred on a path inset by half its width.
        const double half = borderWidth_ / 2;
        const QRectF inner = r.adjusted(half, half, -half, -half);
        // The inner radius shrinks by the same half width so the stroke follows the outer curve.
        // It is clamped at zero when the border is wider than the radius.
        const double innerRadius = std::max(0.0, radius - half);
        QPainterPath borderPath;
        borderPath.addRoundedRect(inner, std::min(innerRadius, inner.width() / 2),
                                  std::min(innerRadius, inner.height() / 2));
        painter.strokePath(borderPath, QPen(*border_, borderWidth_));
    }
}

namespace {
class Divider final : public QWidget {
  public:
    Divider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent) {
        if (orientation == Qt::Horizontal) {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QColor c = secondaryForeground();
        // Scales the existing alpha rather than replacing it, so a translucent foreground becomes
        // fainter still.
        c.setAlphaF(c.alphaF() * 0.4f);
        painter.fillRect(rect(), c);
    }
};
} // namespace

QWidget *makeDivider(QWidget *parent) { return new Divider(Qt::Horizontal, parent); }

QWidget *makeVerticalDivider(QWidget *parent) { return new Divider(Qt::Vertical, parent); }

} // namespace rythmora
