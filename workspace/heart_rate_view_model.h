// The one view model behind the main window. It mirrors the chest strap's acquisition state,
// holds the live R-R history and the live markers, follows the timed recording, keeps the list of
// opened records with their display order and selection, and exposes the analysis session of the
// record on display. It owns the recording coordinator and the acquisition coordinator (with its
// radio) and works through the preferences, the workspace storage and the notice channel it is
// handed.
//
// Publishes every property listed under "Published state": each assignment, an equal value
// included, first sends objectWillChange(), then the property's ...WillChange signal with the new
// value, and only then stores it. A few setters do more after storing (saving the workspace,
// handling a new displayed record); they say so.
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
#include "workspace/opened_record.h"
#include "workspace/record_sort_option.h"
#include "workspace/rr_text_file.h"

#include <QByteArray>
#include <QCollator>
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

// One point of the live history.
struct RRPoint {
    QUuid id;
    double time = 0;    // s on the live axis, at the end of this interval
    double valueMs = 0; // the R-R interval

    bool operator==(const RRPoint &) const = default;
};

class HeartRateViewModel : public QObject {
    Q_OBJECT

  public:
    // What a confirmed removal request does.
    enum class SidebarRemovalMode { removeFromList, moveToTrash };

    // A removal of records waiting for the user's confirmation.
    struct SidebarRemovalRequest {
        QUuid id;
        SidebarRemovalMode mode = SidebarRemovalMode::removeFromList;
        QList<QUuid> recordIDs; // in display order, never empty
        QStringList names;      // the same records' display names
        int noDiskFileCount = 0;

        bool operator==(const SidebarRemovalRequest &) const = default;
    };

    using RecordList = QList<std::shared_ptr<OpenedRecord>>;
    using RadioFactory = std::function<std::unique_ptr<StrapRadio>()>;
    // Asks, without waiting, whether notices can be shown; the answer comes to the callback.
    using NotificationProbe = std::function<void(std::function<void(bool available)>)>;

    static constexpr int minimumSignalStrength = -95; // dBm, for the strap list
    static constexpr double scanTimeoutSeconds = 15;
    static constexpr double chartWindowSeconds = 45; // the live window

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
    const QString &statusText() const { return statusText_; }
    const std::optional<QUuid> &connectedStrapID() const { return connectedStrapID_; }
    bool canReconnect() const { return canReconnect_; }
    bool isBluetoothEnabled() const { return isBluetoothEnabled_; }
    const QList<DiscoveredStrap> &discoveredStraps() const { return discoveredStraps_; }
    bool isScanning() const { return isScanning_; }
    const std::optional<int64_t> &batteryLevel() const { return batteryLevel_; } // percent
    const std::optional<QString> &favoriteStrapName() const { return favoriteStrapName_; }
    bool isInspectorPresented() const { return isInspectorPresented_; }
    void setIsInspectorPresented(bool presented);
    // Whether the inspector already opened by itself in this launch; the inspector's rescan
    // clears it so that new straps open it once more.
    bool hasAutoOpenedInspector() const { return hasAutoOpenedInspector_; }
    void setHasAutoOpenedInspector(bool opened) { hasAutoOpenedInspector_ = opened; }

    // ---- Published state: the live history and markers ----
    const QList<RRPoint> &rrHistory() const { return rrHistory_; }
    int instantaneousBPM() const { return instantaneousBPM_; }
    const QList<ChronogramMarker> &liveMarkers() const { return liveMarkers_; }
    bool isMarkerPlacementArmed() const { return isMarkerPlacementArmed_; }
    void setIsMarkerPlacementArmed(bool armed);

    // ---- Published state: the recording ----
    const QUrl &recordingFolderURL() const { return recordingFolderURL_; }
    int recordingDurationMinutes() const { return recordingDurationMinutes_; }
    // The recording controls set the default length here as well as in the preferences.
    void setRecordingDurationMinutes(int minutes);
    bool isRecording() const { return isRecording_; }
    const std::optional<int64_t> &remainingSeconds() const { return remainingSeconds_; }
    int64_t elapsedSeconds() const { return elapsedSeconds_; }
    // The one current alert of the window.
    const std::optional<RecordingAlertInfo> &recordingAlert() const { return recordingAlert_; }

