// The live view as the strap feeds it: the history on its time axis, the heart rate, the markers
// and their beats, and the recording controls.
#include "tests/workspace/live_view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rythmora {
namespace {

using testsupport::LiveViewFixture;

// Adds two helpers to the shared live-view fixture. One seeds the stored workspace with a record.
// The other starts a recording and then lets a turn pass.
class LiveView : public LiveViewFixture {
  public:
    // A record in the workspace, not displayed.
    PersistedOpenedRecord prepareRecord(QList<ChronogramMarker> markers = {}) {
        // Returns the seeded record so that tests can display it later through its id with
        // select().
        PersistedOpenedRecord record = testsupport::storedRecord(QStringLiteral("rest.txt"));
        record.markers = std::move(markers);
        prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
        return record;
    }
    // The default of 5 minutes gives a countdown of 300 s. The view model reports isRecording only
    // after nextTurn, as the tests further down check.
    void startRecording(std::optional<int> minutes = 5) {
        vm->startRecording(minutes);
        nextTurn();
    }
};

TEST_F(LiveView, EachPositiveIntervalMovesTheAxisAndTheLastOneGivesTheHeartRate) {
    open();
    int historyChanges = 0;
    int markerChanges = 0;
    // Counts notifications by property. This separates what one beats() call does to the history
    // from what it does to the live markers.
    QObject::connect(vm.get(), &HeartRateViewModel::changed, [&](ViewModelProperty property) {
        if (property == ViewModelProperty::rrHistory) ++historyChanges;
        if (property == ViewModelProperty::liveMarkers) ++markerChanges;
    });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        const char *name;
        QList<double> intervals;
        QList<double> times; // the whole history afterwards
        int bpm;
        int historyChanges; // one per point, and the trim
    };
    // Each step runs on top of the history left by the steps before it. Zero, NaN and negative
    // intervals add no point. 60000 / 500 gives the 120 bpm, and 60000 / 750 gives the 80 bpm.
    // Every beats() call, even an empty one, counts one trim notification and one live-marker
    // notification.
    const Step steps[] = {
        {"1000, 0 and 500 ms", {1000, 0, 500}, {1.0, 1.5}, 120, 3},
        {"nothing", {}, {1.0, 1.5}, 120, 1},
        // Only the last interval gives the heart rate: none here.
        {"ending with 0", {800, 0}, {1.0, 1.5, 2.3}, 120, 2},
        {"not a number and negative", {nan, -5}, {1.0, 1.5, 2.3}, 120, 1},
        {"750 ms", {750}, {1.0, 1.5, 2.3, 3.05}, 80, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Reset per step, so each expected count belongs to a single beats() call.
        historyChanges = markerChanges = 0;
        beats(step.intervals);
        const QList<double> times = historyTimes();
        ASSERT_EQ(times.size(), step.times.size());
        for (qsizetype i = 0; i < times.size(); ++i)
            EXPECT_DOUBLE_EQ(times[i], step.times[i]);
        // The axis position is the time of the newest point, here the running sum of the kept
        // intervals in seconds.
        EXPECT_DOUBLE_EQ(vm->cumulativeTimeSeconds(), step.times.last());
        EXPECT_EQ(vm->instantaneousBPM(), step.bpm);
        EXPECT_EQ(historyChanges, step.historyChanges);
        EXPECT_EQ(markerChanges, 1);
    }
    // The last point keeps its interval in milliseconds as well as its time.
    EXPECT_EQ(vm->rrHistory().last().valueMs, 750);
}

// Sixty 1000 ms beats put the live time at 60 s. The cut-off is then 15 s: the marker at 14.9 s
// goes, and the one at 15.0 s stays.
TEST_F(LiveView, TheHistoryAndTheLiveMarkersKeepTheLastFortyFiveSeconds) {
    open();
    for (int i = 0; i < 20; ++i)
        beats({1000});
    const auto before = vm->addMarker(14.9, QString());
    const auto atCutoff = vm->addMarker(15.0, QString());
    ASSERT_TRUE(before && atCutoff);
    for (int i = 20; i < 60; ++i)
        beats({1000});

    // Cut-off 60 − 45 = 15 s: a point or marker exactly there stays.
    const QList<double> times = historyTimes();
    // Points at 15, 16, …, 60 s make 46 entries.
    ASSERT_EQ(times.size(), 46);
    EXPECT_EQ(times.first(), 15.0);
    EXPECT_EQ(times.last(), 60.0);
    EXPECT_EQ(vm->liveMarkers(), QList<ChronogramMarker>{*atCutoff});

    // Irregular beats: after every notification nothing older than 45 s is left.
    for (double interval : testsupport::sampleIntervals(100, 700)) {
        // Each pair of intervals differs by 37 ms, so the beats are irregular. The check runs
        // after every call.
        beats({interval, interval + 37});
        ASSERT_GE(vm->rrHistory().first().time, vm->cumulativeTimeSeconds() - 45);
    }
}

// The recording and the live view are fed in parallel. While a record is displayed, only the
// recording and the heart rate follow the strap.
TEST_F(LiveView, ADisplayedRecordFreezesTheLiveViewButTheRecordingGetsEveryBeat) {
    const PersistedOpenedRecord record = prepareRecord();
    open();
    beats({1000, 1000});
    // Two beats before the recording put the history at 1.0 s and 2.0 s. Those beats are not part
    // of the recording.
    startRecording();
    vm->select(record.id);
    ASSERT_NE(vm->analysisSession(), nullptr);

    // These beats reach the recording but add nothing to the frozen history or the live time.
    beats({800, 810});
    EXPECT_EQ(vm->recordingCoordinator().recordedIntervalsMs(), (QList<double>{800, 810}));
    EXPECT_EQ(historyTimes(), (QList<double>{1.0, 2.0}));
    EXPECT_EQ(vm->cumulativeTimeSeconds(), 2.0);
    // The heart rate still follows the newest interval while the view is frozen.
    EXPECT_EQ(vm->instantaneousBPM(), 74); // 60000 / 810 = 74.07
    // Both ways of placing a marker are refused while a record is displayed.
    EXPECT_EQ(vm->addMarkerAtCurrentTime(QString()), std::nullopt);
    EXPECT_EQ(vm->addMarker(1.5, QString()), std::nullopt);
    EXPECT_TRUE(vm->liveMarkers().isEmpty());

    // The recording's next state brings the live view back.
    nextTurn();
    EXPECT_EQ(vm->selectedRecordID(), std::nullopt);
    EXPECT_EQ(vm->analysisSession(), nullptr);
}

// Outside a recording, a marker has no beat index. During a recording, a marker takes the index of
// the newest recorded beat.
TEST_F(LiveView, AMarkerAtTheCurrentTimeIsTiedToTheNewestRecordedBeat) {
    open();
    beats({900, 900});
    // Two 900 ms beats put the live time at 1.8 s.
    const auto live = vm->addMarkerAtCurrentTime(QStringLiteral("Before"));
    ASSERT_TRUE(live);
    EXPECT_EQ(*live, (ChronogramMarker{live->id, 1.8, std::nullopt, QStringLiteral("Before")}));
    EXPECT_EQ(vm->liveMarkers(), QList<ChronogramMarker>{*live});

    // From here on, beat indices count from the recording's first beat.
    startRecording();
    // The first marker of a recording comes before any of its beats.
    const auto first = vm->addMarkerAtCurrentTime(QString());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->beatIndex, std::nullopt);
    // Ten 800 ms beats move the live time from 1.8 s to 9.8 s. The newest recorded beat is index
    // 9.
    for (int i = 0; i < 10; ++i)
        beats({800});
    const auto marker = vm->addMarkerAtCurrentTime(QStringLiteral("  Deep breath "));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->beatIndex, 9);
    // The marker keeps the live time. Only its saved copy is moved onto the recording's axis.
    EXPECT_DOUBLE_EQ(marker->timeSeconds, 1.8 + 8.0);
    EXPECT_EQ(marker->label, QStringLiteral("  Deep breath ")); // as given
    EXPECT_EQ(vm->liveMarkers(), (QList<ChronogramMarker>{*first, *marker}));

    // Both went into the recording; on its own axis, beat 9 ends at 10 × 0.8 s.
    const QList<ChronogramMarker> saved = vm->savedMarkers();
    ASSERT_EQ(saved.size(), 2);
    // The first marker was placed before any recorded beat, so its saved time is 0.
    EXPECT_EQ(saved[0], (ChronogramMarker{first->id, 0, std::nullopt, QString()}));
    EXPECT_EQ(saved[1], (ChronogramMarker{marker->id, 8.0, 9, marker->label}));
}

