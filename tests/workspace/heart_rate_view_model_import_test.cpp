// R-R files brought into the workspace through the import panel, drops and the system, and the
// re-read of a record's file on its first display in a launch.
#include "tests/workspace/view_model_fixture.h"
#include "workspace/record_file_reading.h"
#include "workspace/rr_text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

// Failure texts shared by the import cases that are refused.
const QString kUnreadable = QStringLiteral("The selected file could not be read.");
const QString kNoIntervals = QStringLiteral("The file contains no valid R-R intervals.");

// Writes each interval with no decimals, one per line, with a trailing newline; for example {800,
// 810} becomes "800\n810\n".
QByteArray bodyOf(const QList<double> &intervals) {
    QStringList lines;
    for (double interval : intervals)
        lines << QString::number(interval, 'f', 0);
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// Files are written under the fixture's root. The view model is held here so that each case can
// replace or reset it.
class FileFolders : public testsupport::ViewModelFixture {
  public:
    // A file of the test's own, its folders made as needed.
    QUrl writeFile(const QString &relativePath, const QByteArray &bytes) const {
        const QString path = root + QLatin1Char('/') + relativePath;
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a
        // failure is recorded and the URL is still returned.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return QUrl::fromLocalFile(path);
    }
    // Creates nothing, so it can name missing files or entries made by other means, such as the
    // pipe.
    QUrl urlOf(const QString &relativePath) const {
        return QUrl::fromLocalFile(root + QLatin1Char('/') + relativePath);
    }

    std::unique_ptr<HeartRateViewModel> vm;
};

class RecordImport : public FileFolders {
  public:
    void SetUp() override {
        FileFolders::SetUp();
        // Each import test begins with a fresh view model over the fixture's prepared stores.
        vm = makeViewModel();
        nextTurn();
    }
    const OpenedRecord &displayed() const {
        const auto record = vm->selectedRecord();
        EXPECT_TRUE(record);
        return *record;
    }
};

TEST_F(RecordImport, ThePanelAsksForOneTextFileAndImportsTheChosenOne) {
    const QUrl file = writeFile(QStringLiteral("in/rest.txt"), bodyOf({800, 810, 790}));

    vm->presentImportPanel();
    // The panel request goes to the fake chooser and stays pending until the test cancels or
    // answers it.
    ASSERT_EQ(chooser.pending.size(), 1u);
    const auto *request = std::get_if<OpenFileRequest>(&chooser.pending[0].request);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->prompt, QStringLiteral("Analyze this file"));
    EXPECT_EQ(request->message, QStringLiteral("Select a text file containing R-R intervals (in ms)"));
    ASSERT_EQ(request->filters.size(), 1u);
    EXPECT_TRUE(request->filters[0].patterns.contains(QStringLiteral("*.txt")));

    // Cancelling changes nothing.
    chooser.cancel();
    nextTurn();
    EXPECT_TRUE(vm->openedRecords().isEmpty());
    EXPECT_TRUE(recents->noted.isEmpty());

    vm->presentImportPanel();
    chooser.answer(file.toLocalFile());
    nextTurn();
    ASSERT_EQ(vm->openedRecords().size(), 1);
    const OpenedRecord &record = displayed();
    EXPECT_EQ(record.displayName(), QStringLiteral("rest.txt"));
    EXPECT_EQ(record.origin(), RecordOrigin::imported);
    EXPECT_EQ(record.intervals(), (QList<double>{800, 810, 790}));
    EXPECT_EQ(record.fileURL(), file);
    // The bookmark bytes here equal the UTF-8 local path, as produced by the test's bookmark fake.
    EXPECT_EQ(record.bookmarkData(), file.toLocalFile().toUtf8());
    EXPECT_EQ(vm->importedFileName(), QStringLiteral("rest.txt"));
    EXPECT_EQ(vm->selectedRecordIDs(), QSet<QUuid>{record.id()});
    EXPECT_EQ(recents->noted, QList<QUrl>{file});
    EXPECT_TRUE(notices.failures.isEmpty());
    // The persisted workspace holds the new record and its selection, not just the view model.
    ASSERT_EQ(stored().records.size(), 1);
    EXPECT_EQ(stored().selectedRecordID, record.id());
}

