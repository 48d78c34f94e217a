// The one view model behind the main window. It wires parts that each keep one job's state and
// rules: the strap's state (StrapStatus), the live view and the recording (LiveRecording), the
// opened records with their order, selection, import, reload and removal (OpenedRecordList) and
// when the workspace and recorded files are written (WorkspaceSaving); it exposes the analysis
// session of the record on display. It owns the recording coordinator and the acquisition
// coordinator (with its radio) and works through the preferences, the workspace storage and the
// notice channel it is handed.
//
// Publishes every property listed under "Published state": each assignment, an equal value
// included, stores the value and then sends changed() naming the property (the parts' own
// announcements included), so a subscriber reads the new value from the getter. A few setters do more after
// announcing (saving the workspace, handling a new displayed record); they say so.
//
// What the coordinators and the preferences publish reaches it one turn of the event loop later
// (through the scheduler, with no delay); the live measurements arrive synchronously, inside the
// radio's event.
//
// Writes to disk follow what the files keep, never display state: the pointer over the spectrum,
// the analysis window and a cutoff being dragged write nothing. They are coalesced: the workspace
// file and the displayed recorded file are written at most once per turn of the event loop, with
// what they hold at the end of that turn, and once more at destruction (or flushPendingWrites())
// for whatever is still pending.
//
// GUI thread only.
#pragma once

#include "acquisition/recording_session_coordinator.h"
#include "acquisition/strap_acquisition_coordinator.h"
#include "acquisition/strap_radio.h"
#include "model/chronogram_marker.h"
#include "model/strap_acquisition_state.h"
#include "platform/scheduler.h"
#include "session/clinical_analysis_session.h"
#include "workspace/live_recording.h"
#include "workspace/opened_record.h"
#include "workspace/opened_record_list.h"
#include "workspace/record_sort_option.h"
#include "workspace/rr_text_file.h"
#include "workspace/strap_status.h"
#include "workspace/view_model_property.h"
#include "workspace/workspace_saving.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace rythmora {

class BookmarkService;
class FileChooser;
class FolderAccess;
class PreferencesStore;
class RecentDocuments;
class RecordingNotifying;
class WorkspaceStorage;

class HeartRateViewModel : public QObject {
    Q_OBJECT

  public:
    using SidebarRemovalMode = OpenedRecordList::RemovalMode;
    using SidebarRemovalRequest = OpenedRecordList::RemovalRequest;
    using Property = ViewModelProperty;
    using RecordList = OpenedRecordList::Records;
    using RadioFactory = std::function<std::unique_ptr<StrapRadio>()>;
    // Asks, without waiting, whether notices can be shown; the answer comes to the callback.
    using NotificationProbe = std::function<void(std::function<void(bool available)>)>;

    static constexpr int minimumSignalStrength = -95; // dBm, for the strap list
    static constexpr double scanTimeoutSeconds = 15;
    static constexpr double chartWindowSeconds = LiveRecording::chartWindowSeconds;

    struct Collaborators {
        // Required, and must outlive the view model.
        PreferencesStore *preferences = nullptr;
        WorkspaceStorage *openedRecordsStore = nullptr;
        RecordingNotifying *notifier = nullptr;
        // Runs everything deferred (the subscriptions' deliveries, the writes, the coordinators'
        // timers); must outlive the view model. A QtScheduler of the view model's own when null.
        Scheduler *scheduler = nullptr;
        // Resolves the stored records' bookmarks and opens access to their files; the path
        // service when empty. folders: where recordings fall back to; the system's when empty.
        std::shared_ptr<BookmarkService> bookmarks = {};
        std::shared_ptr<FolderAccess> folders = {};
        // The import panel; without one the panel never opens. Must outlive the view model.
        FileChooser *fileChooser = nullptr;
        // Where imported files are noted as recently used; the desktop's list when empty.
        std::shared_ptr<RecentDocuments> recentDocuments = {};
        // Owned from here on. Absent ones are created: the recording coordinator over the
        // scheduler, the notifier and the platform services above; the acquisition coordinator
        // over a radio from makeRadio (a simulated one, powered on, without it), with the strap
        // list's minimum signal strength and the favourite kept in the preferences.
        std::unique_ptr<RecordingSessionCoordinator> recordingCoordinator = {};
        std::unique_ptr<StrapAcquisitionCoordinator> coordinator = {};
        RadioFactory makeRadio = {};
        // Without one, notices are taken to be available.
        NotificationProbe probeNotifications = {};
        // The current time (UTC) for a completed recording: its file's date line and its record's
        // dates. The system clock when empty.
        std::function<QDateTime()> clock = {};
    };

