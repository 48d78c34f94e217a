// Construction, the published setters, the subscriptions and the start-up restore.
#include "workspace/heart_rate_view_model.h"

#include "model/text_format.h"
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recent_documents.h"
#include "platform/recording_notifying.h"
#include "preferences/preferences_store.h"
#include "workspace/workspace_log.h"
#include "workspace/workspace_storage.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace rythmora {

namespace {

template <typename T> T &required(T *collaborator, const char *name) {
    if (!collaborator) throw std::invalid_argument(std::string("HeartRateViewModel needs ") + name);
    return *collaborator;
}

bool hasUsableInterval(const QList<double> &intervals) {
    return std::any_of(intervals.begin(), intervals.end(),
                       [](double value) { return std::isfinite(value) && value > 0; });
}

} // namespace

HeartRateViewModel::HeartRateViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent), preferences_(required(collaborators.preferences, "preferences")),
      openedRecordsStore_(required(collaborators.openedRecordsStore, "a workspace storage")),
      notifier_(required(collaborators.notifier, "a notifier")),
      bookmarks_(std::move(collaborators.bookmarks)), folders_(std::move(collaborators.folders)),
      fileChooser_(collaborators.fileChooser), recentDocuments_(std::move(collaborators.recentDocuments)),
      clock_(std::move(collaborators.clock)) {
    statusText_ = localizedText("Searching for straps\u2026");
    scheduler_ = collaborators.scheduler;
    if (!scheduler_) {
        ownScheduler_ = std::make_unique<QtScheduler>();
        scheduler_ = ownScheduler_.get();
    }
    if (!bookmarks_) bookmarks_ = std::make_shared<PathBookmarkService>();
    if (!folders_) folders_ = std::make_shared<SystemFolderAccess>();
    if (!recentDocuments_) recentDocuments_ = std::make_shared<FreedesktopRecentDocuments>();

    recordingFolderURL_ = preferences_.recordingFolderURL();
    recordingDurationMinutes_ = preferences_.recordingDurationMinutes();
    favoriteStrapName_ = preferences_.favoriteStrapName();

    bool createdAcquisitionCoordinator = false;
    createCoordinators(collaborators, &createdAcquisitionCoordinator);
    subscribe();

    applyStrapState(coordinator_->state());
    if (createdAcquisitionCoordinator && coordinator_->state().isBluetoothEnabled)
        coordinator_->startScanning(scanTimeoutSeconds);

    if (collaborators.probeNotifications) {
        collaborators.probeNotifications([self = QPointer<HeartRateViewModel>(this)](bool available) {
            // For the developer only: a desktop without a notification service drops every notice.
            if (self && !available)
                qCInfo(workspaceLog).noquote()
                    << "[HeartRateViewModel] Notifications indisponibles : aucun service de notifications "
                       "sur le bus de session. Lancez l'application depuis une session de bureau plutôt "
                       "que depuis l'outil de développement.";
        });
    }

    restoreWorkspace();
}

HeartRateViewModel::~HeartRateViewModel() {
    // Nothing the user changed in the last turn is lost on quit.
    flushPendingWrites();
    // The coordinators and records go before QObject's own teardown would cut these links, so
    // nothing they report on their way out may reach a half-destroyed view model.
    for (const QMetaObject::Connection &connection : std::as_const(sessionCancellable_))
        QObject::disconnect(connection);
    sessionCancellable_.clear();
    if (coordinator_) {
        QObject::disconnect(coordinator_.get(), nullptr, this, nullptr);
        coordinator_->onMeasurementReceived = {};
        coordinator_->onAccSamplesReceived = {};
        coordinator_->onEcgSamplesReceived = {};
    }
    if (recordingCoordinator_) QObject::disconnect(recordingCoordinator_.get(), nullptr, this, nullptr);
    coordinator_.reset();
    recordingCoordinator_.reset();
}

