/*
 * Builds the default marker editor form, the popup frame that holds whatever editor the factory
 * makes, and the delete confirmation box. The editor calls onSave and then dismiss, guarded by
 * finished_ so that a Return seen by both the field and the key handler saves once. The popover
 * passes its own close as dismiss, so a finished editor closes the popup, and hideEvent then emits
 * closed a single time. showAnchored sizes the popup, centres it under the anchor, flips it above
 * when there is no room and clamps it to the screen.
 */
#include "charts/marker_editor_popover.h"

#include "charts/chart_helpers.h"

#include "ui/formatting.h"
#include "ui/readout_texts.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace rythmora {

namespace {

// The gap in pixels between the anchor and the popup, used both below and above it.
constexpr int kAnchorGap = 4;
constexpr int kEditorPadding = 12;
constexpr int kEditorSpacing = 10;
constexpr int kEditorMinimumWidth = 260;
constexpr int kHeaderSpacing = 6;
constexpr int kButtonSpacing = 8;

void setForeground(QWidget *widget, const QColor &color) {
    // Sets both text roles so that labels and text fields alike take the colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

ChronogramMarkerEditor::ChronogramMarkerEditor(const ChronogramMarker &marker, Mode mode,
                                               std::function<void(const QString &)> onSave,
                                               std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), mode_(mode), onSave_(std::move(onSave)), dismiss_(std::move(dismiss)) {
    setObjectName(QStringLiteral("markerEditor"));
    setMinimumWidth(kEditorMinimumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
    layout->setSpacing(kEditorSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    const QFont headline = textFont(TextStyle::headline);
    // The flag icon is as tall as the headline's ascent, truncated to whole pixels.
    const int symbolSide = static_cast<int>(QFontMetricsF(headline).ascent());
    auto *flag = new QLabel(this);
    flag->setObjectName(QStringLiteral("markerEditorSymbol"));
    flag->setPixmap(symbolIcon(QStringLiteral("flag.fill"), systemColor(SystemColor::red))
                        .pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
    header->addWidget(flag, 0, Qt::AlignVCenter);
    auto *title = new QLabel(markerEditorTitle(mode), this);
    title->setObjectName(QStringLiteral("markerEditorTitle"));
    title->setFont(headline);
    header->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch keeps the flag and title together at the left.
    header->addStretch(1);
    layout->addLayout(header);

    auto *time = new QLabel(markerTimeText(marker.timeSeconds), this);
    time->setObjectName(QStringLiteral("markerEditorTime"));
    time->setFont(systemFont(11, QFont::DemiBold, FontDesign::monospaced));
    setForeground(time, secondaryForeground());
    layout->addWidget(time);

    field_ = new QLineEdit(marker.label, this);
    field_->setObjectName(QStringLiteral("markerLabelField"));
    field_->setPlaceholderText(localizedText("Marker label"));
    layout->addWidget(field_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch(1);
    cancel_ = new QPushButton(localizedText("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("markerEditorCancel"));
    // Neither button turns default by taking focus; save_ alone is marked default.
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(markerEditorSaveTitle(mode), this);
    save_->setObjectName(QStringLiteral("markerEditorSave"));
    save_->setAutoDefault(false);
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, [this] { saveMarkerLabel(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    // The save button and Return in the field both go through saveMarkerLabel and its guard.
    connect(field_, &QLineEdit::returnPressed, this, [this] { saveMarkerLabel(); });
    // Focusing the editor focuses the field, which the popover's focus fallback relies on.
    setFocusProxy(field_);
}

QString ChronogramMarkerEditor::label() const { return field_->text(); }

void ChronogramMarkerEditor::saveMarkerLabel() {
    // Example: Return in the field emits returnPressed and saves; the key then reaches
    // keyPressEvent, whose second call stops here.
    if (finished_) return;
    finished_ = true;
    // The text goes out untrimmed, and dismiss follows only after onSave has run.
    if (onSave_) onSave_(field_->text());
    if (dismiss_) dismiss_();
}

void ChronogramMarkerEditor::cancel() {
    if (finished_) return;
    // A cancelled editor also refuses any later save.
    finished_ = true;
    if (dismiss_) dismiss_();
}

void ChronogramMarkerEditor::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Focus is set again on each show, since the field may not have had it while hidden.
    field_->setFocus(Qt::OtherFocusReason);
}

void ChronogramMarkerEditor::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field reports its own Return and passes the key on; it must not save twice.
        saveMarkerLabel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QWidget *makeChronogramMarkerEditor(const ChronogramMarker &marker, MarkerEditorMode mode,
                                    std::function<void(const QString &)> onSave,
                                    std::function<void()> dismiss, QWidget *parent) {
    // The editor is owned by parent through Qt's object tree.
    return new ChronogramMarkerEditor(marker, mode, std::move(onSave), std::move(dismiss), parent);
}

MarkerEditorPopover::MarkerEditorPopover(const ChronogramMarker &marker, MarkerEditorMode mode,
                                         const MarkerEditorFactory &factory,
                                         std::function<void(const QString &)> onSave, QWidget *parent)
    : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("markerEditorPopover"));
    // Each close deletes the popover later, so it is never reopened.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The editor's dismiss only closes the popover; the closed signal then reports it.
    const auto dismiss = [this] { close(); };
    // A factory may return null, leaving an empty frame; editor_ also turns null if the editor is
    // deleted.
    editor_ = factory ? factory(marker, mode, std::move(onSave), dismiss, this)
                      : makeChronogramMarkerEditor(marker, mode, std::move(onSave), dismiss, this);
    if (editor_) layout->addWidget(editor_);
}

void MarkerEditorPopover::showAnchored(const QRect &anchorGlobal) {
    // Sizes the popup first so the placement below uses its final width and height.
    adjustSize();
    // Example: anchor centre x 150 and width 260 put the left edge at 20, 4 pixels below the
    // anchor.
    QPoint topLeft(anchorGlobal.center().x() - width() / 2, anchorGlobal.bottom() + kAnchorGap);
    const QScreen *screen = QGuiApplication::screenAt(anchorGlobal.center());
    // Falls back to the primary screen when the anchor lies on no screen; with neither the
    // position is left unclamped.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Without room below, the popup goes above the anchor with the same gap.
        if (topLeft.y() + height() > area.bottom()) topLeft.setY(anchorGlobal.top() - kAnchorGap - height());
        // The max keeps the upper bound at least the lower one when the popup is wider than the
        // screen, as std::clamp requires.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        // The top edge stays on screen even when flipping pushed it past the top.
        topLeft.setY(std::max(topLeft.y(), area.top()));
    }
    move(topLeft);
    show();
    activateWindow();
    // The editor chose its focus (the label field) while it was still hidden.
    if (editor_) {
        if (QWidget *focus = editor_->focusWidget())
            focus->setFocus(Qt::PopupFocusReason);
        else
            editor_->setFocus(Qt::PopupFocusReason);
    }
}

void MarkerEditorPopover::hideEvent(QHideEvent *event) {
    QFrame::hideEvent(event);
    // Hides can come more than once for one popover, such as a close followed by its deletion;
    // only the first emits closed.
    if (reportedClosing_) return;
    reportedClosing_ = true;
    emit closed();
}

void MarkerEditorPopover::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the popup even when no editor handled it.
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

DeleteMarkerAlert makeDeleteMarkerAlert(QWidget *parent, const ChronogramMarker &marker) {
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("deleteMarkerAlert"));
    // The box deletes itself after its answer, so the caller must not keep it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(localizedText("Delete Marker"));
    box->setText(localizedText("Delete Marker"));
    box->setInformativeText(deleteMarkerAlertMessage(marker));
    // The label is already cut to a few words: shown on one line, it never breaks inside a word
    // (the toolkit would break "6/min" after its slash).
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setWordWrap(false);
    // The caller tells a confirmation from this button alone, by comparing it with the clicked
    // button.
    QPushButton *remove = box->addButton(localizedText("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteMarkerConfirm"));
    QPushButton *cancel = box->addButton(localizedText("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("deleteMarkerCancel"));
    // Cancel is the default, so Return alone never deletes.
    box->setDefaultButton(cancel);
    // The box is returned unopened, so the caller can connect to its answer first.
    return {box, remove};
}

} // namespace rythmora