    // Wires the collaborators, takes in the strap's current state, starts the first scan when a
    // coordinator created here already has Bluetooth, and restores the stored workspace.
    // Throws std::invalid_argument when a required collaborator is missing.
    explicit HeartRateViewModel(Collaborators collaborators, QObject *parent = nullptr);
    ~HeartRateViewModel() override;
    HeartRateViewModel(const HeartRateViewModel &) = delete;
    HeartRateViewModel &operator=(const HeartRateViewModel &) = delete;

    // ---- Collaborators ----
    RecordingSessionCoordinator &recordingCoordinator() const { return *recordingCoordinator_; }
    StrapAcquisitionCoordinator &coordinator() const { return *coordinator_; }
    RecordingNotifying &notifier() const { return notifier_; }
    PreferencesStore &preferences() const { return preferences_; }

    // ---- Published state: the strap ----
    const QString &statusText() const { return strapStatus_.statusText(); }
    const std::optional<QUuid> &connectedStrapID() const { return strapStatus_.connectedStrapID(); }
    bool canReconnect() const { return strapStatus_.canReconnect(); }
    bool isBluetoothEnabled() const { return strapStatus_.isBluetoothEnabled(); }
    const QList<DiscoveredStrap> &discoveredStraps() const { return strapStatus_.discoveredStraps(); }
    bool isScanning() const { return strapStatus_.isScanning(); }
    const std::optional<int64_t> &batteryLevel() const { return strapStatus_.batteryLevel(); } // percent
    const std::optional<QString> &favoriteStrapName() const { return strapStatus_.favoriteStrapName(); }
    bool isInspectorPresented() const { return strapStatus_.isInspectorPresented(); }
    void setIsInspectorPresented(bool presented) { strapStatus_.setIsInspectorPresented(presented); }
    // Whether the inspector already opened by itself in this launch; the inspector's rescan
    // clears it so that new straps open it once more.
    bool hasAutoOpenedInspector() const { return strapStatus_.hasAutoOpenedInspector(); }
    void setHasAutoOpenedInspector(bool opened) { strapStatus_.setHasAutoOpenedInspector(opened); }

    // ---- Published state: the live history and markers ----
    const QList<RRPoint> &rrHistory() const { return live_.rrHistory(); }
    int instantaneousBPM() const { return live_.instantaneousBPM(); }
    const QList<ChronogramMarker> &liveMarkers() const { return live_.liveMarkers(); }
    bool isMarkerPlacementArmed() const { return live_.isMarkerPlacementArmed(); }
    void setIsMarkerPlacementArmed(bool armed) { live_.setIsMarkerPlacementArmed(armed); }

    // ---- Published state: the recording ----
    const QUrl &recordingFolderURL() const { return live_.recordingFolderURL(); }
    int recordingDurationMinutes() const { return live_.recordingDurationMinutes(); }
    // The recording controls set the default length here as well as in the preferences.
    void setRecordingDurationMinutes(int minutes) { live_.setRecordingDurationMinutes(minutes); }
    bool isRecording() const { return live_.isRecording(); }
    const std::optional<int64_t> &remainingSeconds() const { return live_.remainingSeconds(); }
    int64_t elapsedSeconds() const { return live_.elapsedSeconds(); }
    // The one current alert of the window.
    const std::optional<RecordingAlertInfo> &recordingAlert() const { return recordingAlert_; }