void HeartRateViewModel::createCoordinators(Collaborators &collaborators,
                                            bool *createdAcquisitionCoordinator) {
    recordingCoordinator_ = std::move(collaborators.recordingCoordinator);
    if (!recordingCoordinator_) {
        RecordingSessionCoordinator::Environment environment;
        environment.timerScheduler = scheduler_;
        environment.notifier = &notifier_;
        environment.bookmarks = bookmarks_;
        environment.folders = folders_;
        recordingCoordinator_ = std::make_unique<RecordingSessionCoordinator>(std::move(environment));
    }

    coordinator_ = std::move(collaborators.coordinator);
    *createdAcquisitionCoordinator = !coordinator_;
    if (!coordinator_) {
        QPointer<PreferencesStore> preferences(&preferences_);
        coordinator_ = std::make_unique<StrapAcquisitionCoordinator>(
            collaborators.makeRadio ? collaborators.makeRadio() : nullptr, minimumSignalStrength,
            [preferences]() -> std::optional<QString> {
                return preferences ? preferences->favoriteStrapName() : std::nullopt;
            },
            [preferences](const std::optional<QString> &name) {
                if (preferences) preferences->setFavoriteStrapName(name);
            },
            scheduler_);
    }
}

void HeartRateViewModel::post(std::function<void()> action) {
    scheduler_->schedule(std::chrono::milliseconds(0),
                         [self = QPointer<HeartRateViewModel>(this), action = std::move(action)] {
                             if (self) action();
                         });
}

void HeartRateViewModel::subscribe() {
    // The favourite as the preferences keep it, the current one first.
    post([this, name = preferences_.favoriteStrapName()] { setFavoriteStrapName(name); });
    QObject::connect(
        &preferences_, &PreferencesStore::favoriteStrapNameWillChange, this,
        [this](const std::optional<QString> &name) { post([this, name] { setFavoriteStrapName(name); }); });

    // Each state is delivered in order, one turn later, unless a later one was taken in at once.
    const auto deliver = [this](const RecordingSessionState &state) {
        post([this, state, serial = ++recordingStatesAnnounced_] {
            if (serial > recordingStatesTakenIn_) handleRecordingState(state);
        });
    };
    deliver(recordingCoordinator_->state());
    QObject::connect(recordingCoordinator_.get(), &RecordingSessionCoordinator::stateWillChange, this,
                     deliver);

    // The coordinator's first value arrives a turn after start-up, when the restore may already
    // have raised an alert of its own: an absent one must not withdraw that.
    post([this, alert = recordingCoordinator_->saveAlert()] { takeSaveAlert(alert); });
    QObject::connect(recordingCoordinator_.get(), &RecordingSessionCoordinator::saveAlertWillChange, this,
                     [this](const std::optional<RecordingAlertInfo> &alert) {
                         post([this, alert] { takeSaveAlert(alert); });
                     });

    // Changes only.
    QObject::connect(
        &preferences_, &PreferencesStore::recordingFolderURLWillChange, this,
        [this](const QUrl &folder) { post([this, folder] { takeRecordingFolderPreference(folder); }); });
    QObject::connect(
        &preferences_, &PreferencesStore::recordingDurationMinutesWillChange, this,
        [this](int minutes) { post([this, minutes] { takeRecordingDurationPreference(minutes); }); });

    // The live data arrive synchronously, inside the radio's event.
    coordinator_->onMeasurementReceived = [this](const QList<double> &intervals, int) {
        handleMeasurement(intervals);
    };
    coordinator_->onAccSamplesReceived = [this](const QList<AccSample> &samples) {
        appendSamples(samples, recordingAccSamples_);
    };
    coordinator_->onEcgSamplesReceived = [this](const QList<EcgSample> &samples) {
        appendSamples(samples, recordingEcgSamples_);
    };

    post([this, state = coordinator_->state()] { applyStrapState(state); });
    QObject::connect(
        coordinator_.get(), &StrapAcquisitionCoordinator::stateChanged, this,
        [this](const StrapAcquisitionState &state) { post([this, state] { applyStrapState(state); }); });
}

// The folder and the duration given to a running recording stay as they were started; what
// the user chose meanwhile is taken in when the recording ends (setIsRecording).
void HeartRateViewModel::takeRecordingFolderPreference(const QUrl &folder) {
    if (isRecording_) {
        recordingPreferencesChangedWhileRecording_ = true;
        return;
    }
    setRecordingFolderURL(folder);
}

