// The workspace file: the list of opened records kept from one launch to the next.
//
// Saving and loading never fail towards the caller: a failure prints a tagged console line and
// the application carries on, with an empty workspace when the file cannot be read. Each save
// replaces the whole file atomically, so the file on disk is always a complete state.
//
// A file that cannot be read is never overwritten: before anything is written it is renamed to
// "opened_records.unreadable-<time>.json" beside it (a counter keeps earlier copies apart) and the
// user is told once through the notice channel's failure notice. A value that cannot be stored
// (a non-finite number) leaves out only its own part of its record, so it never blocks the saving
// of everything else; each distinct saving problem is printed once until a clean save.
#pragma once

#include "platform/recording_notifying.h"
#include "workspace/persisted_workspace.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>

namespace rythmora {

class OpenedRecordsStore {
  public:
    static inline const QString kFileName = QStringLiteral("opened_records.json");
    static inline const QString kSavingLine =
        QStringLiteral("[OpenedRecordsStore] Error saving opened records: ");
    static inline const QString kLoadingLine =
        QStringLiteral("[OpenedRecordsStore] Error loading opened records: ");

    // storageURL: the workspace file (a local file URL). notifier: told when an unreadable file
    // was kept aside; must outlive the store. Nothing is touched on disk.
    OpenedRecordsStore(const QUrl &storageURL, RecordingNotifying &notifier);
    OpenedRecordsStore(const OpenedRecordsStore &) = delete;
    OpenedRecordsStore &operator=(const OpenedRecordsStore &) = delete;

    // "opened_records.json" in the application's data folder (applicationDataFolder(), whatever
    // the executable is called); the folder is created on the way (a failure is left to save).
    // Computed afresh on each use.
    static QUrl defaultStorageURL();

    // Where an unreadable copy of storagePath goes at the time now: the first name not taken.
    static QString unreadableCopyPath(const QString &storagePath, const QDateTime &now);

    const QUrl &storageURL() const { return storageURL_; }

    void save(const PersistedWorkspaceState &state);
    PersistedWorkspaceState load();
    // Removes the workspace file, ignoring any failure.
    void clear();

  private:
    enum class Existing { none, readable, keptAside, unreadableInPlace };

    QString storagePath() const { return storageURL_.toLocalFile(); }
    // Reads the file; when it exists but cannot be read, keeps it aside first.
    Existing readExisting(PersistedWorkspaceState *state);
    Existing keepUnreadableAside(const QString &error);
    void reportSavingProblem(const QString &description);

    QUrl storageURL_;
    RecordingNotifying &notifier_;
    // Until a file has been read or kept aside, saving must not replace what is there.
    bool existingChecked_ = false;
    // The unreadable file could not be moved: it stays where it is and is never replaced.
    bool protectingUnreadable_ = false;
    QSet<QString> reportedSavingProblems_;
    WorkspaceDocumentWriter writer_;
};

} // namespace rythmora
