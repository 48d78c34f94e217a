/*
 * Checks how an opened record gets its analysis session: from given contents, with preference
 * defaults filling any choice left out, or from a stored record, with its bookmark resolved to a
 * file location. Its snapshot writes the session's current values back, and the tests take that
 * snapshot through the JSON store and back again to show it reads back equal. Other tests cover
 * interval filtering, file dates, breathing results reaching the report, the session re-running
 * once after preference overrides settle, and the session being ended on the main thread when its
 * record is released on another.
 */
#include "tests/preferences/preferences_fixture.h"
#include "tests/session/session_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/workspace/workspace_samples.h"
#include "workspace/opened_record.h"
#include "workspace/opened_records_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace rythmora {
namespace {

using P = ClinicalAnalysisSession::Property;
using session_test::AnnouncementRecorder;
using session_test::restingSeries;

// Adds a preferences store made fresh for each test; the base fixture provides the root folder,
// the bookmark resolver and the failure notifier used below.
class OpenedRecordTest : public testsupport::PreferencesFixture {
  protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        prefs = makeStore();
    }

    // A fresh id on each call, so two records built from it never share one; 300 resting intervals
    // are enough to analyse.
    OpenedRecord::Contents contents() const {
        return {.id = QUuid::createUuid(),
                .displayName = "rest.txt",
                .origin = RecordOrigin::imported,
                .intervals = restingSeries(300),
                .dateAdded = testsupport::utc(2024, 2, 1, 9, 0, 0)};
    }

    // Restoring goes through the test bookmark resolver, whose staleness and start count the tests
    // set and read.
    std::unique_ptr<OpenedRecord> restore(const PersistedOpenedRecord &stored) {
        return OpenedRecord::fromPersisted(stored, *prefs, *bookmarks);
    }

    // A stored record as the workspace file holds it, with intervals that analyse.
    static PersistedOpenedRecord storedRecord() {
        PersistedOpenedRecord r = testsupport::fullRecord();
        r.intervals = restingSeries(300);
        r.filterLevel = ArtifactCorrectionLevel::medium; // automatic opens as none
        r.markers = QList<ChronogramMarker>{{QUuid::createUuid(), 12.5, std::nullopt, "start"},
                                            {QUuid::createUuid(), 100.25, std::nullopt, "end"}};
        return r;
    }

    // Built in SetUp after the base fixture is ready, and read by the record on each restore.
    std::unique_ptr<PreferencesStore> prefs;
};

// Every choice left out of the contents comes from the preferences; the second half shows given
// choices winning over them.
TEST_F(OpenedRecordTest, AbsentChoicesTakeThePreferencesDefaults) {
    prefs->setDefaultFilterLevel(ArtifactCorrectionLevel::low);
    prefs->setDefaultAgeBracket(AgeBracket::age55_64);
    prefs->setDefaultBiologicalSex(BiologicalSex::female);
    const OpenedRecord record(contents(), *prefs);
    const ClinicalAnalysisSession &s = record.session();
    EXPECT_EQ(s.rawRRIntervals(), record.intervals());
    EXPECT_EQ(s.filterLevel(), ArtifactCorrectionLevel::low);
    EXPECT_EQ(s.profile().ageBracket(), AgeBracket::age55_64);
    // The profile's age follows the bracket: 60 for 55–64.
    EXPECT_EQ(s.profile().age(), 60);
    EXPECT_EQ(s.profile().sex(), BiologicalSex::female);
    // The default confounding factors have only the first flag set.
    EXPECT_EQ(s.confoundingFactors(), (ConfoundingFactors{true, false, false, false, false}));
    EXPECT_EQ(s.bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.15, 0.40}));
    EXPECT_TRUE(s.markers().isEmpty());
    EXPECT_FALSE(record.fileCreationDate()) << "no file, no date";

    // Given choices win over the defaults.
    OpenedRecord::Contents given = contents();
    given.initialFilterLevel = ArtifactCorrectionLevel::strong;
    given.initialProfile = DemographicProfile(QUuid::createUuid(), int64_t{27}, BiologicalSex::male);
    given.initialConfoundingFactors = ConfoundingFactors{false, false, true, false, false};
    given.initialCutoffs = FrequencyBandCutoffs{0.05, 0.2, 0.45};
    const OpenedRecord chosen(given, *prefs);
    EXPECT_EQ(chosen.session().filterLevel(), ArtifactCorrectionLevel::strong);
    EXPECT_EQ(chosen.session().profile(), *given.initialProfile);
    EXPECT_EQ(chosen.session().confoundingFactors(), *given.initialConfoundingFactors);
    EXPECT_EQ(chosen.session().bandCutoffs(), *given.initialCutoffs);
}

