// The opened records: their stored order and display order, the sidebar's selection with the
// displayed record, and the rules that bring records in from their files (import, reload) and take
// them out (from the list alone, or with their files to the Trash).
//
// Each published assignment, an equal value included, is stored and then announced through
// changed() naming the property. Once a change of the displayed record has been handled (its file
// re-read when due, which may display another one), displayedRecordChanged() follows. Every change
// the workspace file keeps asks the owner's saveWorkspace hook, and alerts go to its raiseAlert.
//
// GUI thread only; the services must outlive the list.
#pragma once

#include "acquisition/recording_session_coordinator.h"
#include "workspace/opened_record.h"
#include "workspace/record_sort_option.h"
#include "workspace/view_model_property.h"

#include <QByteArray>
#include <QCollator>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace rythmora {

class BookmarkService;
class PreferencesStore;
class RecentDocuments;
class RecordingNotifying;
class Scheduler;

class OpenedRecordList : public QObject {
    Q_OBJECT

  public:
    using Records = QList<std::shared_ptr<OpenedRecord>>;

    // What a confirmed removal request does.
    enum class RemovalMode { removeFromList, moveToTrash };

    // A removal of records waiting for the user's confirmation.
    struct RemovalRequest {
        QUuid id;
        RemovalMode mode = RemovalMode::removeFromList;
        QList<QUuid> recordIDs; // in display order, never empty
        QStringList names;      // the same records' display names
        int noDiskFileCount = 0;

        bool operator==(const RemovalRequest &) const = default;
    };

    struct Services {
        PreferencesStore &preferences;
        BookmarkService &bookmarks;
        RecordingNotifying &notifier;
        RecentDocuments &recentDocuments;
        // Delivers the Trash's refusals one turn later.
        Scheduler &scheduler;
    };

    struct Hooks {
        std::function<void()> saveWorkspace;
        // The identifier of the alert over the window, if any, and a new alert for it.
        std::function<std::optional<QUuid>()> shownAlertID;
        std::function<void(const RecordingAlertInfo &)> raiseAlert;
    };

    OpenedRecordList(Services services, Hooks hooks, QObject *parent = nullptr);

    // ---- Published ----
    // In the order the records were added (stored order).
    const Records &openedRecords() const { return openedRecords_; }
    RecordSortOption sortOption() const { return sortOption_; }
    bool sortAscending() const { return sortAscending_; }
    // The displayed record.
    const std::optional<QUuid> &selectedRecordID() const { return selectedRecordID_; }
    // The records selected in the sidebar.
    const QSet<QUuid> &selectedRecordIDs() const { return selectedRecordIDs_; }
    const std::optional<RemovalRequest> &pendingRemoval() const { return pendingRemoval_; }
    const std::optional<QString> &removalError() const { return removalError_; }

    // These three save the workspace after storing.
    void setOpenedRecords(const Records &records);
    void setSortOption(RecordSortOption option);
    void setSortAscending(bool ascending);
    void setPendingRemoval(const std::optional<RemovalRequest> &request);
    void setRemovalError(const std::optional<QString> &message);

    // ---- Order ----
    // The records in display order, sorted anew at each call.
    Records sortedRecords() const;
    bool recordPrecedes(const OpenedRecord &a, const OpenedRecord &b) const;

    // ---- Selection ----
    // The record a range selection extends from (not published).
    const std::optional<QUuid> &selectionAnchorID() const { return selectionAnchorID_; }
    std::shared_ptr<OpenedRecord> recordWithID(const QUuid &id) const;
    std::shared_ptr<OpenedRecord> selectedRecord() const;
    Records selectedRecords() const;
    // Makes the record the only selected and the displayed one; none clears the selection.
    void select(const std::optional<QUuid> &recordID);
    // The sidebar's multi-selection, as the list reports it.
    void setSidebarSelection(const QSet<QUuid> &recordIDs);
    void selectAllRecords();
    // Re-reads the displayed record when due, announces it displayed and saves; nothing while a
    // change of the displayed record is being handled already.
    void takeInDisplayedRecord();

