/*
 * Shows the workspace's opened records as a selectable list with a sort menu, and hands every user
 * action to HeartRateViewModel, redrawing from it after each change it announces. The constructor
 * builds the header and a RecentFilesList: key presses go through handleKeyPress, and selection
 * changes go through userChangedSelection to setSidebarSelection. The view model's changed signal
 * calls refresh. refresh rebuilds rows only when the shown records differ, reapplies the
 * selection, and presents the removal confirmation and the Trash error through AlertPresenter.
 * isApplyingViewModel_ is set around each programmatic selection change so those changes are not
 * sent back to the view model.
 */
#include "app/recent_files_sidebar.h"

#include "app/recent_file_row.h"
#include "platform/alert_presenter.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/styled_labels.h"
#include "workspace/heart_rate_view_model.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace rythmora {

namespace {

// Item data role holding a row's record UUID; the empty-list text item never sets it, so reading
// it there gives a null QUuid, which every loop below skips.
constexpr int kRecordIDRole = Qt::UserRole + 1;

// Copies only the fields sidebarKeyCommand looks at, so the decision can be made the same way for
// a ShortcutOverride and for the later KeyPress.
SidebarKeyPress keyPressOf(const QKeyEvent &event) {
    return {event.key(), event.text(), event.modifiers(), event.isAutoRepeat()};
}

// Keys the list would otherwise take for itself (its own select-all, its type-to-find).
bool isSidebarKey(const SidebarKeyPress &press) {
    // Any modifier combination of these keys counts, so for example a Ctrl+Delete the handler
    // ignores still bypasses QListWidget's own handling.
    return press.key == Qt::Key_Delete || press.key == Qt::Key_Backspace ||
           press.text == QStringLiteral("\x7f") || press.text == QStringLiteral("\b") ||
           (press.key == Qt::Key_A && (press.modifiers & Qt::ControlModifier));
}

} // namespace

// ---- RecentFilesList ----