    // ---- Published state: the workspace ----
    // In the order the records were added (stored order).
    const RecordList &openedRecords() const { return openedRecords_; }
    RecordSortOption sortOption() const { return sortOption_; }
    bool sortAscending() const { return sortAscending_; }
    // Both save the workspace after storing.
    void setSortOption(RecordSortOption option);
    void setSortAscending(bool ascending);
    // The displayed record.
    const std::optional<QUuid> &selectedRecordID() const { return selectedRecordID_; }
    // The records selected in the sidebar.
    const QSet<QUuid> &selectedRecordIDs() const { return selectedRecordIDs_; }
    // The record a range selection extends from (not published).
    const std::optional<QUuid> &selectionAnchorID() const { return selectionAnchorID_; }
    const std::optional<QList<double>> &sessionRRForAnalysis() const { return sessionRRForAnalysis_; }
    // The displayed record's session; it stays alive at least until this changes.
    ClinicalAnalysisSession *analysisSession() const { return analysisSession_; }
    const std::optional<QString> &importedFileName() const { return importedFileName_; }

    // ---- Published state: removal ----
    const std::optional<SidebarRemovalRequest> &pendingSidebarRemoval() const {
        return pendingSidebarRemoval_;
    }
    void setPendingSidebarRemoval(const std::optional<SidebarRemovalRequest> &request);
    const std::optional<QString> &sidebarRemovalError() const { return sidebarRemovalError_; }
    void setSidebarRemovalError(const std::optional<QString> &message);

    // ---- Strap state intake and status line ----
    void applyStrapState(const StrapAcquisitionState &state);
    void updateStatusText(const StrapAcquisitionState &state);
    void toggleFavorite(const DiscoveredStrap &strap);

    // ---- Live history, markers and recording controls ----
    // The intervals of one strap notification (ms), synchronously from the coordinator.
    void handleMeasurement(const QList<double> &rrIntervals);
    // The live time axis: the seconds of every interval taken into the live history since it was
    // last emptied (not published).
    double cumulativeTimeSeconds() const { return cumulativeTimeSeconds_; }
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
    bool recordMatchesFile(const OpenedRecord &record, const std::optional<QUrl> &url,
                           const QString &displayName, const QList<double> &intervals) const;
    // Re-reads the record's file, at most once per launch, and rebuilds the record (same
    // identifier, correction level and band cutoffs) when the file says otherwise. A file that
    // is gone takes the record out of the list; one that cannot be read now (its disk or its
    // permission missing, no interval left) leaves the record as it is, with an alert.
    void reloadRecord(std::shared_ptr<OpenedRecord> record);
    // Raises "File Not Found" and takes the record out of the list.
    void reportMissingFile(std::shared_ptr<OpenedRecord> record);

    // ---- Record list: order, selection and saving ----
    // Writes the workspace on the next turn of the event loop (nothing while restoring).
    void saveWorkspace();
    // Writes now whatever is waiting for the next turn; the application calls it before quitting.
    void flushPendingWrites();
    // The records in display order, sorted anew at each call.
    RecordList sortedRecords() const;
    bool recordPrecedes(const OpenedRecord &a, const OpenedRecord &b) const;
    std::shared_ptr<OpenedRecord> selectedRecord() const;
    RecordList selectedRecords() const;
    // Makes the record the only selected and the displayed one; none clears the selection.
    void select(const std::optional<QUuid> &recordID);
    void applySelection();
    // The sidebar's multi-selection, as the list reports it.
    void setSidebarSelection(const QSet<QUuid> &recordIDs);
    void selectAllRecords();

    // ---- Record removal and Trash ----
    // Asks for the confirmation of a removal of the given records (the selected ones when none
    // are given) in pendingSidebarRemoval; nothing when none of them is listed.
    void requestRemoval(bool moveToTrash, const std::optional<QSet<QUuid>> &recordIDs = std::nullopt);
    // Carries out the pending request, if any.
    void confirmPendingRemoval();
    // Takes the records out of the list and repairs the selection.
    void removeRecords(const QSet<QUuid> &ids);
    // Moves the records' files to the Trash and takes out of the list every record whose file
    // went there, had no location or no longer exists. Records whose file the Trash refused
    // stay; their names reach sidebarRemovalError one turn later.
    void moveRecordsToTrash(const QSet<QUuid> &ids);

  signals:
    // Before any published property changes, and within each announcement of the displayed session.
    void objectWillChange();

