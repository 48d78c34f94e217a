// A view model over a workspace folder of its own: the virtual clock for everything that waits,
// the simulated radio, preferences over memory, and stand-ins that keep the notices and count the
// writes of the workspace file and of the R-R files. Shared by the tests (view_model_fixture.h)
// and the benchmarks, so it holds no test assertions.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/recent_documents.h"
#include "platform/recording_notifying.h"
#include "platform/scheduler.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/support/platform_fakes.h"
#include "tests/workspace/workspace_samples.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/opened_records_store.h"
#include "workspace/workspace_storage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace rythmora::testsupport {

class CollectingNotifier final : public RecordingNotifying {
  public:
    QStringList saved;
    QStringList failures;
    void recordingSaved(const QString &fileName, const QUrl &) override { saved << fileName; }
    void recordingFailed(const QString &message) override { failures << message; }
};

class CollectingRecentDocuments final : public RecentDocuments {
  public:
    QList<QUrl> noted;
    void noteDocument(const QUrl &url) override { noted << url; }
};

// The real workspace file, with every save counted.
class CountingStorage final : public WorkspaceStorage {
  public:
    explicit CountingStorage(OpenedRecordsStore &store) : store_(store) {}
    int saves = 0;
    PersistedWorkspaceState load() override { return store_.load(); }
    void save(const PersistedWorkspaceState &state) override {
        ++saves;
        store_.save(state);
    }

  private:
    OpenedRecordsStore &store_;
};

// Bookmarks as paths; every write of an R-R file opens access to it once, and so does every read
// of a record's file, so the accesses count the writes of a file once it has been read.
class CountingBookmarks final : public BookmarkService {
  public:
    QHash<QString, int> accesses;
    int totalAccesses() const {
        int total = 0;
        for (int count : accesses)
            total += count;
        return total;
    }
    std::optional<QByteArray> createBookmark(const QUrl &url) override { return paths_.createBookmark(url); }
    std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &bookmark) override {
        return paths_.resolveBookmark(bookmark);
    }
    bool startAccess(const QUrl &url) override {
        ++accesses[url.toLocalFile()];
        return paths_.startAccess(url);
    }
    void stopAccess(const QUrl &url) override { paths_.stopAccess(url); }

  private:
    PathBookmarkService paths_;
};

// A short, regular recording: enough beats for the analysis, fast to analyse.
inline QList<double> sampleIntervals(int count = 120, double base = 800) {
    QList<double> intervals;
    for (int i = 0; i < count; ++i)
        intervals.append(std::round(base + 40 * std::sin(i * 0.3)));
    return intervals;
}

inline PersistedOpenedRecord storedRecord(const QString &name, RecordOrigin origin = RecordOrigin::imported,
                                          const QDateTime &dateAdded = utc(2024, 5, 1, 12, 0, 0),
                                          std::optional<QDateTime> fileCreationDate = std::nullopt) {
    PersistedOpenedRecord record;
    record.id = QUuid::createUuid();
    record.displayName = name;
    record.origin = origin;
    record.intervals = sampleIntervals();
    record.dateAdded = dateAdded;
    record.fileCreationDate = fileCreationDate;
    return record;
}

// The simulated radio, counting the scans it is asked for.
class CountingRadio final : public SimulatedStrapRadio {
  public:
    using SimulatedStrapRadio::SimulatedStrapRadio;
    int scanRequests = 0;
    void startScan() override {
        ++scanRequests;
        SimulatedStrapRadio::startScan();
    }
};

struct ViewModelOptions {
    BluetoothState radioState = BluetoothState::poweredOn;
    // Handed in instead of letting the view model make its own.
    std::unique_ptr<StrapAcquisitionCoordinator> coordinator = {};
    std::unique_ptr<RecordingSessionCoordinator> recordingCoordinator = {};
    HeartRateViewModel::NotificationProbe probe = {};
    std::function<QDateTime()> clock = {};
};

// Public throughout, so that tables of steps can drive it.
class ViewModelWorkspace {
  public:
    // The folders and stores over the temporary folder; false when a folder cannot be made.
    bool prepareFolders() {
        if (!dir.isValid()) return false;
        root = QDir::cleanPath(dir.path());
        recordingFolder = makeFolder(QStringLiteral("Recordings"));
        if (recordingFolder.isEmpty()) return false;
        settings->setText(PreferencesStore::Keys::recordingFolderPath, recordingFolder);
        preferences = std::make_unique<PreferencesStore>(
            settings, PreferencesStore::FallbackCallback{},
            PreferencesPlatform{bookmarks, std::make_shared<SystemFolderAccess>(), notices});
        store = std::make_unique<OpenedRecordsStore>(workspaceURL(), notices);
        storage = std::make_unique<CountingStorage>(*store);
        return true;
    }

    // Empty when the folder cannot be made.
    QString makeFolder(const QString &name) const {
        const QString path = root + QLatin1Char('/') + name;
        return QDir().mkpath(path) ? path : QString();
    }

    QUrl workspaceURL() const { return QUrl::fromLocalFile(root + QStringLiteral("/opened_records.json")); }

    // Writes the workspace file that the next view model finds.
    void prepare(const PersistedWorkspaceState &state) {
        OpenedRecordsStore(workspaceURL(), notices).save(state);
    }
    // What the workspace file holds now.
    PersistedWorkspaceState stored() { return OpenedRecordsStore(workspaceURL(), notices).load(); }

    // A recorded file with the given intervals, in the recording folder; empty when it cannot be
    // written.
    QUrl writeRecordedFile(const QString &name, const QList<double> &intervals) const {
        QFile file(recordingFolder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly)) return {};
        QStringList lines;
        for (double value : intervals)
            lines << QString::number(value, 'f', 0);
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        return QUrl::fromLocalFile(file.fileName());
    }

    int fileWrites(const QUrl &url) const { return bookmarks->accesses.value(url.toLocalFile()); }

    std::unique_ptr<HeartRateViewModel> makeViewModel(ViewModelOptions options = {}) {
        HeartRateViewModel::Collaborators collaborators;
        collaborators.preferences = preferences.get();
        collaborators.openedRecordsStore = storage.get();
        collaborators.notifier = &notices;
        collaborators.scheduler = &clock;
        collaborators.bookmarks = bookmarks;
        collaborators.fileChooser = &chooser;
        collaborators.recentDocuments = recents;
        collaborators.coordinator = std::move(options.coordinator);
        collaborators.recordingCoordinator = std::move(options.recordingCoordinator);
        collaborators.probeNotifications = std::move(options.probe);
        collaborators.clock = std::move(options.clock);
        const BluetoothState radioState = options.radioState;
        collaborators.makeRadio = [this, radioState] {
            auto made = std::make_unique<CountingRadio>(radioState);
            radio = made.get();
            return made;
        };
        return std::make_unique<HeartRateViewModel>(std::move(collaborators));
    }

    // Everything the last turn left for the next one.
    void nextTurn() { clock.runDue(); }

    QTemporaryDir dir;
    QString root;
    QString recordingFolder;
    ManualScheduler clock;
    CollectingNotifier notices;
    std::shared_ptr<MemoryKeyValueStore> settings = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<CountingBookmarks> bookmarks = std::make_shared<CountingBookmarks>();
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OpenedRecordsStore> store;
    std::unique_ptr<CountingStorage> storage;
    FakeFileChooser chooser;
    std::shared_ptr<CollectingRecentDocuments> recents = std::make_shared<CollectingRecentDocuments>();
    // The radio of the last view model that made its own.
    CountingRadio *radio = nullptr;
};

} // namespace rythmora::testsupport