    // ---- Import and reload ----
    // A record just made from what its file holds joins the list and is displayed, without being
    // read back from the file.
    void addAndDisplay(const std::shared_ptr<OpenedRecord> &record);
    // Each file in order; the files that yield no record are named together in one alert.
    void importFiles(const QList<QUrl> &urls);
    // Reads a local file and adds it as an imported record, or displays the record already open
    // for it. Only a regular file of at most kMaximumRecordFileBytes of UTF-8 text is read; a
    // failure adds nothing and raises an alert naming the file and why (with a notice too).
    void importFile(const QUrl &url);
    // The text of a file (or of something like one) as a new displayed record, or the display of
    // the record already open for it. False when the text holds no interval (reported) and
    // nothing was imported.
    bool importParsedFile(const QString &text, const QString &displayName, const std::optional<QUrl> &fileURL,
                          const std::optional<QByteArray> &bookmarkData,
                          const std::optional<QDateTime> &fileCreationDate);
    // Whether the record stands for that file: the same location, or the same name with the same
    // intervals.
    static bool recordMatchesFile(const OpenedRecord &record, const std::optional<QUrl> &url,
                                  const QString &displayName, const QList<double> &intervals);
    // Re-reads the record's file, at most once per launch, and rebuilds the record (same
    // identifier, correction level and band cutoffs) when the file says otherwise. A file that
    // is gone takes the record out of the list; one that cannot be read now (its disk or its
    // permission missing, no interval left) leaves the record as it is, with an alert.
    void reloadRecord(std::shared_ptr<OpenedRecord> record);
    // Raises "File Not Found" and takes the record out of the list.
    void reportMissingFile(std::shared_ptr<OpenedRecord> record);

    // ---- Removal ----
    // Asks for the confirmation of a removal of the given records (the selected ones when none
    // are given) in pendingRemoval; nothing when none of them is listed.
    void requestRemoval(bool moveToTrash, const std::optional<QSet<QUuid>> &recordIDs = std::nullopt);
    // Carries out the pending request, if any.
    void confirmPendingRemoval();
    // Takes the records out of the list and repairs the selection.
    void removeRecords(const QSet<QUuid> &ids);
    // Moves the records' files to the Trash and takes out of the list every record whose file
    // went there, had no location or no longer exists. Records whose file the Trash refused
    // stay; their names reach removalError one turn later.
    void moveRecordsToTrash(const QSet<QUuid> &ids);

  signals:
    void changed(rythmora::ViewModelProperty property);
    void displayedRecordChanged();

  private:
    template <typename T> void publish(T &field, T value, ViewModelProperty property);
    // Handles a displayed record that differs from the previous one after announcing.
    void setSelectedRecordID(const std::optional<QUuid> &id);
    void setSelectedRecordIDs(const QSet<QUuid> &ids);
    void rereadDisplayedRecords();

    QCollator nameCollator() const;
    bool precedes(const OpenedRecord &a, const OpenedRecord &b, const QCollator &collator) const;

    // One file of an import: none when it became (or found) a record, else why not, in words.
    std::optional<QString> importOneFile(const QUrl &url);
    // The alert for the files of an import that yielded no record; while the alert about earlier
    // ones is still up, it grows to name these too.
    void reportImportFailures(const QList<std::pair<QString, QString>> &failures);
    void reportUnreadableRecordFile(const OpenedRecord &record);

    PreferencesStore &preferences_;
    BookmarkService &bookmarks_;
    RecordingNotifying &notifier_;
    RecentDocuments &recentDocuments_;
    Scheduler &scheduler_;
    Hooks hooks_;

    // Published.
    Records openedRecords_;
    RecordSortOption sortOption_ = RecordSortOption::dateAdded;
    bool sortAscending_ = false;
    std::optional<QUuid> selectedRecordID_;
    QSet<QUuid> selectedRecordIDs_;
    std::optional<RemovalRequest> pendingRemoval_;
    std::optional<QString> removalError_;
    // Plain.
    std::optional<QUuid> selectionAnchorID_;
    QSet<QUuid> recordsReloadedThisLaunch_;
    bool isHandlingSelection_ = false;
    // The files named by the import alert with this identifier (file name, reason).
    QList<std::pair<QString, QString>> importFailures_;
    std::optional<QUuid> importAlertID_;
};

} // namespace rythmora