// A creation date comes only from the contents or from an existing file; a missing file or no
// location gives none.
TEST_F(OpenedRecordTest, FileCreationDate) {
    const QString existing = root + "/rest.txt";
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QDateTime given = testsupport::utc(2020, 6, 1, 12, 0, 0);
    const struct {
        const char *name;
        std::optional<QUrl> url;
        std::optional<QDateTime> date;
        bool expectGiven;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, false},
        {"missing file", QUrl::fromLocalFile(root + "/gone.txt"), std::nullopt, false},
        {"given date wins over the file", QUrl::fromLocalFile(existing), given, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedRecord::Contents in = contents();
        in.fileURL = c.url;
        in.fileCreationDate = c.date;
        const OpenedRecord record(in, *prefs);
        if (c.expectGiven)
            EXPECT_EQ(record.fileCreationDate(), given);
        else
            EXPECT_FALSE(record.fileCreationDate());
    }

    // An existing file: its birth time where the file system keeps one, else no date.
    OpenedRecord::Contents in = contents();
    in.fileURL = QUrl::fromLocalFile(existing);
    const OpenedRecord record(in, *prefs);
    // Birth times depend on the file system, so both outcomes are allowed; a date must be close to
    // now, since the file was just made.
    if (QFileInfo(existing).birthTime().isValid()) {
        ASSERT_TRUE(record.fileCreationDate());
        EXPECT_LE(std::abs(record.fileCreationDate()->secsTo(QDateTime::currentDateTime())), 60);
    } else {
        EXPECT_FALSE(record.fileCreationDate());
    }
}

// A bare record leaves out the choices, markers and date added; restoring fills them from the
// preferences and from the clock.
TEST_F(OpenedRecordTest, RestoringFillsWhatTheFileLeftOut) {
    prefs->setDefaultFilterLevel(ArtifactCorrectionLevel::veryStrong);
    prefs->setDefaultAgeBracket(AgeBracket::age18_24);
    const PersistedOpenedRecord stored = testsupport::bareRecord();
    // Taken before restoring, so the date added can be bounded on both sides, with a second of
    // slack.
    const QDateTime before = QDateTime::currentDateTime();
    const auto first = restore(stored);
    const auto second = restore(stored);

    EXPECT_TRUE(first->markers().isEmpty());
    EXPECT_GE(first->dateAdded(), before.addSecs(-1));
    EXPECT_LE(first->dateAdded(), QDateTime::currentDateTime().addSecs(1));
    // Two restores of the same bare record get different profile ids, so a profile is made anew
    // each time.
    EXPECT_NE(first->session().profile().id(), second->session().profile().id()) << "a fresh identifier";

    // The snapshot holds every always-present value, as the session has them.
    const PersistedOpenedRecord snap = first->snapshot();
    EXPECT_EQ(snap.filterLevel, ArtifactCorrectionLevel::veryStrong);
    ASSERT_TRUE(snap.profile);
    EXPECT_EQ(snap.profile->ageBracket(), AgeBracket::age18_24);
    // Age 21 for the 18–24 bracket, the same mapping as the 55–64 case above.
    EXPECT_EQ(snap.profile->age(), 21);
    EXPECT_EQ(snap.profile->sex(), BiologicalSex::male);
    EXPECT_EQ(snap.confoundingFactors, (ConfoundingFactors{true, false, false, false, false}));
    EXPECT_EQ(snap.bandCutoffs, (FrequencyBandCutoffs{0.04, 0.15, 0.40}));
    EXPECT_EQ(snap.markers, QList<ChronogramMarker>{});
    EXPECT_EQ(snap.dateAdded, first->dateAdded());
    // Optional parts the bare record lacked stay absent in the snapshot rather than being
    // invented.
    EXPECT_FALSE(snap.respirationMetrics || snap.respirationCoherence || snap.fileURL || snap.bookmarkData ||
                 snap.fileCreationDate);
    EXPECT_EQ(snap.intervals, stored.intervals);
}

