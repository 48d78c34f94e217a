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

// Rejects a missing required collaborator before any reference member is bound; for example, a
// null notifier throws "HeartRateViewModel needs a notifier".
template <typename T> T &required(T *collaborator, const char *name) {
    if (!collaborator) throw std::invalid_argument(std::string("HeartRateViewModel needs ") + name);
    return *collaborator;
}

// True when at least one value is finite and above zero: {0, NaN, 812} passes, while {0, -3, inf}
// and an empty list do not.
bool hasUsableInterval(const QList<double> &intervals) {
    return std::any_of(intervals.begin(), intervals.end(),
                       [](double value) { return std::isfinite(value) && value > 0; });
}

} // namespace

// strapStatus_ and live_ read preferences_ in their initializers; this works only because
// preferences_ is declared before them in the class.
HeartRateViewModel::HeartRateViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent), preferences_(required(collaborators.preferences, "preferences")),
      openedRecordsStore_(required(collaborators.openedRecordsStore, "a workspace storage")),
      notifier_(required(collaborators.notifier, "a notifier")),
      bookmarks_(std::move(collaborators.bookmarks)), folders_(std::move(collaborators.folders)),
      fileChooser_(collaborators.fileChooser), recentDocuments_(std::move(collaborators.recentDocuments)),
      strapStatus_(preferences_.favoriteStrapName()),
      live_(preferences_.recordingFolderURL(), preferences_.recordingDurationMinutes()),
      clock_(std::move(collaborators.clock)) {
    // The parts' own change signals are forwarded as this object's changed.
    QObject::connect(&strapStatus_, &StrapStatus::changed, this, &HeartRateViewModel::changed);
    QObject::connect(&live_, &LiveRecording::changed, this, &HeartRateViewModel::changed);
    // The scheduler is resolved before saving_, records_ and the coordinators are built, because
    // each of them takes it by reference or pointer.
    scheduler_ = collaborators.scheduler;
    if (!scheduler_) {
        ownScheduler_ = std::make_unique<QtScheduler>();
        scheduler_ = ownScheduler_.get();
    }
    // The file writer looks the record up by ID when the write runs, so a record removed before
    // then is skipped; the workspace writer saves the persisted state as it is at that moment.
    saving_ = std::make_unique<WorkspaceSaving>(
        *scheduler_, WorkspaceSaving::Writers{[this](const QUuid &id) {
                                                  // Written from its own session, also when another
                                                  // record has been displayed since.
                                                  if (const auto record = records_->recordWithID(id))
                                                      writeRecordedFile(record);
                                              },
                                              [this] { openedRecordsStore_.save(persistedState()); }});
    // The defaults are filled before records_ and the coordinators are created, since records_
    // binds references to *bookmarks_ and *recentDocuments_.
    if (!bookmarks_) bookmarks_ = std::make_shared<PathBookmarkService>();
    if (!folders_) folders_ = std::make_shared<SystemFolderAccess>();
    if (!recentDocuments_) recentDocuments_ = std::make_shared<FreedesktopRecentDocuments>();
    records_ = std::make_unique<OpenedRecordList>(
        OpenedRecordList::Services{preferences_, *bookmarks_, notifier_, *recentDocuments_, *scheduler_},
        OpenedRecordList::Hooks{[this] { saveWorkspace(); },
                                [this]() -> std::optional<QUuid> {
                                    // Tells the list which alert is on screen, if any, by its ID.
                                    return recordingAlert_ ? std::optional<QUuid>(recordingAlert_->id)
                                                           : std::nullopt;
                                },
                                [this](const RecordingAlertInfo &alert) { setRecordingAlert(alert); }});
    QObject::connect(records_.get(), &OpenedRecordList::changed, this, &HeartRateViewModel::changed);
    QObject::connect(records_.get(), &OpenedRecordList::displayedRecordChanged, this,
                     &HeartRateViewModel::applySelection);

    // Only a coordinator built here gets the first scan; a coordinator that was handed in is left
    // unscanned.
    bool createdAcquisitionCoordinator = false;
    createCoordinators(collaborators, &createdAcquisitionCoordinator);
    // Needs both coordinators to exist, so it runs after createCoordinators.
    subscribe();

    // Applied at once so the getters are right before the first turn; subscribe has also posted
    // the same state for a later turn.
    applyStrapState(coordinator_->state());
    if (createdAcquisitionCoordinator && coordinator_->state().isBluetoothEnabled)
        coordinator_->startScanning(scanTimeoutSeconds);

    if (collaborators.probeNotifications) {
        // The answer may come after the view model is gone, so it is guarded by a QPointer.
        collaborators.probeNotifications([self = QPointer<HeartRateViewModel>(this)](bool available) {
            // For the developer only: a desktop without a notification service drops every notice.
            if (self && !available)
                qCInfo(workspaceLog).noquote()
                    << "[HeartRateViewModel] Notifications indisponibles : aucun service de notifications "
                       "sur le bus de session. Lancez l'application depuis une session de bureau plutôt "
                       "que depuis l'outil de développement.";
        });
    }

    // Runs last, after the displayedRecordChanged connection exists, so the restored selection
    // reaches applySelection.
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
        // These callbacks capture this, so they are emptied in case the coordinator reports while
        // it is being destroyed.
        coordinator_->onMeasurementReceived = {};
        coordinator_->onAccSamplesReceived = {};
        coordinator_->onEcgSamplesReceived = {};
    }
    if (recordingCoordinator_) QObject::disconnect(recordingCoordinator_.get(), nullptr, this, nullptr);
    // Reset explicitly because both coordinators are declared before strapStatus_, live_ and
    // records_: left to reverse declaration order, they would be destroyed after those members.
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
        // Guarded by a QPointer because the coordinator's getter and setter may run after the
        // preferences are gone; the favourite then reads as none and writes are dropped.
        QPointer<PreferencesStore> preferences(&preferences_);
        // Without makeRadio, a null radio is passed to the coordinator.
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
    // A zero delay still defers the action to a later turn; if the view model has been destroyed
    // by then, the QPointer drops the action.
    scheduler_->schedule(std::chrono::milliseconds(0),
                         [self = QPointer<HeartRateViewModel>(this), action = std::move(action)] {
                             if (self) action();
                         });
}

