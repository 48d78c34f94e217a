#include "charts/marker_editor_popover.h"

#include "charts/chart_helpers.h"

#include "ui/formatting.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace rythmora {

namespace {

QString tr(const char *text) { return localizedText(text); }

constexpr int kAnchorGap = 4;

} // namespace

QWidget *makeMinimalMarkerEditor(const ChronogramMarker &marker, MarkerEditorMode mode,
                                 std::function<void(const QString &)> onSave, std::function<void()> dismiss,
                                 QWidget *parent) {
    auto *editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("markerEditor"));
    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto *title = new QLabel(mode == MarkerEditorMode::create ? tr("New Marker") : tr("Edit Marker"), editor);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(new QLabel(formatChartTime(marker.timeSeconds), editor));

    auto *field = new QLineEdit(marker.label, editor);
    field->setObjectName(QStringLiteral("markerLabelField"));
    field->setPlaceholderText(tr("Marker label"));
    field->setMinimumWidth(236);
    layout->addWidget(field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), editor);
    cancel->setObjectName(QStringLiteral("markerEditorCancel"));
    auto *save = new QPushButton(mode == MarkerEditorMode::create ? tr("Add") : tr("Modify"), editor);
    save->setObjectName(QStringLiteral("markerEditorSave"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    const auto saveLabel = [field, onSave, dismiss] {
        const QString text = field->text();
        if (onSave) onSave(text);
        if (dismiss) dismiss();
    };
    QObject::connect(save, &QPushButton::clicked, editor, saveLabel);
    QObject::connect(field, &QLineEdit::returnPressed, editor, saveLabel);
    QObject::connect(cancel, &QPushButton::clicked, editor, [dismiss] {
        if (dismiss) dismiss();
    });
    field->setFocus();
    return editor;
}

MarkerEditorPopover::MarkerEditorPopover(const ChronogramMarker &marker, MarkerEditorMode mode,
                                         const MarkerEditorFactory &factory,
                                         std::function<void(const QString &)> onSave, QWidget *parent)
    : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("markerEditorPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto dismiss = [this] { close(); };
    editor_ = factory ? factory(marker, mode, std::move(onSave), dismiss, this)
                      : makeMinimalMarkerEditor(marker, mode, std::move(onSave), dismiss, this);
    if (editor_) layout->addWidget(editor_);
}

void MarkerEditorPopover::showAnchored(const QRect &anchorGlobal) {
    adjustSize();
    QPoint topLeft(anchorGlobal.center().x() - width() / 2, anchorGlobal.bottom() + kAnchorGap);
    const QScreen *screen = QGuiApplication::screenAt(anchorGlobal.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (topLeft.y() + height() > area.bottom()) topLeft.setY(anchorGlobal.top() - kAnchorGap - height());
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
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
    if (reportedClosing_) return;
    reportedClosing_ = true;
    emit closed();
}

void MarkerEditorPopover::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace rythmora