    // ---- Published state: the workspace ----
    // In the order the records were added (stored order).
    const RecordList &openedRecords() const { return records_->openedRecords(); }
    RecordSortOption sortOption() const { return records_->sortOption(); }
    bool sortAscending() const { return records_->sortAscending(); }
    // Both save the workspace after storing.
    void setSortOption(RecordSortOption option) { records_->setSortOption(option); }
    void setSortAscending(bool ascending) { records_->setSortAscending(ascending); }
    // The displayed record.
    const std::optional<QUuid> &selectedRecordID() const { return records_->selectedRecordID(); }
    // The records selected in the sidebar.
    const QSet<QUuid> &selectedRecordIDs() const { return records_->selectedRecordIDs(); }
    // The record a range selection extends from (not published).
    const std::optional<QUuid> &selectionAnchorID() const { return records_->selectionAnchorID(); }
    const std::optional<QList<double>> &sessionRRForAnalysis() const { return sessionRRForAnalysis_; }
    // The displayed record's session; it stays alive at least until this changes.
    ClinicalAnalysisSession *analysisSession() const { return analysisSession_; }
    const std::optional<QString> &importedFileName() const { return importedFileName_; }

    // ---- Published state: removal ----
    const std::optional<SidebarRemovalRequest> &pendingSidebarRemoval() const {
        return records_->pendingRemoval();
    }
    void setPendingSidebarRemoval(const std::optional<SidebarRemovalRequest> &request) {
        records_->setPendingRemoval(request);
    }
    const std::optional<QString> &sidebarRemovalError() const { return records_->removalError(); }
    void setSidebarRemovalError(const std::optional<QString> &message) { records_->setRemovalError(message); }

    // ---- Strap state intake and status line ----
    void applyStrapState(const StrapAcquisitionState &state);
    void updateStatusText(const StrapAcquisitionState &state);
    void toggleFavorite(const DiscoveredStrap &strap);

    // ---- Live history, markers and recording controls ----
    // The intervals of one strap notification (ms), synchronously from the coordinator.
    void handleMeasurement(const QList<double> &rrIntervals);
    // The live time axis: the seconds of every interval taken into the live history since it was
    // last emptied (not published).
    double cumulativeTimeSeconds() const { return live_.cumulativeTimeSeconds(); }
    // Dismisses the window's alert and the recording coordinator's.
    void clearAlerts();
    // Start a recording into the recording folder, timed (for the given minutes, else the
    // current duration) or open-ended, with the live view in front and the markers and samples
    // of the last one cleared. Refused, changing nothing, while a recording runs or its end has
    // not been taken in yet: a second start would otherwise drop the running recording (or what
    // its completion still needs) without a file.
    void startRecording(std::optional<int> durationMinutes = std::nullopt);
    void startOpenEndedRecording();
    // Empties the live view. A running recording goes on and keeps its markers and samples.
    void startNewAcquisition();
    // A live marker (also a recording marker, tied to a beat, while recording); none while a
    // record is displayed. At the newest beat, or at a time on the live axis.
    std::optional<ChronogramMarker> addMarkerAtCurrentTime(const QString &label);
    std::optional<ChronogramMarker> addMarker(double atSeconds, const QString &label);
    // The recorded beat nearest before a live time; none outside a recording.
    std::optional<int64_t> beatIndex(double atLiveSeconds) const;
    // On the displayed record's session, else on the live and recording markers.
    void renameMarker(const QUuid &id, const QString &label);
    void removeMarker(const QUuid &id);

    // A recording runs, or has ended without this view model having taken its end in yet.
    bool isRecordingUnderWay() const;
    // For quitting: ends the running recording as "Stop and Save" does (its bare file, then the
    // full form and the record) and takes its end in before it returns. Nothing without one.
    void stopAndSaveRecordingNow();
    // For quitting: drops the running recording without writing anything, at once.
    void discardRecordingNow();