    void statusTextWillChange(const QString &newValue);
    void connectedStrapIDWillChange(const std::optional<QUuid> &newValue);
    void canReconnectWillChange(bool newValue);
    void rrHistoryWillChange(const QList<rythmora::RRPoint> &newValue);
    void instantaneousBPMWillChange(int newValue);
    void liveMarkersWillChange(const QList<rythmora::ChronogramMarker> &newValue);
    void isMarkerPlacementArmedWillChange(bool newValue);
    void isBluetoothEnabledWillChange(bool newValue);
    void discoveredStrapsWillChange(const QList<rythmora::DiscoveredStrap> &newValue);
    void isScanningWillChange(bool newValue);
    void batteryLevelWillChange(const std::optional<int64_t> &newValue);
    void recordingFolderURLWillChange(const QUrl &newValue);
    void recordingDurationMinutesWillChange(int newValue);
    void isRecordingWillChange(bool newValue);
    void remainingSecondsWillChange(const std::optional<int64_t> &newValue);
    void elapsedSecondsWillChange(int64_t newValue);
    void recordingAlertWillChange(const std::optional<rythmora::RecordingAlertInfo> &newValue);
    void openedRecordsWillChange(const rythmora::HeartRateViewModel::RecordList &newValue);
    void sortOptionWillChange(rythmora::RecordSortOption newValue);
    void sortAscendingWillChange(bool newValue);
    void selectedRecordIDWillChange(const std::optional<QUuid> &newValue);
    void selectedRecordIDsWillChange(const QSet<QUuid> &newValue);
    void sessionRRForAnalysisWillChange(const std::optional<QList<double>> &newValue);
    void analysisSessionWillChange(rythmora::ClinicalAnalysisSession *newValue);
    void importedFileNameWillChange(const std::optional<QString> &newValue);
    void isInspectorPresentedWillChange(bool newValue);
    void favoriteStrapNameWillChange(const std::optional<QString> &newValue);
    void pendingSidebarRemovalWillChange(
        const std::optional<rythmora::HeartRateViewModel::SidebarRemovalRequest> &newValue);
    void sidebarRemovalErrorWillChange(const std::optional<QString> &newValue);

  private:
    // One published assignment: the announcements, then the store.
    template <typename T, typename Signal> void publish(T &field, T value, Signal willChange);

    // Setters of the published properties that the view model alone assigns.
    void setStatusText(const QString &text);
    void setConnectedStrapID(const std::optional<QUuid> &id);
    void setCanReconnect(bool canReconnect);
    void setRRHistory(const QList<RRPoint> &history);
    void setInstantaneousBPM(int bpm);
    void setLiveMarkers(const QList<ChronogramMarker> &markers);
    void setIsBluetoothEnabled(bool enabled);
    void setDiscoveredStraps(const QList<DiscoveredStrap> &straps);
    void setIsScanning(bool scanning);
    void setBatteryLevel(const std::optional<int64_t> &level);
    void setRecordingFolderURL(const QUrl &folder);
    // Leaving a recording also takes in the recording preferences that changed during it.
    void setIsRecording(bool recording);
    void setRemainingSeconds(const std::optional<int64_t> &seconds);
    void setElapsedSeconds(int64_t seconds);
    void setRecordingAlert(const std::optional<RecordingAlertInfo> &alert);
    // The recording coordinator's alert as it publishes it: a new one is shown; its withdrawal
    // withdraws only that alert, never a newer one raised here.
    void takeSaveAlert(const std::optional<RecordingAlertInfo> &alert);
    // Saves the workspace after storing.
    void setOpenedRecords(const RecordList &records);
    // Runs selectedRecordIDDidChange with the previous value after storing.
    void setSelectedRecordID(const std::optional<QUuid> &id);
    void setSelectedRecordIDs(const QSet<QUuid> &ids);
    void setSessionRRForAnalysis(const std::optional<QList<double>> &intervals);
    // The record's session (kept alive with its record), or none; observes it after storing.
    void setAnalysisSession(const std::shared_ptr<OpenedRecord> &record);
    void setImportedFileName(const std::optional<QString> &name);
    void setFavoriteStrapName(const std::optional<QString> &name);

    // Start-up.
    void createCoordinators(Collaborators &collaborators, bool *createdAcquisitionCoordinator);
    void subscribe();
    void restoreWorkspace();
    // Delivers on a later turn, unless the view model is gone by then.
    void post(std::function<void()> action);
    void takeRecordingFolderPreference(const QUrl &folder);
    void takeRecordingDurationPreference(int minutes);

    // The displayed record and its session.
    void selectedRecordIDDidChange(const std::optional<QUuid> &previous);
    // Re-reads the displayed record while it has not been read in this launch.
    void rereadDisplayedRecords();
    void observeAnalysisSession();
    void sessionWillChange();
    // Schedules the writes of what the files keep; display state writes nothing.
    void sessionDidChange(ClinicalAnalysisSession::Property property);

    // Writes.
    void scheduleWrites();
    // Rewrites a recorded record's file with the date and device lines it already holds (read
    // from it first when the record does not know them yet).
    void writeRecordedFile(const std::shared_ptr<OpenedRecord> &record);
    QDateTime currentTime() const;
    // Takes in the recording coordinator's state now; deliveries of earlier states still on
    // their way are then dropped.
    void takeInRecordingStateNow();
    PersistedWorkspaceState persistedState() const;
    RRFileWriteContext rrFileWriteContext() const;