namespace {

// Only a selected row is highlighted: the keyboard's current row keeps no frame of its own, which
// would otherwise stay on a row after the selection is gone (a new acquisition, a restart).
class SelectedOnlyDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing HasFocus only on unselected items keeps the focus frame drawn on a selected
        // current row.
        if (!(option->state & QStyle::State_Selected)) option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

RecentFilesList::RecentFilesList(KeyHandler handler, KeyClaim claims, QWidget *parent)
    : QListWidget(parent), handler_(std::move(handler)), claims_(std::move(claims)) {
    // The list takes ownership of the delegate as its parent.
    setItemDelegate(new SelectedOnlyDelegate(this));
}

bool RecentFilesList::event(QEvent *event) {
    // A window shortcut on the same key must not take a press the list acts on; the presses it
    // ignores stay the window's.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // claims_ runs the same sidebarKeyCommand test as the handler; accepting the override
        // makes Qt deliver the press to keyPressEvent instead of firing the window shortcut.
        if (claims_ && claims_(keyPressOf(*key))) {
            key->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void RecentFilesList::keyPressEvent(QKeyEvent *event) {
    const SidebarKeyPress press = keyPressOf(*event);
    // The handler both decides and performs the command; anything other than ignored means the
    // view model has already acted.
    if (handler_ && handler_(press) != SidebarKeyCommand::ignored) {
        event->accept();
        return;
    }
    if (isSidebarKey(press)) {
        // Ignored here, so it goes on to the rest of the window.
        event->ignore();
        return;
    }
    // Other keys, such as arrows and Shift-click ranges, keep QListWidget's normal navigation and
    // selection.
    QListWidget::keyPressEvent(event);
}

// ---- RecentFilesSidebar ----

RecentFilesSidebar::RecentFilesSidebar(HeartRateViewModel &viewModel, AlertPresenter &alerts,
                                       FileRevealer &revealer, QWidget *parent)
    : QWidget(parent), viewModel_(viewModel), alerts_(alerts), revealer_(revealer) {
    setObjectName(QStringLiteral("recentFilesSidebar"));
    setWindowTitle(localizedText("Recent files"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 8, 0);
    QLabel *title =
        makeStyledLabel(localizedText("Recent files"), textFont(TextStyle::subheadline, QFont::Bold),
                        secondaryForeground(), this);
    title->setObjectName(QStringLiteral("sidebarHeader"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    sortButton_ = new QToolButton(this);
    sortButton_->setObjectName(QStringLiteral("sortMenuButton"));
    sortButton_->setAutoRaise(true);
    sortButton_->setFocusPolicy(Qt::NoFocus);
    // Icon is two pixels larger than the caption text size, e.g. a caption of 11 px gives a 13×13
    // icon.
    const int iconSize = textStyleMetrics(TextStyle::caption).pixelSize + 2;
    sortButton_->setIcon(symbolIcon(QStringLiteral("arrow.up.arrow.down"), secondaryForeground()));
    sortButton_->setIconSize(QSize(iconSize, iconSize));
    sortButton_->setToolTip(localizedText("Sort files"));
    sortButton_->setAccessibleName(localizedText("Sort files"));
    // Opened without blocking, built afresh each time from the view model.
    sortMenu_ = new QMenu(this);
    sortMenu_->setObjectName(QStringLiteral("sortMenu"));
    // Refilling on each click means the check marks show the sort settings at the moment the menu
    // opens, not when the sidebar was built.
    connect(sortButton_, &QToolButton::clicked, this, [this] {
        fillSortMenu(sortMenu_);
        // popup places the menu's top-left at the button's bottom-left corner in global
        // coordinates and returns at once.
        sortMenu_->popup(sortButton_->mapToGlobal(QPoint(0, sortButton_->height())));
    });
    header->addWidget(sortButton_, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    list_ =
        new RecentFilesList([this](const SidebarKeyPress &press) { return handleKeyPress(press); },
                            [this](const SidebarKeyPress &press) {
                                // Asks whether the press would do anything without acting on it;
                                // it must use the same selection test as handleKeyPress, or a
                                // claimed key could end up doing nothing.
                                return sidebarKeyCommand(press, !viewModel_.selectedRecordIDs().isEmpty()) !=
                                       SidebarKeyCommand::ignored;
                            },
                            this);
    list_->setObjectName(QStringLiteral("recentFilesList"));
    // ExtendedSelection allows Shift and Ctrl clicks; the resulting set is passed to the view
    // model whole.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setAccessibleName(localizedText("Recent files"));
    // The sidebar's own background rather than the white of an editable list.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    list_->setPalette(palette);
    layout->addWidget(list_, 1);
    // This connection carries both user and programmatic changes; userChangedSelection tells them
    // apart through isApplyingViewModel_.
    connect(list_, &QListWidget::itemSelectionChanged, this, &RecentFilesSidebar::userChangedSelection);

    // Only the properties this view shows trigger a refresh; all others are ignored.
    connect(&viewModel_, &HeartRateViewModel::changed, this, [this](ViewModelProperty property) {
        switch (property) {
        case ViewModelProperty::openedRecords:
        case ViewModelProperty::sortOption:
        case ViewModelProperty::sortAscending:
        case ViewModelProperty::selectedRecordIDs:
        case ViewModelProperty::selectedRecordID:
        case ViewModelProperty::pendingSidebarRemoval:
        case ViewModelProperty::sidebarRemovalError:
            refresh();
            break;
        default:
            break;
        }
    });

    // Builds the first rows and selection before any change is announced.
    refresh();
}

RecentFilesSidebar::~RecentFilesSidebar() = default;

void RecentFilesSidebar::refresh() {
    QList<RecentFileRowData> records;
    // Row data is taken in the view model's sort order, so a re-sort alone makes records differ
    // from shownRecords_ and forces a rebuild.
    for (const std::shared_ptr<OpenedRecord> &record : viewModel_.sortedRecords())
        records << RecentFileRowData::from(*record);
    const bool isEmpty = viewModel_.openedRecords().isEmpty();
    // count() == 0 also forces a build when the list has no item at all, including the empty-text
    // item.
    if (records != shownRecords_ || isEmpty != showsEmptyText_ || list_->count() == 0) rebuildRows(records);
    // Selection and alerts are reapplied on every refresh, even when the rows stay as they are.
    showSelection();
    presentPendingRemoval();
    presentRemovalError();
}

void RecentFilesSidebar::rebuildRows(const QList<RecentFileRowData> &records) {
    // clear() drops the selection and emits itemSelectionChanged; the flag stops that empty
    // selection from reaching the view model.
    isApplyingViewModel_ = true;
    list_->clear();
    shownRecords_ = records;
    showsEmptyText_ = viewModel_.openedRecords().isEmpty();
    if (showsEmptyText_) {
        auto *item = new QListWidgetItem(list_);
        // NoItemFlags makes the placeholder unselectable and disabled, so clicks and Ctrl+A leave
        // it out.
        item->setFlags(Qt::NoItemFlags);
        QLabel *text = makeStyledLabel(localizedText("No files opened yet"), textFont(TextStyle::caption),
                                       secondaryForeground());
        text->setObjectName(QStringLiteral("emptyListText"));
        text->setContentsMargins(12, 4, 8, 4);
        // Width 0 lets the list stretch the item; only the height of the label or row matters.
        item->setSizeHint(QSize(0, text->sizeHint().height()));
        list_->setItemWidget(item, text);
    } else {
        for (const RecentFileRowData &record : records) {
            auto *item = new QListWidgetItem(list_);
            item->setData(kRecordIDRole, record.id);
            item->setData(Qt::AccessibleTextRole, record.displayName);
            // The id is copied into the lambdas so each row's callbacks keep pointing to its own
            // record after records goes out of scope.
            const QUuid id = record.id;
            auto *row = new RecentFileRow(
                record, [this, id] { requestRowRemoval(id, false); },
                [this, id] { requestRowRemoval(id, true); }, revealer_);
            item->setSizeHint(QSize(0, row->minimumHeight()));
            list_->setItemWidget(item, row);
        }
    }
    isApplyingViewModel_ = false;
}

void RecentFilesSidebar::showSelection() {
    const QSet<QUuid> &selected = viewModel_.selectedRecordIDs();
    isApplyingViewModel_ = true;
    QItemSelection selection;
    QListWidgetItem *displayed = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem *item = list_->item(i);
        const QUuid id = item->data(kRecordIDRole).toUuid();
        if (id.isNull()) continue;
        if (selected.contains(id)) {
            const QModelIndex index = list_->model()->index(i, 0);
            selection.select(index, index);
        }
        if (viewModel_.selectedRecordID() == id) displayed = item;
    }
    QItemSelectionModel *model = list_->selectionModel();
    // Selecting only when the set differs avoids a redundant itemSelectionChanged on each refresh.
    if (model->selection() != selection) model->select(selection, QItemSelectionModel::ClearAndSelect);
    // Keyboard moves and range clicks go on from the displayed record when the list's own current
    // row is not part of the selection any more.
    QListWidgetItem *current = list_->currentItem();
    if (displayed && (!current || !current->isSelected()))
        model->setCurrentIndex(list_->indexFromItem(displayed), QItemSelectionModel::NoUpdate);
    isApplyingViewModel_ = false;
    // The row widgets are updated here as well, because itemSelectionChanged fires only when the
    // selection actually changed.
    for (int i = 0; i < list_->count(); ++i)
        if (auto *row = qobject_cast<RecentFileRow *>(list_->itemWidget(list_->item(i))))
            row->setSelected(list_->item(i)->isSelected());
}

void RecentFilesSidebar::userChangedSelection() {
    // Row looks are updated before the flag test, so they follow programmatic changes too.
    for (int i = 0; i < list_->count(); ++i)
        if (auto *row = qobject_cast<RecentFileRow *>(list_->itemWidget(list_->item(i))))
            row->setSelected(list_->item(i)->isSelected());
    if (isApplyingViewModel_) return;
    QSet<QUuid> ids;
    for (QListWidgetItem *item : list_->selectedItems()) {
        const QUuid id = item->data(kRecordIDRole).toUuid();
        if (!id.isNull()) ids.insert(id);
    }
    // The whole selected set is sent each time; an empty set is sent when everything is
    // deselected.
    viewModel_.setSidebarSelection(ids);
}

// Linear search over the items; qobject_cast returns null for the empty-text label as well as for
// an unlisted id.
RecentFileRow *RecentFilesSidebar::rowFor(const QUuid &recordID) const {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(kRecordIDRole).toUuid() == recordID)
            return qobject_cast<RecentFileRow *>(list_->itemWidget(list_->item(i)));
    return nullptr;
}

QList<QUuid> RecentFilesSidebar::listedRecordIDs() const {
    QList<QUuid> ids;
    for (int i = 0; i < list_->count(); ++i) {
        const QUuid id = list_->item(i)->data(kRecordIDRole).toUuid();
        if (!id.isNull()) ids << id;
    }
    return ids;
}

SidebarKeyCommand RecentFilesSidebar::handleKeyPress(const SidebarKeyPress &press) {
    // Each press re-reads whether the view model has a selection, so a key ignored with nothing
    // selected falls through to the window.
    const SidebarKeyCommand command = sidebarKeyCommand(press, !viewModel_.selectedRecordIDs().isEmpty());
    switch (command) {
    case SidebarKeyCommand::removeFromList:
        // std::nullopt passes no explicit targets, unlike requestRowRemoval, which passes
        // removalTargets.
        viewModel_.requestRemoval(false, std::nullopt);
        break;
    case SidebarKeyCommand::moveToTrash:
        viewModel_.requestRemoval(true, std::nullopt);
        break;
    case SidebarKeyCommand::selectAll:
        viewModel_.selectAllRecords();
        break;
    case SidebarKeyCommand::ignored:
        break;
    }
    return command;
}

void RecentFilesSidebar::requestRowRemoval(const QUuid &recordID, bool moveToTrash) {
    // For example, the trash button on row B while A and B are selected asks to trash both, while
    // on row C it asks for C alone.
    viewModel_.requestRemoval(moveToTrash, removalTargets(recordID, viewModel_.selectedRecordIDs()));
}

void RecentFilesSidebar::selectSortOption(RecordSortOption option) {
    const SortSettings current{viewModel_.sortOption(), viewModel_.sortAscending()};
    // From dateAdded descending, choosing dateAdded again gives dateAdded ascending; choosing name
    // gives name ascending.
    const SortSettings next = sortSettingsAfterChoosing(current, option);
    // Each assignment saves the workspace.
    if (next.option != current.option) viewModel_.setSortOption(next.option);
    // The order is always written, since choosing the current key only flips the order.
    viewModel_.setSortAscending(next.ascending);
}

void RecentFilesSidebar::setSortAscending(bool ascending) { viewModel_.setSortAscending(ascending); }

void RecentFilesSidebar::fillSortMenu(QMenu *menu) {
    // clear() also deletes the actions the menu owns, so their triggered connections from the
    // previous opening go with them.
    menu->clear();
    const std::vector<SortMenuSection> sections =
        sortMenuSections({viewModel_.sortOption(), viewModel_.sortAscending()});
    const QIcon checkmark = symbolIcon(QStringLiteral("checkmark"));
    const auto addItem = [&](const SortMenuItem &item, const QString &objectName) {
        QAction *action = menu->addAction(item.checked ? checkmark : QIcon(), item.title);
        action->setIconVisibleInMenu(true);
        action->setObjectName(objectName);
        // Read by tests and accessibility tools; the check mark is the symbol.
        action->setProperty("showsCheckmark", item.checked);
        return action;
    };
    menu->addSection(sections[0].header);
    for (size_t i = 0; i < kAllRecordSortOptions.size(); ++i) {
        const RecordSortOption option = kAllRecordSortOptions[i];
        // items[i] lines up with kAllRecordSortOptions[i] because sortMenuSections builds the
        // first section by walking that same array.
        QAction *action = addItem(sections[0].items[i], QStringLiteral("sortBy_") + storedText(option));
        connect(action, &QAction::triggered, this, [this, option] { selectSortOption(option); });
    }
    menu->addSeparator();
    menu->addSection(sections[1].header);
    QAction *ascending = addItem(sections[1].items[0], QStringLiteral("sortAscending"));
    connect(ascending, &QAction::triggered, this, [this] { setSortAscending(true); });
    QAction *descending = addItem(sections[1].items[1], QStringLiteral("sortDescending"));
    connect(descending, &QAction::triggered, this, [this] { setSortAscending(false); });
}

void RecentFilesSidebar::presentPendingRemoval() {
    const std::optional<HeartRateViewModel::SidebarRemovalRequest> &pending =
        viewModel_.pendingSidebarRemoval();
    // refresh runs on many property changes, so presentedRemovalID_ keeps the same request from
    // opening a second alert.
    if (!pending || presentedRemovalID_ == pending->id) return;
    presentedRemovalID_ = pending->id;
    const bool toTrash = pending->mode == HeartRateViewModel::SidebarRemovalMode::moveToTrash;
    Alert alert;
    alert.title = removalConfirmationTitle(toTrash, pending->recordIDs.size());
    alert.message = removalConfirmationMessage(toTrash, pending->names, pending->noDiskFileCount);
    alert.buttons = {{removalConfirmationButtonTitle(toTrash), AlertButtonRole::destructive},
                     {localizedText("Cancel"), AlertButtonRole::cancel}};
    // QPointer lets the callback detect a sidebar destroyed while the alert was still open.
    QPointer<RecentFilesSidebar> self(this);
    const QUuid requestID = pending->id;
    alerts_.present(alert, [self, requestID](int button) {
        if (!self) return;
        HeartRateViewModel &viewModel = self->viewModel_;
        // An answer to a request that is no longer pending acts on nothing, above all not on a
        // newer request.
        const auto &current = viewModel.pendingSidebarRemoval();
        if (!current || current->id != requestID) return;
        // Button 0 is the destructive button, the first in alert.buttons; any other answer cancels
        // by clearing the pending request.
        if (button == 0)
            viewModel.confirmPendingRemoval();
        else
            viewModel.setPendingSidebarRemoval(std::nullopt);
    });
}

void RecentFilesSidebar::presentRemovalError() {
    const std::optional<QString> &error = viewModel_.sidebarRemovalError();
    // While an error alert is up, further refreshes leave the new message waiting until this one
    // is dismissed.
    if (!error || isShowingRemovalError_) return;
    isShowingRemovalError_ = true;
    Alert alert;
    alert.title = localizedText("Could Not Move Files to the Trash");
    alert.message = *error;
    alert.buttons = {{localizedText("OK"), AlertButtonRole::cancel}};
    QPointer<RecentFilesSidebar> self(this);
    // The text is copied so the callback can compare it with whatever error is current when the
    // alert closes.
    const QString shown = *error;
    alerts_.present(alert, [self, shown](int) {
        if (!self) return;
        // The flag is cleared before refresh is called, so that refresh can present the newer
        // message.
        self->isShowingRemovalError_ = false;
        // A newer message that came while this one was up is shown in turn, not dropped.
        if (self->viewModel_.sidebarRemovalError() == shown)
            self->viewModel_.setSidebarRemovalError(std::nullopt);
        else
            self->refresh();
    });
}

} // namespace rythmora