// Before the recording's first beat, a live time maps to no beat. After that beat, a time before
// it maps to beat 0. A time past the newest beat maps to the newest beat.
TEST_F(LiveView, ALiveTimeGivesTheBeatThatEndsAtOrBeforeIt) {
    open();
    EXPECT_EQ(vm->beatIndex(0), std::nullopt);
    for (int i = 0; i < 7; ++i)
        beats({1000});
    startRecording();
    // Seven live beats came before the start, yet none of them counts for the recording.
    EXPECT_EQ(vm->beatIndex(7), std::nullopt); // recording, no beat yet
    beats({1000});
    EXPECT_EQ(vm->beatIndex(0), 0);
    // A time far past the only recorded beat still gives that beat.
    EXPECT_EQ(vm->beatIndex(100), 0);
    beats({1000, 1000});
    ASSERT_EQ(vm->cumulativeTimeSeconds(), 10.0);

    // Recorded beats end at 8.0, 9.0 and 10.0 s on the live axis.
    struct Case {
        double time;
        int64_t beat;
    };
    // With ends at 8, 9 and 10 s, 9.9 gives beat 1 because beat 2 ends only at 10.0. 2.0 lies
    // before the recording and gives beat 0.
    const Case cases[] = {{10.0, 2}, {12.0, 2}, {9.9, 1}, {9.5, 1}, {9.0, 1}, {8.9, 0}, {8.0, 0}, {2.0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(vm->beatIndex(c.time), c.beat);
    }
    const auto marker = vm->addMarker(9.5, QString());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->beatIndex, 1);
    // The marker is tied to beat 1, but its time stays where it was placed.
    EXPECT_EQ(marker->timeSeconds, 9.5); // where it was placed on the live axis

    // Once the recording is saved, no live time maps to a beat any more.
    stopAndSave();
    EXPECT_EQ(vm->beatIndex(9.5), std::nullopt);
}