void HeartRateViewModel::takeRecordingDurationPreference(int minutes) {
    if (isRecording_) {
        recordingPreferencesChangedWhileRecording_ = true;
        return;
    }
    setRecordingDurationMinutes(minutes);
}

void HeartRateViewModel::restoreWorkspace() {
    isRestoringRecords_ = true;
    const PersistedWorkspaceState stored = openedRecordsStore_.load();

    RecordList restored;
    for (const PersistedOpenedRecord &record : stored.records) {
        // A record with nothing to analyse is left behind; the next save drops it from the file.
        if (!hasUsableInterval(record.intervals)) continue;
        restored.append(
            std::shared_ptr<OpenedRecord>(OpenedRecord::fromPersisted(record, preferences_, *bookmarks_)));
    }
    setOpenedRecords(restored);

    const bool selectionListed = stored.selectedRecordID && recordWithID(*stored.selectedRecordID);
    select(selectionListed ? stored.selectedRecordID : std::nullopt);

    if (stored.sortOption) setSortOption(*stored.sortOption);
    if (stored.sortAscending) setSortAscending(*stored.sortAscending);
    isRestoringRecords_ = false;

    if (isHandlingSelection_) return;
    isHandlingSelection_ = true;
    rereadDisplayedRecords();
    applySelection();
    saveWorkspace();
    isHandlingSelection_ = false;
}

QDateTime HeartRateViewModel::currentTime() const {
    return clock_ ? clock_().toUTC() : QDateTime::currentDateTimeUtc();
}

// ---- published assignments ----

template <typename T, typename Signal>
void HeartRateViewModel::publish(T &field, T value, Signal willChange) {
    emit objectWillChange();
    emit(this->*willChange)(value);
    field = std::move(value);
}

void HeartRateViewModel::setStatusText(const QString &text) {
    publish(statusText_, text, &HeartRateViewModel::statusTextWillChange);
}
void HeartRateViewModel::setConnectedStrapID(const std::optional<QUuid> &id) {
    publish(connectedStrapID_, id, &HeartRateViewModel::connectedStrapIDWillChange);
}
void HeartRateViewModel::setCanReconnect(bool canReconnect) {
    publish(canReconnect_, canReconnect, &HeartRateViewModel::canReconnectWillChange);
}
void HeartRateViewModel::setRRHistory(const QList<RRPoint> &history) {
    publish(rrHistory_, history, &HeartRateViewModel::rrHistoryWillChange);
}
void HeartRateViewModel::setInstantaneousBPM(int bpm) {
    publish(instantaneousBPM_, bpm, &HeartRateViewModel::instantaneousBPMWillChange);
}
void HeartRateViewModel::setLiveMarkers(const QList<ChronogramMarker> &markers) {
    publish(liveMarkers_, markers, &HeartRateViewModel::liveMarkersWillChange);
}
void HeartRateViewModel::setIsMarkerPlacementArmed(bool armed) {
    publish(isMarkerPlacementArmed_, armed, &HeartRateViewModel::isMarkerPlacementArmedWillChange);
}
void HeartRateViewModel::setIsBluetoothEnabled(bool enabled) {
    publish(isBluetoothEnabled_, enabled, &HeartRateViewModel::isBluetoothEnabledWillChange);
}
void HeartRateViewModel::setDiscoveredStraps(const QList<DiscoveredStrap> &straps) {
    publish(discoveredStraps_, straps, &HeartRateViewModel::discoveredStrapsWillChange);
}
void HeartRateViewModel::setIsScanning(bool scanning) {
    publish(isScanning_, scanning, &HeartRateViewModel::isScanningWillChange);
}
void HeartRateViewModel::setBatteryLevel(const std::optional<int64_t> &level) {
    publish(batteryLevel_, level, &HeartRateViewModel::batteryLevelWillChange);
}
void HeartRateViewModel::setRecordingFolderURL(const QUrl &folder) {
    publish(recordingFolderURL_, folder, &HeartRateViewModel::recordingFolderURLWillChange);
}
void HeartRateViewModel::setRecordingDurationMinutes(int minutes) {
    publish(recordingDurationMinutes_, minutes, &HeartRateViewModel::recordingDurationMinutesWillChange);
}
void HeartRateViewModel::setIsRecording(bool recording) {
    const bool wasRecording = isRecording_;
    publish(isRecording_, recording, &HeartRateViewModel::isRecordingWillChange);
    if (wasRecording && !recording && std::exchange(recordingPreferencesChangedWhileRecording_, false)) {
        setRecordingFolderURL(preferences_.recordingFolderURL());
        setRecordingDurationMinutes(preferences_.recordingDurationMinutes());
    }
}
void HeartRateViewModel::setRemainingSeconds(const std::optional<int64_t> &seconds) {
    publish(remainingSeconds_, seconds, &HeartRateViewModel::remainingSecondsWillChange);
}
void HeartRateViewModel::setElapsedSeconds(int64_t seconds) {
    publish(elapsedSeconds_, seconds, &HeartRateViewModel::elapsedSecondsWillChange);
}
void HeartRateViewModel::setRecordingAlert(const std::optional<RecordingAlertInfo> &alert) {
    publish(recordingAlert_, alert, &HeartRateViewModel::recordingAlertWillChange);
}

