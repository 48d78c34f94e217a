// The sidebar of the main window: the records open in the workspace, in the order the user chose,
// with multiple selection. Every decision is the view model's: the list hands it the user's
// selection, sort choices and removal requests, and shows what it publishes (rows, selection,
// the removal confirmation and the Trash error) as soon as each change is stored.
#pragma once

#include "app/recent_file_row_model.h"
#include "app/recent_files_sidebar_model.h"

#include <QListWidget>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace rythmora {

class AlertPresenter;
class FileRevealer;
class HeartRateViewModel;
class RecentFileRow;

// The list itself: the keys of the sidebar reach the view model before the list's own handling.
class RecentFilesList : public QListWidget {
    Q_OBJECT

  public:
    using KeyHandler = std::function<SidebarKeyCommand(const SidebarKeyPress &)>;
    // claims: whether the handler would act on the press, asked before any window shortcut.
    using KeyClaim = std::function<bool(const SidebarKeyPress &)>;
    RecentFilesList(KeyHandler handler, KeyClaim claims, QWidget *parent = nullptr);

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    KeyHandler handler_;
    KeyClaim claims_;
};

class RecentFilesSidebar : public QWidget {
    Q_OBJECT

  public:
    // The view model, the alert presenter and the file revealer must outlive the sidebar.
    RecentFilesSidebar(HeartRateViewModel &viewModel, AlertPresenter &alerts, FileRevealer &revealer,
                       QWidget *parent = nullptr);
    ~RecentFilesSidebar() override;

    RecentFilesList *list() const { return list_; }
    // The row of a record, or null when it is not listed.
    RecentFileRow *rowFor(const QUuid &recordID) const;
    // The records in the order the rows show them.
    QList<QUuid> listedRecordIDs() const;

    // Hands a key press to the view model when it is one of the list's; ignored ones go on.
    SidebarKeyCommand handleKeyPress(const SidebarKeyPress &press);
    // A row's removal: its selection when it belongs to one, else the row alone.
    void requestRowRemoval(const QUuid &recordID, bool moveToTrash);
    void selectSortOption(RecordSortOption option);
    void setSortAscending(bool ascending);

    // Fills the sort menu as it is when it opens (the button's menu does this each time).
    void fillSortMenu(QMenu *menu);
    QToolButton *sortButton() const { return sortButton_; }
    QMenu *sortMenu() const { return sortMenu_; }

    // Brings the list in line with the view model now, as every announced change it shows does.
    void refresh();

  private:
    void rebuildRows(const QList<RecentFileRowData> &records);
    void showSelection();
    void presentPendingRemoval();
    void presentRemovalError();
    void userChangedSelection();

    HeartRateViewModel &viewModel_;
    AlertPresenter &alerts_;
    FileRevealer &revealer_;

    QToolButton *sortButton_ = nullptr;
    QMenu *sortMenu_ = nullptr;
    RecentFilesList *list_ = nullptr;
    QList<RecentFileRowData> shownRecords_;
    bool showsEmptyText_ = false;
    // True while the list is being brought in line with the view model, whose own selection
    // changes are then not handed back to it.
    bool isApplyingViewModel_ = false;
    std::optional<QUuid> presentedRemovalID_;
    bool isShowingRemovalError_ = false;
};

} // namespace rythmora
