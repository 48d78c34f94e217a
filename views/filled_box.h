// A container drawn as a tinted rounded rectangle or capsule behind its content, with padding: the
// boxes, cards and capsules of the clinical views.
#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace rythmora {

class FilledBox : public QWidget {
    Q_OBJECT

  public:
    enum class Shape { roundedRect, capsule };

    explicit FilledBox(QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    QColor fill() const { return fill_; }
    void setShape(Shape shape, double cornerRadius = 0);
    // A border drawn inside the shape; none draws no border.
    void setBorder(std::optional<QColor> color, double width = 1);
    std::optional<QColor> borderColor() const { return border_; }
    void setPadding(const QMargins &padding) { setContentsMargins(padding); }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QColor fill_ = Qt::transparent;
    Shape shape_ = Shape::roundedRect;
    double cornerRadius_ = 0;
    std::optional<QColor> border_;
    double borderWidth_ = 1;
};

// A thin horizontal rule between sections.
QWidget *makeDivider(QWidget *parent = nullptr);
// The same rule standing upright between the parts of a row; as tall as the row unless fixed.
QWidget *makeVerticalDivider(QWidget *parent = nullptr);

} // namespace rythmora
