/*
 * Builds an empty-state panel as one centred column: a symbol, a bold title, a secondary-coloured
 * description and a button hidden until an action is given. The stretches above and below centre
 * the column vertically. setContent fills the symbol and both texts. setAction gives the button
 * its text, its name and its look, or hides it. Clicking the button emits actionTriggered.
 */
#include "ui/empty_state_view.h"

#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace rythmora {

// A square of kSymbolSize that draws the named symbol. A new name repaints it.
class EmptyStateView::SymbolView final : public QWidget {
  public:
    explicit SymbolView(QWidget *parent) : QWidget(parent) {
        setFixedSize(kSymbolSize, kSymbolSize);
        setObjectName(QString::fromLatin1(kSymbolName));
    }
    void setSymbol(const QString &name) {
        name_ = name;
        update();
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn antialiased over the whole square in the secondary foreground colour.
        paintSymbol(painter, name_, QRectF(rect()), secondaryForeground());
    }

  private:
    QString name_;
};

namespace {

// Set through the palette rather than a style sheet, so the label's font and other settings are
// untouched.
void setForeground(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QString prominentStyleSheet() {
    const QColor accent = accentColor();
    // darker(120) divides the brightness by 1.2, so the pressed fill is a shade of the accent.
    const QColor pressed = accent.darker(120);
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; border: none; border-radius: 6px;"
               " padding: 5px 14px; }"
               "QPushButton:pressed { background-color: %2; }")
        .arg(accent.name(), pressed.name());
}

} // namespace

EmptyStateView::EmptyStateView(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // With this stretch and the last one, the extra height is split above and below, which centres
    // the content.
    column->addStretch(1);

    symbolView_ = new SymbolView(this);
    column->addWidget(symbolView_, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    title_ = new QLabel(this);
    title_->setObjectName(QString::fromLatin1(kTitleName));
    title_->setTextFormat(Qt::PlainText); // titles may be data (a record's name), never markup
    title_->setFont(textFont(TextStyle::title, QFont::Bold));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);

    description_ = new QLabel(this);
    description_->setObjectName(QString::fromLatin1(kDescriptionName));
    description_->setTextFormat(Qt::PlainText);
    description_->setFont(textFont(TextStyle::body));
    description_->setAlignment(Qt::AlignHCenter);
    description_->setWordWrap(true);
    setForeground(description_, secondaryForeground());
    // Between two stretches the wrapped text takes the width it needs up to its limit, centred;
    // an alignment flag instead would give it one line of its own hint and cut the rest.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    // A stretch factor of 100 against 1 on each side gives the label almost all the free width, up
    // to its maximum.
    descriptionRow->addWidget(description_, 100);
    descriptionRow->addStretch(1);
    column->addLayout(descriptionRow);

    action_ = new QPushButton(this);
    action_->setFont(textFont(TextStyle::body));
    // Stays hidden until setAction gives a style other than none.
    action_->hide();
    column->addSpacing(4);
    column->addWidget(action_, 0, Qt::AlignHCenter);
    // Forwards the button's click as the view's own signal.
    connect(action_, &QPushButton::clicked, this, &EmptyStateView::actionTriggered);

    column->addStretch(1);
}

void EmptyStateView::setContent(const QString &symbol, const QString &title, const QString &description) {
    symbol_ = symbol;
    symbolView_->setSymbol(symbol);
    title_->setText(title);
    description_->setText(description);
    // Sets the wrapping limit of kDescriptionWidth, which the stretches on both sides then centre.
    description_->setMaximumWidth(kDescriptionWidth);
    // An empty description is hidden, so its row takes no space in the column.
    description_->setVisible(!description.isEmpty());
}

void EmptyStateView::setAction(const QString &title, ActionStyle style, const QString &objectName) {
    action_->setText(title);
    action_->setObjectName(objectName);
    action_->setAccessibleName(title);
    // Any style other than borderedProminent clears the sheet, so a button that was prominent goes
    // back to the plain look.
    action_->setStyleSheet(style == ActionStyle::borderedProminent ? prominentStyleSheet() : QString());
    // none hides the button; both bordered styles show it.
    action_->setVisible(style != ActionStyle::none);
}

QString EmptyStateView::title() const { return title_->text(); }
QString EmptyStateView::description() const { return description_->text(); }

} // namespace rythmora