// Without a displayed record, a rename or removal reaches both the live list and the recording's
// saved list.
TEST_F(LiveView, RenamingAndRemovingReachBothMarkerListsWhileNoRecordIsDisplayed) {
    open();
    startRecording();
    beats({800, 800});
    const auto marker = vm->addMarkerAtCurrentTime(QString());
    ASSERT_TRUE(marker);

    struct Case {
        const char *label;
        QString stored;
    };
    // Renaming trims surrounding whitespace, so a label of only whitespace becomes empty. Inner
    // spaces, accents and semicolons are kept. A label given when the marker is added is not
    // trimmed, as the earlier test shows.
    const Case cases[] = {{" \t Rest\n ", QStringLiteral("Rest")},
                          {"  \n\t", QString()},
                          {"Ré ; sigh", QStringLiteral("Ré ; sigh")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        vm->renameMarker(marker->id, QString::fromUtf8(c.label));
        ASSERT_EQ(vm->liveMarkers().size(), 1);
        EXPECT_EQ(vm->liveMarkers()[0].label, c.stored);
        ASSERT_EQ(vm->savedMarkers().size(), 1);
        EXPECT_EQ(vm->savedMarkers()[0].label, c.stored);
    }

    int markerChanges = 0;
    QObject::connect(vm.get(), &HeartRateViewModel::changed, [&](ViewModelProperty property) {
        if (property == ViewModelProperty::liveMarkers) ++markerChanges;
    });
    const QList<ChronogramMarker> before = vm->liveMarkers();
    // An unknown id leaves both lists untouched. The rename sends no notification, but the removal
    // sends one.
    vm->renameMarker(QUuid::createUuid(), QStringLiteral("Nobody"));
    vm->removeMarker(QUuid::createUuid());
    EXPECT_EQ(vm->liveMarkers(), before);
    EXPECT_EQ(vm->savedMarkers().size(), 1);
    EXPECT_EQ(markerChanges, 1); // the removal's, though nothing matched

    // Removing a known id empties the live list and the saved list together.
    vm->removeMarker(marker->id);
    EXPECT_TRUE(vm->liveMarkers().isEmpty());
    EXPECT_TRUE(vm->savedMarkers().isEmpty());
}

// While a record is displayed, renaming and removing reach only that record's session. The live
// markers stay as they were.
TEST_F(LiveView, RenamingAndRemovingReachTheDisplayedRecordsSession) {
    const QUuid id = QUuid::createUuid();
    const PersistedOpenedRecord record = prepareRecord({{id, 12.5, std::nullopt, QStringLiteral("Old")}});
    open();
    beats({800});
    const auto live = vm->addMarkerAtCurrentTime(QStringLiteral("Live"));
    ASSERT_TRUE(live);
    vm->select(record.id);
    ClinicalAnalysisSession *session = vm->analysisSession();
    ASSERT_NE(session, nullptr);

    // The session trims the label just as the live lists do.
    vm->renameMarker(id, QStringLiteral("  Rest \n"));
    ASSERT_EQ(session->markers().size(), 1);
    EXPECT_EQ(session->markers()[0].label, QStringLiteral("Rest"));
    // The live markers are not the displayed record's.
    vm->renameMarker(live->id, QStringLiteral("Renamed"));
    // The live marker's id is not in the displayed session, so this rename and removal change
    // nothing.
    vm->removeMarker(live->id);
    EXPECT_EQ(vm->liveMarkers(), QList<ChronogramMarker>{*live});

    vm->removeMarker(id);
    EXPECT_TRUE(session->markers().isEmpty());
    // The removal reaches the stored workspace after a turn. An absent marker list counts as empty
    // here.
    nextTurn();
    ASSERT_EQ(stored().records.size(), 1);
    EXPECT_TRUE(stored().records[0].markers.value_or(QList<ChronogramMarker>{}).isEmpty());
}

// Starting a recording resets the view's alerts, selection, live markers and placement arming. It
// keeps the history and the heart rate.
TEST_F(LiveView, StartingClearsTheAlertsTheDisplayedRecordAndTheMarkersButNotTheHistory) {
    const PersistedOpenedRecord record = prepareRecord();
    open();
    // A recording without a beat leaves an alert.
    startRecording();
    // Saving a recording without beats sets both the view's alert and the coordinator's save
    // alert.
    stopAndSave();
    ASSERT_TRUE(vm->recordingAlert());
    ASSERT_TRUE(vm->recordingCoordinator().saveAlert());
    beats({1000, 1000});
    ASSERT_TRUE(vm->addMarker(1.5, QString()));
    vm->select(record.id);
    vm->setIsMarkerPlacementArmed(true);

    // Called directly rather than through the helper, so that the state right after the start can
    // be checked before the turn passes.
    vm->startRecording(3);
    EXPECT_EQ(vm->recordingAlert(), std::nullopt);
    EXPECT_EQ(vm->recordingCoordinator().saveAlert(), std::nullopt);
    EXPECT_EQ(vm->selectedRecordID(), std::nullopt);
    EXPECT_EQ(vm->analysisSession(), nullptr);
    EXPECT_TRUE(vm->liveMarkers().isEmpty());
    EXPECT_FALSE(vm->isMarkerPlacementArmed());
    // The history from before the start remains, and the heart rate stays 60 from the last 1000 ms
    // beat.
    EXPECT_EQ(historyTimes(), (QList<double>{1.0, 2.0}));
    EXPECT_EQ(vm->cumulativeTimeSeconds(), 2.0);
    EXPECT_EQ(vm->instantaneousBPM(), 60);
    nextTurn();
    EXPECT_TRUE(vm->isRecording());
    // Three chosen minutes give 180 s.
    EXPECT_EQ(vm->remainingSeconds(), 180);
}

TEST_F(LiveView, ARecordingRunsForTheChosenOrTheCurrentDurationIntoTheRecordingFolder) {
    struct Case {
        const char *name;
        std::function<void(HeartRateViewModel &)> start;
        std::optional<int64_t> remaining;
    };
    // A missing minute count falls back to the preference set just below: 7 × 60 = 420 s. The
    // open-ended start has no countdown at all.
    const Case cases[] = {
        {"chosen minutes", [](HeartRateViewModel &m) { m.startRecording(2); }, 120},
        {"the current duration", [](HeartRateViewModel &m) { m.startRecording(); }, 7 * 60},
        {"open-ended", [](HeartRateViewModel &m) { m.startOpenEndedRecording(); }, std::nullopt},
    };
    preferences->setRecordingDurationMinutes(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        c.start(*vm);
        // The coordinator knows the countdown at once. The view model shows it only after
        // nextTurn.
        EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), c.remaining);
        ASSERT_FALSE(vm->recordingFolderURL().isEmpty());
        EXPECT_EQ(vm->recordingCoordinator().destinationFolderURL(), vm->recordingFolderURL());
        nextTurn();
        EXPECT_TRUE(vm->isRecording());
        EXPECT_EQ(vm->remainingSeconds(), c.remaining);
        // One tick adds a second of elapsed time and takes one off any countdown.
        tick();
        EXPECT_EQ(vm->elapsedSeconds(), 1);
        EXPECT_EQ(vm->remainingSeconds(),
                  c.remaining ? std::optional<int64_t>(*c.remaining - 1) : std::nullopt);
        stopAndSave();
        EXPECT_FALSE(vm->isRecording());
        EXPECT_EQ(vm->remainingSeconds(), std::nullopt);
        EXPECT_EQ(vm->elapsedSeconds(), 0);
        // Dropped so that open() builds a fresh view model for the next case.
        vm.reset();
    }
}