    // ---- Recording completion ----
    // Every state the recording coordinator publishes, one turn later. A completed recording
    // becomes the displayed record, its file rewritten in full with its breathing results.
    void handleRecordingState(const RecordingSessionState &state);
    // The recording's markers on its own time axis, for its file and record.
    QList<ChronogramMarker> savedMarkers() const;

    // ---- The R-R text file ----
    // Writes the displayed recorded record's file from its session, now.
    void rewriteRecordedFile();

    // ---- Import and reload of record files ----
    // Opens the import panel (one text file); the chosen file is imported when the panel closes.
    void presentImportPanel();
    // Each file in order; a failure of one file does not stop the others, and the files that
    // yield no record are named together in one alert.
    void importFiles(const QList<QUrl> &urls) { records_->importFiles(urls); }
    // The rules of these are OpenedRecordList's.
    void importFile(const QUrl &url) { records_->importFile(url); }
    bool importParsedFile(const QString &text, const QString &displayName, const std::optional<QUrl> &fileURL,
                          const std::optional<QByteArray> &bookmarkData,
                          const std::optional<QDateTime> &fileCreationDate) {
        return records_->importParsedFile(text, displayName, fileURL, bookmarkData, fileCreationDate);
    }
    bool recordMatchesFile(const OpenedRecord &record, const std::optional<QUrl> &url,
                           const QString &displayName, const QList<double> &intervals) const {
        return OpenedRecordList::recordMatchesFile(record, url, displayName, intervals);
    }
    void reloadRecord(std::shared_ptr<OpenedRecord> record) { records_->reloadRecord(std::move(record)); }
    void reportMissingFile(std::shared_ptr<OpenedRecord> record) {
        records_->reportMissingFile(std::move(record));
    }

    // ---- Record list: order, selection and saving ----
    // Writes the workspace on the next turn of the event loop (nothing while restoring).
    void saveWorkspace();
    // Writes now whatever is waiting for the next turn; the application calls it before quitting.
    void flushPendingWrites();
    // The records in display order, sorted anew at each call.
    RecordList sortedRecords() const { return records_->sortedRecords(); }
    bool recordPrecedes(const OpenedRecord &a, const OpenedRecord &b) const {
        return records_->recordPrecedes(a, b);
    }
    std::shared_ptr<OpenedRecord> selectedRecord() const { return records_->selectedRecord(); }
    RecordList selectedRecords() const { return records_->selectedRecords(); }
    // Makes the record the only selected and the displayed one; none clears the selection.
    void select(const std::optional<QUuid> &recordID) { records_->select(recordID); }
    // Shows the displayed record: its session, its intervals and, when imported, its name.
    void applySelection();
    // The sidebar's multi-selection, as the list reports it.
    void setSidebarSelection(const QSet<QUuid> &recordIDs) { records_->setSidebarSelection(recordIDs); }
    void selectAllRecords() { records_->selectAllRecords(); }

    // ---- Record removal and Trash ----
    // Asks for the confirmation of a removal of the given records (the selected ones when none
    // are given) in pendingSidebarRemoval; nothing when none of them is listed.
    void requestRemoval(bool moveToTrash, const std::optional<QSet<QUuid>> &recordIDs = std::nullopt) {
        records_->requestRemoval(moveToTrash, recordIDs);
    }
    // Carries out the pending request, if any.
    void confirmPendingRemoval() { records_->confirmPendingRemoval(); }
    // Takes the records out of the list and repairs the selection.
    void removeRecords(const QSet<QUuid> &ids) { records_->removeRecords(ids); }
    // Moves the records' files to the Trash and takes out of the list every record whose file
    // went there, had no location or no longer exists. Records whose file the Trash refused
    // stay; their names reach sidebarRemovalError one turn later.
    void moveRecordsToTrash(const QSet<QUuid> &ids) { records_->moveRecordsToTrash(ids); }

