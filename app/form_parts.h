// The pieces the preferences window is built from: grouped-form sections (a header, a rounded box
// of rows, a footer), labelled rows and a colour well.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace rythmora {

class FilledBox;

// A section of a grouped form. An empty header or footer is left out.
class FormSection : public QWidget {
    Q_OBJECT

  public:
    FormSection(const QString &header, const QString &footer, QWidget *parent = nullptr);
    // Rows are separated by thin rules.
    void addRow(QWidget *row);
    QLabel *headerLabel() const { return header_; }
    QLabel *footerLabel() const { return footer_; }

  private:
    QLabel *header_ = nullptr;
    QLabel *footer_ = nullptr;
    FilledBox *box_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    int rowCount_ = 0;
};

// A row with its label at the leading edge and the value widget at the trailing edge; a value that
// fills takes all the room right of the label instead.
enum class RowValueWidth { natural, fill };
QWidget *makeLabeledRow(const QString &label, QWidget *value, RowValueWidth width = RowValueWidth::natural,
                        QWidget *parent = nullptr);
// A row outside any section whose only content sits at the trailing edge.
QWidget *makeTrailingRow(QWidget *content, QWidget *parent = nullptr);
// Footer and note text: caption 2, secondary, wrapped.
QLabel *makeFootnoteLabel(const QString &text, QWidget *parent = nullptr);

// A swatch of a colour that opens the colour dialog when clicked. The dialog offers no opacity,
// and a colour it gives is made opaque before it is announced.
class ColorWell : public QWidget {
    Q_OBJECT

  public:
    // The object name of the dialog a well opens, for tests.
    static constexpr const char *kDialogObjectName = "colorWellDialog";

    explicit ColorWell(const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QColor color() const { return color_; }
    // Opens the colour dialog without blocking; a second click while it is open raises it.
    void openDialog();

    QSize sizeHint() const override;

  signals:
    // The user chose an opaque colour in the dialog.
    void colorChosen(const QColor &color);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QColor color_;
    QWidget *dialog_ = nullptr;
};

} // namespace rythmora