// The coordinator drops a running recording unwritten when it is started again. The controls
// never offer a start while recording, but a second click before the window has caught up, or
// a start while the end is still being taken in, must lose nothing: it is refused.
TEST_F(LiveView, AStartWhileARecordingIsUnderWayIsRefusedAndLosesNothing) {
    // The second start comes in the same turn, so the view has not yet seen the first. The
    // countdown remains the 5-minute one.
    open();
    vm->startRecording(5);
    vm->startOpenEndedRecording(); // same turn: the window does not show the recording yet
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 300);
    nextTurn();
    beats({800, 810});
    const auto marker = vm->addMarkerAtCurrentTime(QStringLiteral("A"));
    ASSERT_TRUE(marker);

    // Both starts are refused: the recorded intervals, the countdown and the live markers are
    // unchanged.
    vm->startRecording(1);
    vm->startOpenEndedRecording();
    EXPECT_EQ(vm->recordingCoordinator().recordedIntervalsMs(), (QList<double>{800, 810}));
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 300);
    EXPECT_EQ(vm->liveMarkers(), QList<ChronogramMarker>{*marker});

    // Ended, but not yet taken in by the window.
    vm->recordingCoordinator().stopEarly();
    // The file is already written when this start is refused.
    vm->startRecording(1);
    EXPECT_TRUE(completedFile());
    nextTurn();

    ASSERT_EQ(vm->openedRecords().size(), 1);
    const OpenedRecord &record = *vm->openedRecords()[0];
    EXPECT_EQ(record.intervals(), (QList<double>{800, 810}));
    ASSERT_EQ(record.markers().size(), 1);
    // Marker A was placed after the beats 800 and 810. It lands on beat 1, at 0.80 + 0.81 = 1.61
    // s.
    EXPECT_EQ(record.markers()[0], (ChronogramMarker{marker->id, 1.61, 1, QStringLiteral("A")}));
    EXPECT_EQ(notices.saved.size(), 1);
    EXPECT_TRUE(notices.failures.isEmpty());

    // Once the end is taken in, a start works again.
    vm->startRecording(1);
    // One minute gives a countdown of 60 s.
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 60);
}