// The stored location is replaced only by a bookmark that names an existing file; the bookmark
// bytes are kept unchanged either way.
TEST_F(OpenedRecordTest, BookmarkResolution) {
    const QString moved = root + "/moved.txt";
    {
        QFile file(moved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QUrl storedUrl = QUrl::fromLocalFile(root + "/old place.txt");
    const struct {
        const char *name;
        QByteArray bookmark;
        bool stale;
        QUrl expected;
    } cases[] = {
        {"resolves", "bookmark:1:" + moved.toUtf8(), false, QUrl::fromLocalFile(moved)},
        {"stale is used as it is", "bookmark:1:" + moved.toUtf8(), true, QUrl::fromLocalFile(moved)},
        {"names nothing any more", "bookmark:1:" + (root + "/deleted.txt").toUtf8(), false, storedUrl},
        {"not a bookmark", "\x01\x02garbage", false, storedUrl},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A stale bookmark is still used for its location.
        bookmarks->reportStale = c.stale;
        PersistedOpenedRecord stored = testsupport::bareRecord();
        stored.fileURL = storedUrl;
        stored.bookmarkData = c.bookmark;
        const auto record = restore(stored);
        EXPECT_EQ(record->fileURL(), c.expected);
        EXPECT_EQ(record->bookmarkData(), c.bookmark) << "bytes kept as stored";
        EXPECT_EQ(record->snapshot().bookmarkData, c.bookmark);
    }
    // Restoring resolves a location but never starts access to the file.
    EXPECT_EQ(bookmarks->starts, 0) << "no access is started to read a date";
}

TEST_F(OpenedRecordTest, BreathingResultsReachTheReport) {
    OpenedRecord::Contents in = contents();
    in.respirationMetrics = testsupport::sampleRespirationMetrics();
    in.respirationCoherence = testsupport::sampleRespirationCoherence();
    const OpenedRecord record(in, *prefs);
    EXPECT_EQ(record.session().report().respiration(), in.respirationMetrics);
    EXPECT_EQ(record.session().report().respirationCoherence(), in.respirationCoherence);
    // A positive mean R-R shows the report was computed from the intervals, not only filled with
    // the breathing values.
    EXPECT_GT(record.session().report().timeDomain().meanRR, 0) << "the intervals analysed";
}

TEST_F(OpenedRecordTest, WrittenMarkersGoToTheSessionAndTheSnapshot) {
    OpenedRecord record(contents(), *prefs);
    AnnouncementRecorder recorder(record.session());
    const QList<ChronogramMarker> markers{{QUuid::createUuid(), 30, std::nullopt, "a"},
                                          {QUuid::createUuid(), 5, int64_t{3}, "b"}};
    record.setMarkers(markers);
    EXPECT_EQ(record.session().markers(), markers);
    EXPECT_EQ(record.markers(), markers);
    // Setting markers announces once, and only the markers property.
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::markers}));
    EXPECT_EQ(record.snapshot().markers, markers);
}

