// Small pieces the clinical views are built from: labels in a text style and colour and a symbol.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace rythmora {

QLabel *makeStyledLabel(const QString &text, const QFont &font, const QColor &color,
                        QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);

// A symbol drawn at the height of a font's capitals, in one colour.
class SymbolLabel : public QWidget {
    Q_OBJECT

  public:
    SymbolLabel(const QString &name, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    void setSymbol(const QString &name, const QColor &color);
    const QString &symbolName() const { return name_; }
    const QColor &color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString name_;
    QColor color_;
};

} // namespace rythmora