// A new acquisition resets the live axis, but the running recording keeps the intervals and
// markers it already has.
TEST_F(LiveView, ANewAcquisitionEmptiesTheLiveViewAndLeavesARunningRecordWhole) {
    const PersistedOpenedRecord record = prepareRecord();
    open();
    startRecording();
    beats({800, 810});
    const auto marker = vm->addMarkerAtCurrentTime(QStringLiteral("A"));
    ASSERT_TRUE(marker);
    vm->select(record.id);
    vm->setIsMarkerPlacementArmed(true);

    // Clears the selection, the history, the live time, the live markers and the arming. It leaves
    // the heart rate and the recording untouched.
    vm->startNewAcquisition();
    EXPECT_EQ(vm->selectedRecordID(), std::nullopt);
    EXPECT_TRUE(vm->rrHistory().isEmpty());
    EXPECT_EQ(vm->cumulativeTimeSeconds(), 0);
    EXPECT_TRUE(vm->liveMarkers().isEmpty());
    EXPECT_FALSE(vm->isMarkerPlacementArmed());
    // The heart rate still comes from the last interval, 810 ms.
    EXPECT_EQ(vm->instantaneousBPM(), 74);
    EXPECT_TRUE(vm->recordingCoordinator().state().isRecording());

    beats({820});
    // The new live axis starts at 0, so the first beat sits at 0.82 s.
    EXPECT_EQ(historyTimes(), QList<double>{0.82});
    stopAndSave();
    // Index 0 is the prepared record. The recording that spans the reset becomes index 1 and holds
    // all three intervals.
    ASSERT_EQ(vm->openedRecords().size(), 2);
    const OpenedRecord &recorded = *vm->openedRecords()[1];
    EXPECT_EQ(recorded.intervals(), (QList<double>{800, 810, 820}));
    ASSERT_EQ(recorded.markers().size(), 1);
    EXPECT_EQ(recorded.markers()[0].id, marker->id);
    EXPECT_EQ(recorded.markers()[0].beatIndex, 1);
}

} // namespace
} // namespace rythmora