// A file that is already open displays its record; a second record only for another file.
TEST_F(RecordImport, AFileAlreadyOpenDisplaysItsRecord) {
    // records is the count expected after the second import: 1 when the first record is displayed
    // again, 2 when a new one is added.
    struct Case {
        const char *name;
        QString path;
        QList<double> intervals;
        qsizetype records;
    };
    const Case cases[] = {
        {"the same file again", QStringLiteral("a/rest.txt"), {800, 810}, 1},
        {"the same name and intervals in another folder", QStringLiteral("b/rest.txt"), {800, 810}, 1},
        {"the same name, other intervals", QStringLiteral("c/rest.txt"), {800, 811}, 2},
        {"a copy under another name", QStringLiteral("a/copy of rest.txt"), {800, 810}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view model per row; at the end, reset and prepare({}) empty the stored workspace
        // for the next row.
        vm = makeViewModel();
        const QUrl first = writeFile(QStringLiteral("a/rest.txt"), bodyOf({800, 810}));
        vm->importFile(first);
        const QUuid firstID = vm->openedRecords().value(0)->id();
        // Clearing the selection shows that the second import itself selects the record it lands
        // on.
        vm->select(std::nullopt);
        recents->noted.clear();

        const QUrl again = writeFile(c.path, bodyOf(c.intervals));
        vm->importFiles({again});
        EXPECT_EQ(vm->openedRecords().size(), c.records);
        EXPECT_EQ(vm->selectedRecordID() == firstID, c.records == 1);
        EXPECT_EQ(vm->selectedRecord()->fileURL(), c.records == 1 ? first : again);
        // The file is noted as recently used even when no record was added for it.
        EXPECT_EQ(recents->noted, QList<QUrl>{again}); // noted even when its record was open
        EXPECT_TRUE(notices.failures.isEmpty());
        vm.reset();
        prepare({});
    }
}

TEST_F(RecordImport, DroppedFilesImportInOrderAndOneFailureStopsNone) {
    const QUrl first = writeFile(QStringLiteral("drop/one.txt"), bodyOf({700, 710}));
    // Header lines only: it reads as text but yields no interval.
    const QUrl headerOnly = writeFile(QStringLiteral("drop/two.txt"),
                                      "# DemographicAgeBracket: 25-34\n# DemographicSex: female\n");
    const QUrl third = writeFile(QStringLiteral("drop/three.txt"), bodyOf({900, 910}));

    // The middle file fails with kNoIntervals, yet the third still imports; order is kept and the
    // last import is selected.
    vm->importFiles({first, headerOnly, third});
    ASSERT_EQ(vm->openedRecords().size(), 2);
    EXPECT_EQ(vm->openedRecords()[0]->fileURL(), first);
    EXPECT_EQ(vm->openedRecords()[1]->fileURL(), third);
    EXPECT_EQ(vm->selectedRecordID(), vm->openedRecords()[1]->id());
    EXPECT_EQ(notices.failures, QStringList{kNoIntervals});
    // Read as text, so listed as recently used even though it held no interval.
    EXPECT_EQ(recents->noted, (QList<QUrl>{first, headerOnly, third}));
}

// What cannot be read as a text file of a sane size is refused before anything is read into the
// workspace: a pipe would hang the window, a huge file exhaust its memory.
TEST_F(RecordImport, WhatIsNoReadableTextFileAddsNothing) {
    const QUrl pipe = urlOf(QStringLiteral("odd/pipe.txt"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/odd")));
    // Mode 0600; with no writer, opening this pipe for reading would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe.toLocalFile()).constData(), 0600), 0);
    const QUrl huge = writeFile(QStringLiteral("odd/huge.txt"), "800\n");
    {
        QFile file(huge.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One byte above kMaximumRecordFileBytes, so the size check must refuse it.
        ASSERT_TRUE(file.resize(kMaximumRecordFileBytes + 1)); // sparse: no disk space needed
    }
    // A folder whose name ends in .txt, so the extension alone cannot admit it.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/odd/folder.txt")));

    struct Case {
        const char *name;
        QUrl url;
        QString failure;
    };
    const Case cases[] = {
        {"a missing file", urlOf(QStringLiteral("odd/missing.txt")), kUnreadable},
        {"a file in a missing folder", urlOf(QStringLiteral("gone/missing.txt")), kUnreadable},
        {"a folder", urlOf(QStringLiteral("odd/folder.txt")), kUnreadable},
        {"a named pipe without a writer", pipe, kUnreadable},
        {"invalid UTF-8", writeFile(QStringLiteral("odd/latin1.txt"), "800\n\xC3\x28\n810\n"), kUnreadable},
        {"Latin-1 text", writeFile(QStringLiteral("odd/accents.txt"), "# Comment: caf\xE9\n800\n"),
         kUnreadable},
        {"above the size of any record", huge,
         QStringLiteral("The selected file is too large to hold R-R intervals.")},
        {"not a local file", QUrl(QStringLiteral("https://example.org/rr.txt")), kUnreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Failures are cleared per row; recents and records must stay empty throughout, because no
        // row imports anything.
        notices.failures.clear();
        vm->importFile(c.url);
        EXPECT_EQ(notices.failures, QStringList{c.failure});
        EXPECT_TRUE(vm->openedRecords().isEmpty());
        EXPECT_TRUE(recents->noted.isEmpty());
        if (c.url.isLocalFile()) {
            // Each local path was reached exactly once through the bookmark fake; URLs that are
            // not local have no path to count.
            EXPECT_EQ(bookmarks->accesses.value(c.url.toLocalFile()), 1);
        }
    }
}

// Readable but hostile texts: only the lines that are intervals become the record.
TEST_F(RecordImport, HostileTextsImportTheIntervalsTheyHoldOrNothing) {
    struct Case {
        const char *name;
        QByteArray bytes;
        // An empty list means the file must be refused with kNoIntervals.
        QList<double> intervals; // none: refused
    };
    const Case cases[] = {
        {"numbers beside junk",
         QByteArray(" 800 \n+800\n8e2\n800ms\n812,5\n\n0\n-812\ninf\nnan\n1e400\n1e19\n0x320\n.5\n"),
         {800, 800, 800, 0.5}},
        {"NUL bytes",
         QByteArray("800\n8\0"
                    "00\n\0\n900\n",
                    15),
         {800, 900}},
        {"a byte-order mark",
         QByteArray("\xEF\xBB\xBF"
                    "750\n760"),
         {750, 760}},
        {"line breaks of every kind",
         QByteArray("700\r\n710\r720\xE2\x80\xA8"
                    "730\xC2\x85"
                    "740"),
         {700, 710, 720, 730, 740}},
        {"nothing but junk", QByteArray("inf\nnan\n-1\n0\nabc\n1e400\n"), {}},
        {"an empty file", QByteArray(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.failures.clear();
        const qsizetype before = vm->openedRecords().size();
        // Each row gets its own file, named after the row.
        vm->importFile(writeFile(QStringLiteral("hostile/%1.txt").arg(QString::fromLatin1(c.name)), c.bytes));
        if (c.intervals.isEmpty()) {
            EXPECT_EQ(notices.failures, QStringList{kNoIntervals});
            EXPECT_EQ(vm->openedRecords().size(), before);
        } else {
            EXPECT_TRUE(notices.failures.isEmpty());
            ASSERT_EQ(vm->openedRecords().size(), before + 1);
            EXPECT_EQ(displayed().intervals(), c.intervals);
        }
    }
}

TEST_F(RecordImport, ANewRecordTakesTheFilesHeaderElseTheDefaults) {
    // These defaults apply where a file's header is silent; a header value wins where it is
    // present.
    preferences->setDefaultFilterLevel(ArtifactCorrectionLevel::strong);
    preferences->setDefaultAgeBracket(AgeBracket::age55_64);
    preferences->setDefaultBiologicalSex(BiologicalSex::female);
    const QUrl bare = writeFile(QStringLiteral("new/bare.txt"), bodyOf({800, 820, 810}));
    const QUrl annotated =
        writeFile(QStringLiteral("new/annotated.txt"), "# DemographicAgeBracket: 25-34\n"
                                                       "# DemographicSex: male\n"
                                                       "# ConfoundingPriorRest: false\n"
                                                       "# ConfoundingCaffeineOrMeal: true\n"
                                                       "# ConfoundingAlcohol: false\n"
                                                       "# ConfoundingSmoking: false\n"
                                                       "# ConfoundingRecentTraining: true\n"
                                                       "# Marker: 1.250;1;Stand up\n"
                                                       "800\n820\n810\n");

    vm->importFile(bare);
    {
        const ClinicalAnalysisSession &session = displayed().session();
        EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);
        EXPECT_EQ(session.profile(),
                  DemographicProfile(QUuid(), AgeBracket::age55_64, BiologicalSex::female));
        // Bare file: only the first factor is set by default, while the band cutoffs are 0.04,
        // 0.15 and 0.40.
        EXPECT_EQ(session.confoundingFactors(), (ConfoundingFactors{true, false, false, false, false}));
        EXPECT_EQ(session.bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.15, 0.40}));
        EXPECT_TRUE(session.markers().isEmpty());
        const QDateTime born = QFileInfo(bare.toLocalFile()).birthTime();
        // Birth time is not available on every filesystem; when it is invalid, the record must
        // hold no creation date.
        EXPECT_EQ(displayed().fileCreationDate(), born.isValid() ? std::optional(born) : std::nullopt);
        // The added time is the moment of import, allowing up to 5 seconds of test delay.
        EXPECT_LE(displayed().dateAdded().secsTo(QDateTime::currentDateTimeUtc()), 5);
    }

    vm->importFile(annotated);
    const ClinicalAnalysisSession &session = displayed().session();
    // The annotated header has no filter line, so the preference's strong level still applies.
    EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);
    EXPECT_EQ(session.profile(), DemographicProfile(QUuid(), AgeBracket::age25_34, BiologicalSex::male));
    // The five header flags map in order: prior rest false, caffeine true, alcohol false, smoking
    // false, training true.
    EXPECT_EQ(session.confoundingFactors(), (ConfoundingFactors{false, true, false, false, true}));
    ASSERT_EQ(session.markers().size(), 1);
    EXPECT_EQ(session.markers()[0].label, QStringLiteral("Stand up"));
    // "1.250;1;Stand up" gives the marker beat index 1 and the label "Stand up".
    EXPECT_EQ(session.markers()[0].beatIndex, 1);
}

// A 100-second pause between 790 and 805 ms: read from its file and analysed by the record's session,
// the long beat takes 790 − (810 − 790) = 770 ms at every manual level, not the spline's swing down
// to the 200 ms clamp.
TEST_F(RecordImport, APauseIsCorrectedWithinTheBeatsAroundIt) {
    preferences->setDefaultFilterLevel(ArtifactCorrectionLevel::low);
    vm->importFile(writeFile(QStringLiteral("pause.txt"), "800\n810\n790\n99999\n805\n"));
    ClinicalAnalysisSession &session = *vm->analysisSession();
    // The raw list keeps 99999 unchanged; correction appears only in the report's beats.
    ASSERT_EQ(session.rawRRIntervals(), (QList<double>{800, 810, 790, 99999, 805}));
    for (ArtifactCorrectionLevel level :
         {ArtifactCorrectionLevel::low, ArtifactCorrectionLevel::medium, ArtifactCorrectionLevel::strong,
          ArtifactCorrectionLevel::veryStrong}) {
        session.setFilterLevel(level);
        // The report is read only after the turn that follows each level change; storedText(level)
        // is printed when an assertion fails.
        nextTurn();
        const QList<ProcessedBeat> &beats = session.report().beats();
        ASSERT_EQ(beats.size(), 5) << storedText(level).toStdString();
        EXPECT_EQ(beats[3].classification, BeatClassification::missed) << storedText(level).toStdString();
        EXPECT_EQ(beats[3].rawRRMs, 99999) << storedText(level).toStdString();
        EXPECT_EQ(beats[3].correctedRRMs, 770) << storedText(level).toStdString();
    }
}

// ---- re-reading a record's file ----

class RecordReload : public FileFolders {
  public:
    // A stored imported record over its file, and a view model that has not displayed it yet.
    void openOver(const PersistedOpenedRecord &record) {
        // The other record is selected, so the record under test has not been displayed yet in
        // this launch.
        PersistedOpenedRecord other = storedRecord(QStringLiteral("other.txt"));
        prepare({{record, other}, other.id, std::nullopt, std::nullopt});
        vm = makeViewModel();
        nextTurn();
    }
    // The file holds the stored intervals, and the record gets an "Own" marker at 2.5 that the
    // file lacks. This tells file markers apart from the record's own.
    PersistedOpenedRecord recordOver(const QString &relativePath,
                                     RecordOrigin origin = RecordOrigin::imported) {
        PersistedOpenedRecord record = storedRecord(QFileInfo(relativePath).fileName(), origin);
        record.fileURL = writeFile(relativePath, bodyOf(record.intervals));
        record.markers =
            QList<ChronogramMarker>{{QUuid::createUuid(), 2.5, std::nullopt, QStringLiteral("Own")}};
        return record;
    }
};

TEST_F(RecordReload, TheFirstDisplayTakesWhatTheFileSaysAndKeepsTheUsersChoices) {
    const QList<double> edited = testsupport::sampleIntervals(100, 900);
    // Without a beat, so that its time stands as written.
    const ChronogramMarker fileMarker{QUuid(), 1.5, std::nullopt, QStringLiteral("From file")};
    const QByteArray markerLine = "# Marker: 1.500;;From file\n";
    const QByteArray profileLines = "# DemographicAgeBracket: 65-74\n# DemographicSex: female\n";
    struct Case {
        const char *name;
        RecordOrigin origin;
        QByteArray header; // before the stored intervals, or the edited ones
        bool editIntervals;
        // rebuilt means display replaces the OpenedRecord object; the pointer comparison below
        // checks this.
        bool rebuilt;
        bool takesFileMarkers; // else the record's own stay
        bool takesFileProfile;
    };
    const Case cases[] = {
        {"an unchanged file", RecordOrigin::imported, {}, false, false, false, false},
        {"edited intervals", RecordOrigin::imported, {}, true, true, false, false},
        {"an imported file that gained a marker", RecordOrigin::imported, markerLine, false, false, false,
         false},
        {"a recorded file that gained a marker", RecordOrigin::recorded, markerLine, false, true, true,
         false},
        {"an imported file with a demographic block", RecordOrigin::imported, profileLines, false, true,
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PersistedOpenedRecord stored = recordOver(QStringLiteral("reload/rest.txt"), c.origin);
        openOver(stored);
        // The file is rewritten after the view model loaded the record, so that the first display
        // finds it changed.
        writeFile(QStringLiteral("reload/rest.txt"),
                  c.header + bodyOf(c.editIntervals ? edited : stored.intervals));
        const std::shared_ptr<OpenedRecord> before = vm->openedRecords()[0];
        // The user's choices are set before display. Level and cutoffs survive a rebuild; the
        // analysis range is kept only when no rebuild happens.
        before->session().setFilterLevel(ArtifactCorrectionLevel::veryStrong);
        before->session().setBandCutoffs({0.05, 0.2, 0.35});
        before->session().setAnalysisRange(IntervalRange{10, 60});
        const DemographicProfile ownProfile = before->session().profile();

        vm->select(stored.id);
        const std::shared_ptr<OpenedRecord> after = vm->selectedRecord();
        ASSERT_TRUE(after);
        EXPECT_EQ(after != before, c.rebuilt);
        EXPECT_EQ(after->id(), stored.id);
        EXPECT_EQ(after->displayName(), stored.displayName);
        EXPECT_EQ(after->origin(), c.origin);
        EXPECT_EQ(after->intervals(), c.editIntervals ? edited : stored.intervals);
        EXPECT_EQ(vm->analysisSession(), &after->session());
        EXPECT_EQ(after->session().filterLevel(), ArtifactCorrectionLevel::veryStrong);
        EXPECT_EQ(after->session().bandCutoffs(), (FrequencyBandCutoffs{0.05, 0.2, 0.35}));
        EXPECT_EQ(after->session().analysisRange().has_value(), !c.rebuilt);
        ASSERT_EQ(after->session().markers().size(), 1);
        EXPECT_TRUE(after->session().markers()[0].hasSameContent(c.takesFileMarkers ? fileMarker
                                                                                    : (*stored.markers)[0]));
        EXPECT_EQ(after->session().profile(),
                  c.takesFileProfile
                      ? DemographicProfile(QUuid(), AgeBracket::age65_74, BiologicalSex::female)
                      : ownProfile);
        nextTurn();
        // After the turn, the persisted record carries the intervals that were read.
        EXPECT_EQ(this->stored().records[0].intervals, after->intervals());
        EXPECT_EQ(vm->recordingAlert(), std::nullopt);
        vm.reset();
    }
}

TEST_F(RecordReload, AFileThatIsGoneTakesItsRecordOutOfTheList) {
    const PersistedOpenedRecord stored = recordOver(QStringLiteral("reload/deleted.txt"));
    openOver(stored);
    // With the file deleted, display must drop the record and leave only the other one.
    ASSERT_TRUE(QFile::remove(stored.fileURL->toLocalFile()));

    vm->select(stored.id);
    ASSERT_TRUE(vm->recordingAlert());
    EXPECT_EQ(vm->recordingAlert()->title, QStringLiteral("File Not Found"));
    EXPECT_EQ(vm->recordingAlert()->message,
              QStringLiteral(
                  "The file deleted.txt could not be found or read. It has been removed from the list."));
    ASSERT_EQ(vm->openedRecords().size(), 1);
    EXPECT_NE(vm->openedRecords()[0]->id(), stored.id);
    nextTurn();
    // The removal is persisted too.
    EXPECT_EQ(this->stored().records.size(), 1);
}

// A file that cannot be read now may be back later (a disk not mounted yet, a permission, a
// file being rewritten): the record keeps its markers and breathing results, which live only in
// the workspace, and the user hears of it.
TEST_F(RecordReload, AFileThatCannotBeReadNowLeavesItsRecordAsItWas) {
    struct Case {
        const char *name;
        // Each function spoils the file in one way. An ASSERT inside a lambda returns only from
        // the lambda, and the failure is recorded.
        std::function<void(const QString &path)> spoil;
    };
    const Case cases[] = {
        {"its folder is missing (an unmounted disk)",
         [](const QString &path) { ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively()); }},
        {"it holds no interval any more",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"it is no longer UTF-8",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("800\n\xFF\xFE\n");
         }},
        {"it became a folder",
         [](const QString &path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkpath(path));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PersistedOpenedRecord stored = recordOver(QStringLiteral("disk/kept.txt"));
        // Breathing results exist only in the workspace, so they show whether the record was kept
        // untouched.
        stored.respirationMetrics = testsupport::sampleRespirationMetrics();
        openOver(stored);
        const std::shared_ptr<OpenedRecord> before = vm->openedRecords()[0];
        c.spoil(stored.fileURL->toLocalFile());

        vm->select(stored.id);
        // The same object stays displayed, with its URL, markers and breathing results unchanged.
        EXPECT_EQ(vm->selectedRecord(), before);
        EXPECT_EQ(before->fileURL(), stored.fileURL);
        EXPECT_EQ(before->session().markers(), *stored.markers);
        EXPECT_EQ(before->session().respirationMetrics(), stored.respirationMetrics);
        ASSERT_TRUE(vm->recordingAlert());
        EXPECT_EQ(vm->recordingAlert()->title, QStringLiteral("File Could Not Be Read"));
        EXPECT_EQ(vm->recordingAlert()->message,
                  QStringLiteral("The file kept.txt could not be read. It stays in the list with what was "
                                 "last read from it."));
        nextTurn();
        // Both records are still stored.
        EXPECT_EQ(this->stored().records.size(), 2);
        vm.reset();
        // Removes whatever the spoiler left, so the next row's recordOver writes afresh.
        QDir(root + QStringLiteral("/disk")).removeRecursively();
    }
}

// At start the stored displayed record is read; when its file is gone the record that takes its
// place is read in turn, each once, although the selection is applied more than once.
TEST_F(RecordReload, AtStartTheDisplayedRecordIsReadOnceAndAGoneOneGivesWayToTheNext) {
    const PersistedOpenedRecord present = recordOver(QStringLiteral("start/present.txt"));
    const PersistedOpenedRecord gone = recordOver(QStringLiteral("start/gone.txt"));
    ASSERT_TRUE(QFile::remove(gone.fileURL->toLocalFile()));
    // The record whose file is gone is the stored selection, so start must read it, drop it and
    // fall back to the present one.
    prepare({{present, gone}, gone.id, std::nullopt, std::nullopt});

    vm = makeViewModel();
    ASSERT_TRUE(vm->recordingAlert());
    EXPECT_EQ(
        vm->recordingAlert()->message,
        QStringLiteral("The file gone.txt could not be found or read. It has been removed from the list."));
    EXPECT_EQ(vm->selectedRecordID(), present.id);
    EXPECT_EQ(vm->analysisSession(), &vm->selectedRecord()->session());
    // The count fileWrites gives for the present file is 1 and stays 1 over the next turn,
    // although the selection is applied again.
    EXPECT_EQ(fileWrites(*present.fileURL), 1);
    nextTurn();
    EXPECT_EQ(fileWrites(*present.fileURL), 1);
    EXPECT_EQ(stored().records.size(), 1);
    EXPECT_EQ(stored().selectedRecordID, present.id);
}

TEST_F(RecordReload, ARecordIsReadOnceALaunch) {
    const PersistedOpenedRecord stored = recordOver(QStringLiteral("once/rest.txt"));
    openOver(stored);
    const QUuid other = vm->selectedRecordID().value();
    vm->select(stored.id);
    // The record was displayed once already; switching away and back must not read its file again.
    vm->select(other);
    writeFile(QStringLiteral("once/rest.txt"), bodyOf({1000, 1010}));

    vm->select(stored.id);
    // The rewritten intervals are ignored, because the file was already read in this launch.
    EXPECT_EQ(vm->selectedRecord()->intervals(), stored.intervals);
    EXPECT_EQ(fileWrites(*stored.fileURL), 1);
}

} // namespace
} // namespace rythmora
