/*
 * Builds the pieces of a grouped form and a colour well. A FormSection stacks an optional header
 * label, a rounded bordered FilledBox whose own vertical layout takes the rows, and an optional
 * footer. addRow puts a divider between consecutive rows. The free functions make the rows a
 * section takes and its footnote labels. ColorWell paints a framed swatch and opens a QColorDialog
 * on a left click or on Space, Return or Enter. It only emits colorChosen: its swatch changes only
 * through setColor, so the owner must feed a chosen colour back.
 */
#include "app/form_parts.h"

#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/filled_box.h"
#include "views/styled_labels.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace rythmora {

// ---- FormSection ----

namespace {

// The white rounded box of a grouped form, with a hairline around it.
QColor sectionFill(const QWidget *widget) { return widget->palette().color(QPalette::Base); }

} // namespace

FormSection::FormSection(const QString &header, const QString &footer, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A header is made only for non-empty text, so header_ stays null and headerLabel() returns
    // null otherwise.
    if (!header.isEmpty()) {
        header_ = makeStyledLabel(header, textFont(TextStyle::headline), primaryForeground(), this);
        header_->setObjectName(QStringLiteral("sectionHeader"));
        header_->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(header_);
    }
    box_ = new FilledBox(this);
    box_->setFill(sectionFill(this));
    box_->setShape(FilledBox::Shape::roundedRect, 6);
    QColor hairline = secondaryForeground();
    // Scales the existing opacity rather than setting it, e.g. a fully opaque secondary colour
    // (1.0) becomes a 0.35 border.
    hairline.setAlphaF(hairline.alphaF() * 0.35f);
    box_->setBorder(hairline, 1);
    // Rows go into the box's own layout, not the outer one, so they sit inside the rounded fill.
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(10, 6, 10, 6);
    rows_->setSpacing(4);
    layout->addWidget(box_);
    if (!footer.isEmpty()) {
        footer_ = makeFootnoteLabel(footer, this);
        footer_->setObjectName(QStringLiteral("sectionFooter"));
        footer_->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(footer_);
    }
    // The vertical Fixed policy keeps a section at its hinted height instead of stretching to fill
    // the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FormSection::addRow(QWidget *row) {
    // The divider goes before every row but the first, so three rows get two dividers.
    if (rowCount_ > 0) rows_->addWidget(makeDivider(box_));
    // Moves the row into the box, whichever parent the caller gave it.
    row->setParent(box_);
    rows_->addWidget(row);
    ++rowCount_;
}

QWidget *makeLabeledRow(const QString &label, QWidget *value, RowValueWidth width, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto *title = makeStyledLabel(label, textFont(TextStyle::body), primaryForeground(), row);
    title->setObjectName(QStringLiteral("rowLabel"));
    // The buddy lets a mnemonic in the label text move focus to the value widget.
    title->setBuddy(value);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    // Both branches give the value a stretch of 1; a natural-width value is then pushed to the
    // trailing edge by its right alignment, while a filling one takes the whole space.
    if (width == RowValueWidth::fill)
        layout->addWidget(value, 1);
    else
        layout->addWidget(value, 1, Qt::AlignVCenter | Qt::AlignRight);
    // A name set by the caller wins; otherwise screen readers hear the row's label for the value.
    if (value->accessibleName().isEmpty()) value->setAccessibleName(label);
    return row;
}

QWidget *makeTrailingRow(QWidget *content, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes all free room on the leading side, pushing the content to the trailing
    // edge.
    layout->addStretch(1);
    layout->addWidget(content);
    return row;
}

QLabel *makeFootnoteLabel(const QString &text, QWidget *parent) {
    auto *label = makeStyledLabel(text, textFont(TextStyle::caption2), secondaryForeground(), parent);
    label->setWordWrap(true);
    // Plain text keeps markup-like characters in a note from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// ---- ColorWell ----

ColorWell::ColorWell(const QColor &color, QWidget *parent) : QWidget(parent), color_(color) {
    // Strong focus lets Tab reach the well, so keyPressEvent can open the dialog from the
    // keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only repaints; it emits nothing, so callers may set the colour from a store without a feedback
// loop.
void ColorWell::setColor(const QColor &color) {
    color_ = color;
    update();
}

QSize ColorWell::sizeHint() const { return {44, 22}; }

void ColorWell::openDialog() {
    // dialog_ is non-null only while the dialog exists, because the destroyed handler below clears
    // it.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Parented to the top-level window, so the dialog is owned by that window rather than by the
    // well.
    auto *dialog = new QColorDialog(color_, window());
    dialog->setObjectName(QString::fromLatin1(kDialogObjectName));
    // With this attribute a closed dialog deletes itself, which fires destroyed and resets
    // dialog_.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setWindowTitle(accessibleName());
    dialog_ = dialog;
    // The guard makes both handlers do nothing once the well itself has been deleted while the
    // dialog lives.
    QPointer<ColorWell> self(this);
    // The chosen colour is only announced; color_ changes when the owner calls setColor.
    connect(dialog, &QColorDialog::colorSelected, this, [self](QColor chosen) {
        if (!self || !chosen.isValid()) return;
        // The stored form has no opacity: what is kept now must be what is read back later.
        chosen.setAlpha(255);
        emit self->colorChosen(chosen);
    });
    connect(dialog, &QObject::destroyed, this, [self] {
        if (self) self->dialog_ = nullptr;
    });
    // open() shows the dialog window-modally and returns at once, so a choice arrives later
    // through colorSelected.
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-pixel stroke on pixel centres so it draws crisp under
    // antialiasing.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outer, 5, 5);
    painter.fillPath(frame, palette().color(QPalette::Button));
    painter.strokePath(frame, QPen(palette().color(QPalette::Mid), 1));
    QPainterPath swatch;
    swatch.addRoundedRect(outer.adjusted(3, 3, -3, -3), 3, 3);
    // The swatch is always painted opaque, even if setColor was given a translucent colour.
    QColor shown = color_;
    shown.setAlpha(255);
    painter.fillPath(swatch, shown);
    // The focus ring is drawn over the frame in the accent colour, 2 pixels wide.
    if (hasFocus()) painter.strokePath(frame, QPen(accentColor(), 2));
}

// Accepting the left press is what makes the matching release come to this widget.
void ColorWell::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ColorWell::mouseReleaseEvent(QMouseEvent *event) {
    // The dialog opens only when the button is released inside the well, so dragging out before
    // releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openDialog();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Space, Return and Enter act like a click; every other key goes to the base class.
void ColorWell::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openDialog();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace rythmora