    std::shared_ptr<OpenedRecord> recordWithID(const QUuid &id) const;
    QCollator nameCollator() const;
    bool precedes(const OpenedRecord &a, const OpenedRecord &b, const QCollator &collator) const;

    // Import and reload.
    void reportUnreadableRecordFile(const OpenedRecord &record);
    // One file of an import: none when it became (or found) a record, else why not, in words.
    std::optional<QString> importOneFile(const QUrl &url);
    // The alert over the window for the files of an import that yielded no record; while the
    // alert about earlier ones is still up, it grows to name these too.
    void reportImportFailures(const QList<std::pair<QString, QString>> &failures);
    // Removal.
    void reportTrashFailure(const QString &message);

    // A batch of samples, kept while recording.
    template <typename Sample> void appendSamples(const QList<Sample> &samples, QList<Sample> &buffer);
    void startRecordingFor(std::optional<int> durationMinutes);
    void appendLiveMarker(const ChronogramMarker &marker);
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

    // ---- The strap (published) ----
    QString statusText_;
    std::optional<QUuid> connectedStrapID_;
    bool canReconnect_ = false;
    bool isBluetoothEnabled_ = true;
    QList<DiscoveredStrap> discoveredStraps_;
    bool isScanning_ = false;
    std::optional<int64_t> batteryLevel_;
    std::optional<QString> favoriteStrapName_;
    bool isInspectorPresented_ = false;
    // Plain.
    bool hasAutoOpenedInspector_ = false;

    // ---- The live history and markers (published) ----
    QList<RRPoint> rrHistory_;
    int instantaneousBPM_ = 0;
    QList<ChronogramMarker> liveMarkers_;
    bool isMarkerPlacementArmed_ = false;
    // Plain: the live time axis, and what the running recording collects.
    double cumulativeTimeSeconds_ = 0;
    QList<ChronogramMarker> recordingMarkers_;
    QList<AccSample> recordingAccSamples_;
    QList<EcgSample> recordingEcgSamples_;
    // The strap the running (or last) recording was made with, for its file's device line.
    std::optional<QString> recordingStrapName_;

    // ---- The recording (published) ----
    QUrl recordingFolderURL_;
    int recordingDurationMinutes_ = 0;
    bool isRecording_ = false;
    std::optional<int64_t> remainingSeconds_ = 0;
    int64_t elapsedSeconds_ = 0;
    std::optional<RecordingAlertInfo> recordingAlert_;
    // Plain: the identifier of the last alert taken from the recording coordinator.
    std::optional<QUuid> saveAlertID_;
    // Plain: the files named by the import alert with this identifier (file name, reason).
    QList<std::pair<QString, QString>> importFailures_;
    std::optional<QUuid> importAlertID_;
    // Plain: a recording preference changed while recording, taken in when it ends.
    bool recordingPreferencesChangedWhileRecording_ = false;

    // ---- The workspace (published) ----
    RecordList openedRecords_;
    RecordSortOption sortOption_ = RecordSortOption::dateAdded;
    bool sortAscending_ = false;
    std::optional<QUuid> selectedRecordID_;
    QSet<QUuid> selectedRecordIDs_;
    std::optional<QList<double>> sessionRRForAnalysis_;
    ClinicalAnalysisSession *analysisSession_ = nullptr;
    std::optional<QString> importedFileName_;
    // Plain.
    std::optional<QUuid> selectionAnchorID_;
    std::shared_ptr<OpenedRecord> analysisSessionOwner_;
    QList<QMetaObject::Connection> sessionCancellable_;
    bool isRestoringRecords_ = false;
    QSet<QUuid> recordsReloadedThisLaunch_;
    bool isHandlingSelection_ = false;

    // ---- Removal (published) ----
    std::optional<SidebarRemovalRequest> pendingSidebarRemoval_;
    std::optional<QString> sidebarRemovalError_;

    std::function<QDateTime()> clock_;
    // The recording states announced so far, and those taken in at once (for quitting).
    uint64_t recordingStatesAnnounced_ = 0;
    uint64_t recordingStatesTakenIn_ = 0;

    // ---- Coalesced writes (plain) ----
    bool workspaceSaveDue_ = false;
    // Records whose file waits for a rewrite, in the order they changed.
    QList<QUuid> recordedFilesDue_;
    Scheduler::Token writeToken_ = 0;
};

} // namespace rythmora