void HeartRateViewModel::subscribe() {
    // The favourite as the preferences keep it, the current one first.
    // The favourite as the preferences keep it, the current one first; the folder and the
    // duration on their changes only.
    post([this, name = preferences_.favoriteStrapName()] { strapStatus_.setFavoriteStrapName(name); });
    // Each value is captured when the preference changes, not when the post runs; properties other
    // than these three are ignored.
    QObject::connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        switch (property) {
        case PreferenceProperty::favoriteStrapName:
            post(
                [this, name = preferences_.favoriteStrapName()] { strapStatus_.setFavoriteStrapName(name); });
            break;
        case PreferenceProperty::recordingFolderURL:
            post([this, folder = preferences_.recordingFolderURL()] {
                live_.takeRecordingFolderPreference(folder);
            });
            break;
        case PreferenceProperty::recordingDurationMinutes:
            post([this, minutes = preferences_.recordingDurationMinutes()] {
                live_.takeRecordingDurationPreference(minutes);
            });
            break;
        default:
            break;
        }
    });

    // Each state is delivered in order, one turn later, unless a later one was taken in at once.
    const auto deliver = [this] {
        // A delivery runs only if its serial is above recordingStatesTakenIn_. For example, with
        // serials 1 and 2 pending and recordingStatesTakenIn_ raised to 2, both deliveries are
        // dropped.
        post([this, state = recordingCoordinator_->state(), serial = ++recordingStatesAnnounced_] {
            if (serial > recordingStatesTakenIn_) handleRecordingState(state);
        });
    };
    // Posts the current state once, without waiting for a first change.
    deliver();
    // The coordinator's first alert arrives a turn after start-up, when the restore may already
    // have raised an alert of its own: an absent one must not withdraw that.
    const auto deliverAlert = [this] {
        // The alert is captured when it is announced, so a later change cannot alter what this
        // delivery shows.
        post([this, alert = recordingCoordinator_->saveAlert()] { takeSaveAlert(alert); });
    };
    deliverAlert();
    // Every property other than state is handled as an alert change.
    QObject::connect(recordingCoordinator_.get(), &RecordingSessionCoordinator::changed, this,
                     [deliver, deliverAlert](RecordingSessionCoordinator::Property property) {
                         if (property == RecordingSessionCoordinator::Property::state)
                             deliver();
                         else
                             deliverAlert();
                     });

    // The live data arrive synchronously, inside the radio's event.
    coordinator_->onMeasurementReceived = [this](const QList<double> &intervals, int) {
        // The second argument is not used here.
        handleMeasurement(intervals);
    };
    coordinator_->onAccSamplesReceived = [this](const QList<AccSample> &samples) {
        live_.appendSamples(samples);
    };
    coordinator_->onEcgSamplesReceived = [this](const QList<EcgSample> &samples) {
        live_.appendSamples(samples);
    };

    const auto deliverStrapState = [this] {
        // Posts a copy of the state taken at notification time, so each change is applied in
        // order.
        post([this, state = coordinator_->state()] { applyStrapState(state); });
    };
    deliverStrapState();
    QObject::connect(coordinator_.get(), &StrapAcquisitionCoordinator::changed, this, deliverStrapState);
}

