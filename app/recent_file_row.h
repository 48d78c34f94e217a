// One row of the recent-files list: where the record came from, its name (shortened in the
// middle), and while the pointer is over the row a button that asks to remove it. The tooltip gives
// its dates; the context menu shows the file in the file manager, removes the record from the list
// or moves its file to the Trash. The row decides nothing: it runs the actions it is given, and the
// list asks for confirmation.
#pragma once

#include "app/recent_file_row_model.h"

#include <QWidget>

#include <functional>

class QMenu;
class QToolButton;

namespace rythmora {

class FileRevealer;
class ElidedLabel;
class SymbolLabel;

class RecentFileRow : public QWidget {
    Q_OBJECT

  public:
    // The object name of the context menu a row opens, for tests.
    static constexpr const char *kContextMenuObjectName = "recentFileContextMenu";

    // The revealer must outlive the row.
    RecentFileRow(RecentFileRowData record, std::function<void()> onRemove, std::function<void()> onTrash,
                  FileRevealer &revealer, QWidget *parent = nullptr);

    const RecentFileRowData &record() const { return record_; }
    bool isHovering() const { return isHovering_; }
    // Drawn in the list's highlight colours while selected.
    void setSelected(bool selected);

    // Shows the record's file selected in the file manager; nothing for a record without a file.
    void revealInFinder();

    // The context menu, built for this record; the caller owns it.
    QMenu *makeContextMenu(QWidget *parent);

  protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    void setHovering(bool hovering);

    RecentFileRowData record_;
    std::function<void()> onRemove_;
    std::function<void()> onTrash_;
    FileRevealer &revealer_;
    bool isHovering_ = false;
    bool isSelected_ = false;
    SymbolLabel *symbol_ = nullptr;
    ElidedLabel *name_ = nullptr;
    QToolButton *removeButton_ = nullptr;
};

} // namespace rythmora