void HeartRateViewModel::takeSaveAlert(const std::optional<RecordingAlertInfo> &alert) {
    if (alert) {
        saveAlertID_ = alert->id;
        setRecordingAlert(alert);
        return;
    }
    // An alert is withdrawn by its dismissal or a newer alert: the coordinator's withdrawal ends
    // only its own.
    if (recordingAlert_ && saveAlertID_ && recordingAlert_->id == *saveAlertID_)
        setRecordingAlert(std::nullopt);
}
void HeartRateViewModel::setOpenedRecords(const RecordList &records) {
    publish(openedRecords_, records, &HeartRateViewModel::openedRecordsWillChange);
    saveWorkspace();
}
void HeartRateViewModel::setSortOption(RecordSortOption option) {
    publish(sortOption_, option, &HeartRateViewModel::sortOptionWillChange);
    saveWorkspace();
}
void HeartRateViewModel::setSortAscending(bool ascending) {
    publish(sortAscending_, ascending, &HeartRateViewModel::sortAscendingWillChange);
    saveWorkspace();
}
void HeartRateViewModel::setSelectedRecordID(const std::optional<QUuid> &id) {
    const std::optional<QUuid> previous = selectedRecordID_;
    publish(selectedRecordID_, id, &HeartRateViewModel::selectedRecordIDWillChange);
    selectedRecordIDDidChange(previous);
}
void HeartRateViewModel::setSelectedRecordIDs(const QSet<QUuid> &ids) {
    publish(selectedRecordIDs_, ids, &HeartRateViewModel::selectedRecordIDsWillChange);
}
void HeartRateViewModel::setSessionRRForAnalysis(const std::optional<QList<double>> &intervals) {
    publish(sessionRRForAnalysis_, intervals, &HeartRateViewModel::sessionRRForAnalysisWillChange);
}
void HeartRateViewModel::setAnalysisSession(const std::shared_ptr<OpenedRecord> &record) {
    publish(analysisSession_, record ? &record->session() : nullptr,
            &HeartRateViewModel::analysisSessionWillChange);
    // The previous session may still be read by whoever was told of this change; it goes now.
    analysisSessionOwner_ = record;
    observeAnalysisSession();
}
void HeartRateViewModel::setImportedFileName(const std::optional<QString> &name) {
    publish(importedFileName_, name, &HeartRateViewModel::importedFileNameWillChange);
}
void HeartRateViewModel::setIsInspectorPresented(bool presented) {
    publish(isInspectorPresented_, presented, &HeartRateViewModel::isInspectorPresentedWillChange);
}
void HeartRateViewModel::setFavoriteStrapName(const std::optional<QString> &name) {
    publish(favoriteStrapName_, name, &HeartRateViewModel::favoriteStrapNameWillChange);
}
void HeartRateViewModel::setPendingSidebarRemoval(const std::optional<SidebarRemovalRequest> &request) {
    publish(pendingSidebarRemoval_, request, &HeartRateViewModel::pendingSidebarRemovalWillChange);
}
void HeartRateViewModel::setSidebarRemovalError(const std::optional<QString> &message) {
    publish(sidebarRemovalError_, message, &HeartRateViewModel::sidebarRemovalErrorWillChange);
}

} // namespace rythmora