// The workspace round trip through real records and the real file: what the user had comes back.
TEST_F(OpenedRecordTest, WorkspaceSurvivesARestartWithItsBreathingResults) {
    const PersistedOpenedRecord stored = storedRecord();
    const auto record = restore(stored);
    // Only the first cutoff is given; the others keep the values below, 0.16 and 0.38, which
    // differ from the stored record's 0.15 and 0.40.
    record->session().setCutoffs(0.06, std::nullopt, std::nullopt);
    record->setDisplayName("renamed");
    const PersistedOpenedRecord snap = record->snapshot();
    PersistedOpenedRecord expected = stored;
    expected.displayName = "renamed";
    expected.bandCutoffs = FrequencyBandCutoffs{0.06, 0.16, 0.38};
    EXPECT_EQ(snap, expected);
    // Checked apart from the whole snapshot: the profile keeps its stored id, not a fresh one.
    EXPECT_EQ(snap.profile->id(), stored.profile->id());

    OpenedRecordsStore store(QUrl::fromLocalFile(root + "/Rythmora/opened_records.json"), notifier);
    PersistedWorkspaceState state;
    state.records = {snap};
    state.selectedRecordID = snap.id;
    state.sortOption = RecordSortOption::name;
    state.sortAscending = true;
    store.save(state);

    // A second store reads the file, so the comparison covers what was written to disk, not
    // anything the first store holds.
    const PersistedWorkspaceState loaded =
        OpenedRecordsStore(QUrl::fromLocalFile(root + "/Rythmora/opened_records.json"), notifier).load();
    EXPECT_EQ(loaded, state);
    const auto again = restore(loaded.records[0]);
    EXPECT_EQ(again->snapshot(), snap);
    EXPECT_EQ(again->session().report().respirationCoherence(), stored.respirationCoherence);
    EXPECT_EQ(again->session().report().respiration(), stored.respirationMetrics);
}

// A workspace as the application builds it, every optional part present and the identifiers left
// to the code, goes through the real file and comes back equal. A record or marker made without
// an identifier was saved with the nil UUID, which the reader refuses: the whole workspace was set
// aside at the next start.
TEST_F(OpenedRecordTest, AWorkspaceBuiltInCodeSavesAndReadsBackEqual) {
    OpenedRecord::Contents in = contents();
    // Left empty so the record must make its own id before saving.
    in.id = {};
    in.origin = RecordOrigin::recorded;
    in.initialFilterLevel = ArtifactCorrectionLevel::low;
    in.initialProfile = prefs->defaultDemographicProfile();
    in.initialConfoundingFactors = ConfoundingFactors{true, true, false, false, true};
    in.initialCutoffs = FrequencyBandCutoffs{0.04, 0.15, 0.40};
    // The marker has an empty id too, which must be replaced before it reaches the file.
    in.initialMarkers = {ChronogramMarker{{}, 12.5, int64_t{10}, "placed while recording"}};
    in.respirationMetrics = testsupport::sampleRespirationMetrics();
    in.respirationCoherence = testsupport::sampleRespirationCoherence();
    in.fileURL = QUrl::fromLocalFile(root + "/RR_2024-02-01_09-00-00.txt");
    in.bookmarkData = in.fileURL->toLocalFile().toUtf8();
    in.fileCreationDate = testsupport::utc(2024, 2, 1, 8, 55, 0);
    OpenedRecord recorded(in, *prefs);
    // A marker added through the session after building, so the snapshot holds two markers.
    recorded.session().addMarker(40, "added later");
    OpenedRecord imported(contents(), *prefs);

    PersistedWorkspaceState state;
    state.records = {recorded.snapshot(), imported.snapshot()};
    state.selectedRecordID = recorded.id();
    state.sortOption = RecordSortOption::dateAdded;
    state.sortAscending = false;
    const PersistedOpenedRecord &full = state.records[0];
    // Guards the test itself: an absent part would not be checked by the round trip.
    ASSERT_TRUE(full.filterLevel && full.profile && full.confoundingFactors && full.bandCutoffs &&
                full.respirationMetrics && full.respirationCoherence && full.markers && full.fileURL &&
                full.bookmarkData && full.dateAdded && full.fileCreationDate)
        << "every optional part present";
    ASSERT_EQ(full.markers->size(), 2);

    const QUrl url = QUrl::fromLocalFile(root + "/Rythmora/opened_records.json");
    OpenedRecordsStore store(url, notifier);
    // Saving logs nothing, so no part was refused on the way out.
    EXPECT_EQ(testsupport::loggedBy([&] { store.save(state); }), "");
    EXPECT_EQ(OpenedRecordsStore(url, notifier).load(), state);
    // The notifier collects save and load failures; an empty list means the round trip reported
    // none.
    EXPECT_TRUE(notifier.failures.isEmpty()) << notifier.failures.join('\n').toStdString();
}

