// The view model's start: what it restores from a prepared workspace folder, what it writes back,
// the first scan, the subscriptions that arrive a turn later, and a second launch over the same
// folder.
#include "tests/support/log_capture.h"
#include "tests/workspace/view_model_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

namespace rythmora {
namespace {

using namespace std::chrono_literals;
using testsupport::storedRecord;
using testsupport::utc;

class ViewModelStart : public testsupport::ViewModelFixture {};

QList<QUuid> idsOf(const HeartRateViewModel::RecordList &records) {
    QList<QUuid> ids;
    for (const auto &record : records)
        ids << record->id();
    return ids;
}

QList<QUuid> idsOf(const QList<PersistedOpenedRecord> &records) {
    QList<QUuid> ids;
    for (const auto &record : records)
        ids << record.id;
    return ids;
}

TEST_F(ViewModelStart, RestoresTheRecordsTheDisplayedOneAndTheOrderThenWritesThemBackOnce) {
    const PersistedOpenedRecord a = storedRecord(QStringLiteral("a.txt"));
    PersistedOpenedRecord empty = storedRecord(QStringLiteral("empty.txt"));
    empty.intervals.clear();
    PersistedOpenedRecord b = storedRecord(QStringLiteral("b.txt"), RecordOrigin::recorded);
    b.confoundingFactors = ConfoundingFactors{false, true, false, false, true};
    prepare({{a, empty, b}, b.id, RecordSortOption::name, true});

    const auto vm = makeViewModel();

    // The empty record is left behind; the others keep their stored order.
    EXPECT_EQ(idsOf(vm->openedRecords()), (QList<QUuid>{a.id, b.id}));
    EXPECT_EQ(vm->selectedRecordID(), b.id);
    EXPECT_EQ(vm->selectedRecordIDs(), QSet<QUuid>{b.id});
    EXPECT_EQ(vm->selectionAnchorID(), b.id);
    ASSERT_NE(vm->analysisSession(), nullptr);
    EXPECT_EQ(vm->analysisSession(), &vm->openedRecords()[1]->session());
    EXPECT_EQ(vm->analysisSession()->confoundingFactors(), *b.confoundingFactors);
    EXPECT_EQ(vm->sessionRRForAnalysis(), b.intervals);
    EXPECT_EQ(vm->importedFileName(), std::nullopt); // a recorded record
    EXPECT_EQ(vm->sortOption(), RecordSortOption::name);
    EXPECT_TRUE(vm->sortAscending());

    // Nothing restored is written back while the restore runs, and the restore's own save is
    // one write, on the next turn.
    EXPECT_EQ(storage->saves, 0);
    nextTurn();
    EXPECT_EQ(storage->saves, 1);
    const PersistedWorkspaceState after = stored();
    EXPECT_EQ(idsOf(after.records), (QList<QUuid>{a.id, b.id}));
    EXPECT_EQ(after.selectedRecordID, b.id);
    EXPECT_EQ(after.sortOption, RecordSortOption::name);
    EXPECT_EQ(after.sortAscending, true);
}

TEST_F(ViewModelStart, TheStoredSelectionIsDisplayedOnlyWhenItNamesARestoredRecord) {
    const PersistedOpenedRecord imported = storedRecord(QStringLiteral("imported.txt"));
    const PersistedOpenedRecord recorded =
        storedRecord(QStringLiteral("RR_2024.txt"), RecordOrigin::recorded);
    PersistedOpenedRecord empty = storedRecord(QStringLiteral("empty.txt"));
    empty.intervals.clear();

    struct Case {
        const char *name;
        std::optional<QUuid> storedSelection;
        std::optional<QUuid> displayed;
        std::optional<QString> importedFileName;
    };
    const Case cases[] = {
        {"no selection stored", std::nullopt, std::nullopt, std::nullopt},
        {"an imported record", imported.id, imported.id, QStringLiteral("imported.txt")},
        {"a recorded record", recorded.id, recorded.id, std::nullopt},
        {"an identifier of no record", QUuid::createUuid(), std::nullopt, std::nullopt},
        // Dropped for want of intervals, so it cannot be displayed either.
        {"a record without intervals", empty.id, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepare({{imported, recorded, empty}, c.storedSelection, std::nullopt, std::nullopt});
        const auto vm = makeViewModel();
        nextTurn();

        EXPECT_EQ(vm->selectedRecordID(), c.displayed);
        EXPECT_EQ(vm->importedFileName(), c.importedFileName);
        EXPECT_EQ(vm->analysisSession() != nullptr, c.displayed.has_value());
        EXPECT_EQ(vm->sessionRRForAnalysis().has_value(), c.displayed.has_value());
        EXPECT_EQ(stored().selectedRecordID, c.displayed);
        // Without stored values the list is by date added, newest first, and says so in the file.
        EXPECT_EQ(vm->sortOption(), RecordSortOption::dateAdded);
        EXPECT_FALSE(vm->sortAscending());
        EXPECT_EQ(stored().sortOption, RecordSortOption::dateAdded);
        EXPECT_EQ(stored().sortAscending, false);
    }
}

TEST_F(ViewModelStart, ASecondLaunchOverTheSameFolderFindsWhatTheFirstLeft) {
    const PersistedOpenedRecord first = storedRecord(QStringLiteral("first.txt"));
    PersistedOpenedRecord second = storedRecord(QStringLiteral("second.txt"), RecordOrigin::recorded);
    second.fileURL = writeRecordedFile(QStringLiteral("second.txt"), second.intervals);
    const PersistedOpenedRecord third = storedRecord(QStringLiteral("third.txt"));
    prepare({{first, second, third}, std::nullopt, std::nullopt, std::nullopt});

    const ConfoundingFactors factors{false, true, true, false, false};
    QUuid markerID;
    {
        const auto vm = makeViewModel();
        nextTurn();
        vm->setSidebarSelection({second.id});
        vm->setSortOption(RecordSortOption::name);
        vm->setSortAscending(true);
        ClinicalAnalysisSession *session = vm->analysisSession();
        ASSERT_NE(session, nullptr);
        session->setConfoundingFactors(factors);
        session->setFilterLevel(ArtifactCorrectionLevel::medium);
        markerID = session->addMarker(12.5, QStringLiteral("Rest")).id;
        // Quit within the same turn: what waits for the next turn is written on the way out.
    }

    const auto vm = makeViewModel();
    EXPECT_EQ(idsOf(vm->openedRecords()), (QList<QUuid>{first.id, second.id, third.id}));
    EXPECT_EQ(vm->selectedRecordID(), second.id);
    EXPECT_EQ(vm->sortOption(), RecordSortOption::name);
    EXPECT_TRUE(vm->sortAscending());
    ClinicalAnalysisSession *session = vm->analysisSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->confoundingFactors(), factors);
    EXPECT_EQ(session->filterLevel(), ArtifactCorrectionLevel::medium);
    ASSERT_EQ(session->markers().size(), 1);
    EXPECT_EQ(session->markers()[0],
              (ChronogramMarker{markerID, 12.5, std::nullopt, QStringLiteral("Rest")}));
    // The recorded file was written with the header on the way out as well.
    QFile file(second.fileURL->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ParsedRRFile parsed = parseRRText(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(parsed.confoundingFactors, factors);
    EXPECT_EQ(parsed.intervals, second.intervals);
}

TEST_F(ViewModelStart, TheStatusLineAndTheCountdownHoldFromTheFirstMoment) {
    const auto vm = makeViewModel({.radioState = BluetoothState::poweredOff});
    // Before any turn of the event loop.
    EXPECT_EQ(vm->statusText(), QStringLiteral("Bluetooth disabled"));
    EXPECT_FALSE(vm->isBluetoothEnabled());
    EXPECT_EQ(vm->remainingSeconds(), std::optional<int64_t>(0));
    EXPECT_EQ(vm->elapsedSeconds(), 0);
    EXPECT_FALSE(vm->isRecording());
}

TEST_F(ViewModelStart, TheFirstScanStartsAtOnceOnlyForARadioOfItsOwnThatHasPower) {
    // A radio of its own with power: fifteen seconds of scanning from the start.
    {
        const auto vm = makeViewModel({.radioState = BluetoothState::poweredOn});
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->scanRequests, 1);
        EXPECT_TRUE(radio->isScanning());
        nextTurn();
        EXPECT_TRUE(vm->isScanning());
        EXPECT_EQ(vm->statusText(), QStringLiteral("Searching for straps\u2026"));
        clock.advance(14999ms);
        EXPECT_TRUE(radio->isScanning());
        clock.advance(1ms);
        EXPECT_FALSE(radio->isScanning());
        nextTurn();
        EXPECT_FALSE(vm->isScanning());
    }
    // A radio of its own without power: the scan waits for the power to come.
    {
        const auto vm = makeViewModel({.radioState = BluetoothState::poweredOff});
        nextTurn();
        EXPECT_EQ(radio->scanRequests, 0);
        EXPECT_FALSE(radio->isScanning());
        radio->simulateBluetoothState(BluetoothState::poweredOn);
        EXPECT_FALSE(radio->isScanning()); // the state reaches the view model a turn later
        nextTurn();
        EXPECT_TRUE(radio->isScanning());
        EXPECT_TRUE(vm->isScanning());
    }
    // A coordinator handed in: its owner decides when to scan.
    {
        auto injectedRadio = std::make_unique<SimulatedStrapRadio>(BluetoothState::poweredOn);
        SimulatedStrapRadio *injected = injectedRadio.get();
        auto coordinator = std::make_unique<StrapAcquisitionCoordinator>(
            std::move(injectedRadio), HeartRateViewModel::minimumSignalStrength,
            StrapAcquisitionCoordinator::FavoriteStrapProvider{},
            StrapAcquisitionCoordinator::FavoriteStrapSetter{}, &clock);
        radio = nullptr;
        const auto vm = makeViewModel({.coordinator = std::move(coordinator)});
        nextTurn();
        EXPECT_EQ(radio, nullptr); // no radio of its own was made
        EXPECT_FALSE(injected->isScanning());
        EXPECT_FALSE(vm->isScanning());
    }
}

TEST_F(ViewModelStart, PublishedChangesOfItsCollaboratorsArriveOneTurnLater) {
    const auto vm = makeViewModel();
    nextTurn();

    preferences->setFavoriteStrapName(QStringLiteral("H10 Kitchen"));
    EXPECT_EQ(vm->favoriteStrapName(), std::nullopt);
    nextTurn();
    EXPECT_EQ(vm->favoriteStrapName(), QStringLiteral("H10 Kitchen"));

    preferences->setRecordingDurationMinutes(12);
    EXPECT_EQ(vm->recordingDurationMinutes(), PreferencesStore::defaultDurationMinutes);
    nextTurn();
    EXPECT_EQ(vm->recordingDurationMinutes(), 12);

    // A recording that ends without a beat raises the coordinator's alert.
    vm->recordingCoordinator().start(1, QUrl::fromLocalFile(recordingFolder));
    vm->recordingCoordinator().stopEarly();
    EXPECT_EQ(vm->recordingAlert(), std::nullopt);
    nextTurn();
    ASSERT_TRUE(vm->recordingAlert().has_value());
    EXPECT_EQ(vm->recordingAlert()->title, QStringLiteral("Recording Failed"));
    EXPECT_EQ(vm->recordingAlert(), vm->recordingCoordinator().saveAlert());
}

TEST_F(ViewModelStart, PreferencesChangedDuringARecordingAreTakenInWhenItEnds) {
    const auto vm = makeViewModel();
    nextTurn();
    const QUrl startFolder = QUrl::fromLocalFile(recordingFolder);
    const QUrl laterFolder = QUrl::fromLocalFile(makeFolder(QStringLiteral("Later")));
    ASSERT_EQ(vm->recordingFolderURL(), startFolder);

    vm->recordingCoordinator().start(5, startFolder);
    nextTurn();
    ASSERT_TRUE(vm->isRecording());

    preferences->setRecordingFolderURL(laterFolder);
    preferences->setRecordingDurationMinutes(20);
    nextTurn();
    // The running recording's folder and length stay on show while it runs...
    EXPECT_EQ(vm->recordingFolderURL(), startFolder);
    EXPECT_EQ(vm->recordingDurationMinutes(), PreferencesStore::defaultDurationMinutes);

    vm->recordingCoordinator().cancel();
    nextTurn();
    // ...and the user's latest choices hold once it has ended, with no further change needed.
    EXPECT_FALSE(vm->isRecording());
    EXPECT_EQ(vm->recordingFolderURL(), laterFolder);
    EXPECT_EQ(vm->recordingDurationMinutes(), 20);
}

TEST_F(ViewModelStart, ADesktopWithoutNoticesIsToldToTheDeveloperOnce) {
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "notices available" : "no notices");
        testsupport::LogCapture log;
        int asked = 0;
        const auto vm = makeViewModel({.probe = [&](std::function<void(bool)> answer) {
            ++asked;
            answer(available);
        }});
        nextTurn();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(log.lines().filter(QStringLiteral("Notifications indisponibles")).size(),
                  available ? 0 : 1);
    }
}

} // namespace
} // namespace rythmora
