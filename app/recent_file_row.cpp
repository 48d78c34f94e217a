/*
 * Builds one recent-files row from copied record data: an origin symbol, a name shortened in the
 * middle, and a remove button that only shows while the pointer is over the row. The row decides
 * nothing itself. The button and every context-menu entry call the callbacks the owner passed in,
 * always through run(). A new context menu is built on each right-click from recentFileMenuItems,
 * and it deletes itself when it closes.
 */
#include "app/recent_file_row.h"

#include "app/form_parts.h"
#include "platform/file_revealer.h"
#include "ui/elided_label.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/styled_labels.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace rythmora {

namespace {

// Tooltips take markup when they look like it; a file named "<b>x</b>.txt" is shown as written.
QString plainTooltip(const QString &text) {
    // The text is escaped first, then newlines become <br>. For example, "a<b\nc" becomes
    // "a&lt;b<br>c". Because the result starts with a <p> tag, it is read as markup, and pre
    // white-space keeps runs of spaces as written.
    QString html = text.toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"white-space:pre\">") + html + QStringLiteral("</p>");
}

// The action may rebuild the list and so destroy the row that holds it: run a copy.
void run(const std::function<void()> &action) {
    if (!action) return;
    // The member function object is destroyed along with the row. The local copy keeps the
    // callable alive until it returns.
    const std::function<void()> copy = action;
    copy();
}

} // namespace

RecentFileRow::RecentFileRow(RecentFileRowData record, std::function<void()> onRemove,
                             std::function<void()> onTrash, FileRevealer &revealer, QWidget *parent)
    : QWidget(parent), record_(std::move(record)), onRemove_(std::move(onRemove)),
      onTrash_(std::move(onTrash)), revealer_(revealer) {
    setObjectName(QStringLiteral("recentFileRow"));
    // The whole row, the room right of the name included, is one hover area.
    setAttribute(Qt::WA_Hover);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 6, 3);
    layout->setSpacing(6);

    const RecentFileSymbol symbol = recentFileSymbol(record_.origin);
    // The symbol and colour come from recentFileSymbol: red for recordings, the secondary colour
    // for imports.
    symbol_ = new SymbolLabel(symbol.name, textFont(TextStyle::body), symbol.color, this);
    symbol_->setObjectName(QStringLiteral("originSymbol"));
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);

    name_ = new ElidedLabel(Qt::ElideMiddle, this);
    name_->setObjectName(QStringLiteral("recordName"));
    name_->setFont(textFont(TextStyle::body));
    name_->setColor(primaryForeground());
    name_->setText(record_.displayName);
    // Shrinks (to its middle) before the button would leave the row.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(name_, 1, Qt::AlignVCenter);

    removeButton_ = new QToolButton(this);
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    removeButton_->setAutoRaise(true);
    removeButton_->setFocusPolicy(Qt::NoFocus);
    // The cross icon is sized to the caption2 text size, so it stays smaller than the body-sized
    // name.
    const int iconSize = textStyleMetrics(TextStyle::caption2).pixelSize;
    removeButton_->setIcon(symbolIcon(QStringLiteral("xmark"), secondaryForeground()));
    removeButton_->setIconSize(QSize(iconSize, iconSize));
    removeButton_->setToolTip(localizedText("Remove from List"));
    removeButton_->setAccessibleName(localizedText("Remove from List"));
    // Hidden at first; setHovering shows it on enter and hides it on leave.
    removeButton_->hide();
    connect(removeButton_, &QToolButton::clicked, this, [this] { run(onRemove_); });
    layout->addWidget(removeButton_, 0, Qt::AlignVCenter);

    // The row keeps its height whether the button shows or not.
    setMinimumHeight(std::max(removeButton_->sizeHint().height(), name_->sizeHint().height()) +
                     layout->contentsMargins().top() + layout->contentsMargins().bottom());
    // The tooltip text passes through plainTooltip, so a file name that contains markup is shown
    // as written.
    setToolTip(plainTooltip(recentFileTooltip(record_)));
    setAccessibleName(record_.displayName);
}

void RecentFileRow::setSelected(bool selected) {
    isSelected_ = selected;
    // Selected rows take the palette's highlighted-text colour so the name stays readable on the
    // list's highlight.
    name_->setColor(selected ? palette().color(QPalette::HighlightedText) : primaryForeground());
}

void RecentFileRow::setHovering(bool hovering) {
    // Repeated enter or leave events with an unchanged state do not touch the button.
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    removeButton_->setVisible(hovering);
}

void RecentFileRow::enterEvent(QEnterEvent *event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void RecentFileRow::leaveEvent(QEvent *event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void RecentFileRow::revealInFinder() {
    // Does nothing when the record has no URL or its URL is not a local file.
    if (!record_.fileURL || !record_.fileURL->isLocalFile()) return;
    revealer_.revealFile(record_.fileURL->toLocalFile());
}

QMenu *RecentFileRow::makeContextMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(kContextMenuObjectName));
    // The row may be rebuilt while its menu is open: the actions hold the row weakly.
    QPointer<RecentFileRow> self(this);
    for (const RecentFileMenuItem &item : recentFileMenuItems(record_.fileURL.has_value())) {
        if (!item.action) {
            menu->addSeparator();
            continue;
        }
        // An invalid QColor stands for "no tint", so only destructive entries (Move to Trash) get
        // a red icon.
        const QColor tint = item.destructive ? systemColor(SystemColor::red) : QColor();
        QAction *action = menu->addAction(
            tint.isValid() ? symbolIcon(item.symbol, tint) : symbolIcon(item.symbol), item.title);
        action->setIconVisibleInMenu(true);
        action->setObjectName(item.symbol);
        // The action is copied out of the item because the lambda outlives this loop iteration.
        const RecentFileAction which = *item.action;
        // Using the menu as context means the connection ends when the menu is deleted. If the row
        // is destroyed while the menu is open, self becomes null and the entry does nothing.
        connect(action, &QAction::triggered, menu, [self, which] {
            if (!self) return;
            switch (which) {
            case RecentFileAction::showInFileManager:
                self->revealInFinder();
                break;
            case RecentFileAction::removeFromList:
                run(self->onRemove_);
                break;
            case RecentFileAction::moveToTrash:
                run(self->onTrash_);
                break;
            }
        });
    }
    return menu;
}

void RecentFileRow::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = makeContextMenu(this);
    // A new menu is made on every right-click. popup() does not block, so the menu deletes itself
    // on close instead of being freed here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace rythmora