void HeartRateViewModel::restoreWorkspace() {
    // While restoring, saveWorkspace schedules nothing, so setting the records, the selection and
    // the sort does not rewrite the file being read.
    saving_->setRestoring(true);
    const PersistedWorkspaceState stored = openedRecordsStore_.load();

    RecordList restored;
    for (const PersistedOpenedRecord &record : stored.records) {
        // A record with nothing to analyse is left behind; the next save drops it from the file.
        if (!hasUsableInterval(record.intervals)) continue;
        restored.append(
            std::shared_ptr<OpenedRecord>(OpenedRecord::fromPersisted(record, preferences_, *bookmarks_)));
    }
    records_->setOpenedRecords(restored);

    // A stored selection that was dropped as unusable, or is not listed at all, becomes no
    // selection.
    const bool selectionListed = stored.selectedRecordID && records_->recordWithID(*stored.selectedRecordID);
    select(selectionListed ? stored.selectedRecordID : std::nullopt);

    // Sort values that were never stored leave the list's own defaults in place.
    if (stored.sortOption) setSortOption(*stored.sortOption);
    if (stored.sortAscending) setSortAscending(*stored.sortAscending);
    saving_->setRestoring(false);

    // Comes after setRestoring(false), so any save it asks for is not held back.
    records_->takeInDisplayedRecord();
}

QDateTime HeartRateViewModel::currentTime() const {
    // The injected clock's value is converted to UTC as well, so a clock that returns local time
    // gives the same instant in UTC.
    return clock_ ? clock_().toUTC() : QDateTime::currentDateTimeUtc();
}

// ---- published assignments ----

template <typename T> void HeartRateViewModel::publish(T &field, T value, Property property) {
    // There is no equality check, so assigning an equal value still emits changed.
    field = std::move(value);
    emit changed(property);
}

void HeartRateViewModel::setIsRecording(bool recording) {
    const bool wasRecording = live_.isRecording();
    live_.setIsRecording(recording);
    // takeRecordingPreferencesChanged is called only on a true-to-false change, because of
    // short-circuit evaluation; during a recording, the flag is left for the end.
    if (wasRecording && !recording && live_.takeRecordingPreferencesChanged()) {
        live_.setRecordingFolderURL(preferences_.recordingFolderURL());
        live_.setRecordingDurationMinutes(preferences_.recordingDurationMinutes());
    }
}
void HeartRateViewModel::setRecordingAlert(const std::optional<RecordingAlertInfo> &alert) {
    publish(recordingAlert_, alert, Property::recordingAlert);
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
void HeartRateViewModel::setSessionRRForAnalysis(const std::optional<QList<double>> &intervals) {
    publish(sessionRRForAnalysis_, intervals, Property::sessionRRForAnalysis);
}
void HeartRateViewModel::setAnalysisSession(const std::shared_ptr<OpenedRecord> &record) {
    // The raw pointer points into the record, which analysisSessionOwner_ keeps alive.
    analysisSession_ = record ? &record->session() : nullptr;
    // The previous session stays alive until whoever is told of this change has let it go.
    const std::shared_ptr<OpenedRecord> previous = std::exchange(analysisSessionOwner_, record);
    // Runs after the owner has been swapped, so it observes the new session.
    observeAnalysisSession();
    emit changed(Property::analysisSession);
}
void HeartRateViewModel::setImportedFileName(const std::optional<QString> &name) {
    publish(importedFileName_, name, Property::importedFileName);
}

} // namespace rythmora