// Intervals that are not finite or not positive never enter a record (the R-R reader and the
// recorder drop them too), so a record can always be stored. One such interval used to analyse
// normally and then leave the whole record out of every save.
TEST_F(OpenedRecordTest, UnusableIntervalsNeverEnterARecord) {
    const QList<double> usable = restingSeries(300);
    QList<double> given = usable;
    const double inf = std::numeric_limits<double>::infinity();
    // Inserted from the highest index down, so each position still refers to the original list;
    // -0.0 is put in front.
    given.insert(250, -inf);
    given.insert(200, -812.5);
    given.insert(150, 0.0);
    given.insert(100, inf);
    given.insert(50, std::numeric_limits<double>::quiet_NaN());
    given.prepend(-0.0);

    OpenedRecord::Contents in = contents();
    in.intervals = given;
    const OpenedRecord opened(in, *prefs);
    PersistedOpenedRecord stored = testsupport::bareRecord();
    stored.intervals = given;
    const auto restored = restore(stored);

    // Both ways of making a record are checked the same way, through one pointer type.
    for (const OpenedRecord *record : {&opened, static_cast<const OpenedRecord *>(restored.get())}) {
        EXPECT_EQ(record->intervals(), usable);
        EXPECT_EQ(record->session().rawRRIntervals(), usable);
        EXPECT_GT(record->session().report().timeDomain().meanRR, 0) << "the intervals analysed";
        PersistedWorkspaceState state;
        state.records = {record->snapshot()};
        // storableJson reports what it could not store; an empty problem list means the whole
        // record made it into the JSON.
        const StorableWorkspace storable = storableJson(state);
        EXPECT_TRUE(storable.problems.isEmpty()) << storable.problems.join('\n').toStdString();
        EXPECT_EQ(persistedWorkspaceStateFromJson(storable.json), state);
    }
}

// The store's announcements drive an open session: one re-run once the changes have settled.
TEST_F(OpenedRecordTest, PreferenceOverridesReRunTheAnalysisOnceAfterTheQuietPeriod) {
    // Tracks the session's announcements and analysis runs from here on.
    OpenedRecord record(contents(), *prefs);
    AnnouncementRecorder recorder(record.session());
    const NormativeOverrides overrides{{50, 90}, {20, 80}, {30, 120}, {100, 2000}};
    ASSERT_TRUE(overrides.isValid());

    QElapsedTimer sinceLastChange;
    prefs->setNormativeOverrides(overrides);
    // Started after the first change but before the second, so the elapsed time when the analysis
    // runs is at least the debounce even if the wait counts from the second change.
    sinceLastChange.start();
    prefs->setNormativeOverrideSeed(NormativeOverrideSeed::from(record.session().profile()));
    // Checked straight after the changes, before the event loop has run.
    EXPECT_EQ(recorder.analyses(), 0) << "nothing before the quiet period";

    // qWaitFor runs the event loop, letting the debounce timer fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.analyses() > 0; }, 5000));
    EXPECT_GE(sinceLastChange.elapsed(), ClinicalAnalysisSession::normativeOverrideDebounce.count());
    // Waits one more debounce plus a margin, so a second re-run would show up in the
    // announcements.
    QTest::qWait(static_cast<int>(ClinicalAnalysisSession::normativeOverrideDebounce.count()) + 150);
    // One report announcement: both preference changes led to a single re-run.
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::report}));
    EXPECT_EQ(record.session().normativeOverrides(), overrides);
    EXPECT_EQ(record.session().normativeOverrideSeed(),
              NormativeOverrideSeed::from(record.session().profile()));
}

TEST_F(OpenedRecordTest, ARecordReleasedOnAnotherThreadEndsItsSessionOnTheMainThread) {
    auto record = std::make_unique<OpenedRecord>(contents(), *prefs);
    QThread *endedOn = nullptr;
    QObject::connect(&record->session(), &QObject::destroyed, [&] { endedOn = QThread::currentThread(); });
    // The record is moved into the thread and destroyed there, so only its session's end is left
    // to watch.
    std::thread([r = std::move(record)]() mutable { r.reset(); }).join();
    // The session's end is delivered through the event loop, which qWaitFor runs here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedOn != nullptr; }, 5000));
    // The session ends on the thread that runs this test, not on the worker.
    EXPECT_EQ(endedOn, QThread::currentThread());
}

} // namespace
} // namespace rythmora