  signals:
    // After a published property has been stored (an equal value included), or after the displayed
    // session has stored one of its own (analysisSessionContent).
    void changed(rythmora::ViewModelProperty property);

  private:
    // One published assignment: the store, then the announcement.
    template <typename T> void publish(T &field, T value, Property property);

    // Setters of the published properties that the view model alone assigns.
    // Leaving a recording also takes in the recording preferences that changed during it.
    void setIsRecording(bool recording);
    void setRecordingAlert(const std::optional<RecordingAlertInfo> &alert);
    // The recording coordinator's alert as it publishes it: a new one is shown; its withdrawal
    // withdraws only that alert, never a newer one raised here.
    void takeSaveAlert(const std::optional<RecordingAlertInfo> &alert);
    void setSessionRRForAnalysis(const std::optional<QList<double>> &intervals);
    // The record's session (kept alive with its record), or none; observes it after storing.
    void setAnalysisSession(const std::shared_ptr<OpenedRecord> &record);
    void setImportedFileName(const std::optional<QString> &name);

    // Start-up.
    void createCoordinators(Collaborators &collaborators, bool *createdAcquisitionCoordinator);
    void subscribe();
    void restoreWorkspace();
    // Delivers on a later turn, unless the view model is gone by then.
    void post(std::function<void()> action);

    // The displayed record's session.
    void observeAnalysisSession();
    // Schedules the writes of what the files keep; display state writes nothing.
    void sessionDidChange(ClinicalAnalysisSession::Property property);

    // Writes.
    // Rewrites a recorded record's file with the date and device lines it already holds (read
    // from it first when the record does not know them yet).
    void writeRecordedFile(const std::shared_ptr<OpenedRecord> &record);
    QDateTime currentTime() const;
    // Takes in the recording coordinator's state now; deliveries of earlier states still on
    // their way are then dropped.
    void takeInRecordingStateNow();
    PersistedWorkspaceState persistedState() const;
    RRFileWriteContext rrFileWriteContext() const;

    void startRecordingFor(std::optional<int> durationMinutes);
    void completeRecording(const RecordingSessionState::Completed &completed);

    // ---- Collaborators ----
    PreferencesStore &preferences_;
    WorkspaceStorage &openedRecordsStore_;
    RecordingNotifying &notifier_;
    std::unique_ptr<QtScheduler> ownScheduler_;
    Scheduler *scheduler_ = nullptr;
    std::shared_ptr<BookmarkService> bookmarks_;
    std::shared_ptr<FolderAccess> folders_;
    // The import panel's.
    FileChooser *fileChooser_ = nullptr;
    std::shared_ptr<RecentDocuments> recentDocuments_;
    std::unique_ptr<RecordingSessionCoordinator> recordingCoordinator_;
    std::unique_ptr<StrapAcquisitionCoordinator> coordinator_;

    // ---- The strap ----
    StrapStatus strapStatus_;

    // ---- The live view and the recording ----
    LiveRecording live_;
    // Published.
    std::optional<RecordingAlertInfo> recordingAlert_;
    // Plain: the identifier of the last alert taken from the recording coordinator.
    std::optional<QUuid> saveAlertID_;

    // ---- The opened records ----
    std::unique_ptr<OpenedRecordList> records_;

    // ---- The displayed record (published) ----
    std::optional<QList<double>> sessionRRForAnalysis_;
    ClinicalAnalysisSession *analysisSession_ = nullptr;
    std::optional<QString> importedFileName_;
    // Plain.
    std::shared_ptr<OpenedRecord> analysisSessionOwner_;
    QList<QMetaObject::Connection> sessionCancellable_;

    std::function<QDateTime()> clock_;
    // The recording states announced so far, and those taken in at once (for quitting).
    uint64_t recordingStatesAnnounced_ = 0;
    uint64_t recordingStatesTakenIn_ = 0;

    // ---- Coalesced writes ----
    std::unique_ptr<WorkspaceSaving> saving_;
};

} // namespace rythmora
