// One line of text that shortens itself with "…" when it does not fit: at its tail by default, or
// in its middle ("/home/ann/…/Recordings") so that a path's beginning and end stay readable. Its
// size hint is the whole text.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace rythmora {

class ElidedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Qt::TextElideMode elideMode READ elideMode WRITE setElideMode)

  public:
    explicit ElidedLabel(QWidget *parent = nullptr) : ElidedLabel(Qt::ElideRight, parent) {}
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    // What is drawn at the current width.
    QString shownText() const;
    void setColor(const QColor &color);
    QColor color() const { return color_; }
    Qt::TextElideMode elideMode() const { return mode_; }
    void setElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString text_;
    QColor color_;
    Qt::TextElideMode mode_;
};

} // namespace rythmora
