/*
 * Checks the store that keeps the user's open workspace as one JSON file under a temporary
 * directory. The fixture builds a fresh store on the same path and the same CollectedNotices, so a
 * new store stands for the next launch. Tests drive save, load and clear, then inspect the bytes
 * on disk, the folder's entries, the log text returned by printed and the failures collected in
 * notices. An unreadable file must be moved to a timestamped side copy, and a failed write must
 * leave the previous file intact. Each fault must be logged once until a clean save.
 */
#include "tests/platform/collected_notices.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"
#include "tests/workspace/workspace_samples.h"
#include "workspace/opened_records_store.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace rythmora {
namespace {

using testsupport::bareRecord;
using testsupport::fullRecord;
using testsupport::sampleState;

using testsupport::CollectedNotices;

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros here return only from this helper, so a failed write does not end the calling
// test by itself.
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class OpenedRecordsStoreTest : public ::testing::Test {
  protected:
    // The Rythmora folder is not created here: some tests expect save to create it, and one
    // expects load to leave it absent.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/Rythmora";
        path = folder + "/opened_records.json";
    }

    // Each call gives an independent store over the same file and the same notices, which is how
    // the tests model a restart.
    OpenedRecordsStore makeStore() { return OpenedRecordsStore(QUrl::fromLocalFile(path), notices); }

    // Hidden and system entries are listed too, so a leftover temporary file is caught whatever
    // its name.
    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Only side copies match this pattern, and they come back sorted by name.
    QStringList keptAside() const {
        return QDir(folder).entryList({"opened_records.unreadable-*.json"}, QDir::Files, QDir::Name);
    }

    // What the store logged while f ran, one message per line.
    template <typename F> std::string printed(F &&f) { return testsupport::loggedBy(f); }

    QTemporaryDir dir;
    QString folder;
    QString path;
    CollectedNotices notices;
};

TEST_F(OpenedRecordsStoreTest, NoFileLoadsTheEmptyStateSilently) {
    auto store = makeStore();
    // The state starts non-empty so the check below shows that load really replaced it.
    PersistedWorkspaceState state = sampleState();
    EXPECT_EQ(printed([&] { state = store.load(); }), "");
    EXPECT_EQ(state, PersistedWorkspaceState{});
    EXPECT_TRUE(notices.failures.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder)) << "loading creates nothing";
}

TEST_F(OpenedRecordsStoreTest, SavedWorkspaceLoadsBackEqualWithItsBreathingSpectra) {
    const PersistedWorkspaceState state = sampleState();
    {
        auto store = makeStore();
        EXPECT_EQ(printed([&] { store.save(state); }), "");
    }
    // A new store, as at the next launch: nothing is kept in memory between the two.
    auto store = makeStore();
    const PersistedWorkspaceState back = store.load();
    EXPECT_EQ(back, state);
    ASSERT_EQ(back.records.size(), 2);
    // The sample's first record holds 240 waveform points, and all of them must come back.
    EXPECT_EQ(back.records[0].respirationMetrics->waveformPoints.size(), 240);
    EXPECT_EQ(back.records[0].respirationCoherence->frequencies,
              fullRecord().respirationCoherence->frequencies);
    EXPECT_EQ(back.records[0].respirationCoherence->rrPsd, fullRecord().respirationCoherence->rrPsd);
    EXPECT_EQ(back.records[0].respirationCoherence->respirationPsd,
              fullRecord().respirationCoherence->respirationPsd);

    const QByteArray bytes = contents(path);
    // Beginning with a brace and a newline tells the indented form apart from the compact one.
    EXPECT_TRUE(bytes.startsWith("{\n")) << "pretty-printed";
    EXPECT_EQ(folderEntries(), QStringList{"opened_records.json"}) << "no temporary file left behind";
}

TEST_F(OpenedRecordsStoreTest, SavingRecreatesADeletedFolder) {
    auto store = makeStore();
    store.save(sampleState());
    // Deleting the folder after a first save checks that every save creates the folder, not only
    // the first.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(printed([&] { store.save(sampleState()); }), "");
    EXPECT_EQ(store.load(), sampleState());
}

TEST_F(OpenedRecordsStoreTest, AFolderThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    // A plain file named blocker means no directory can be created anywhere under blocker/.
    write(dir.path() + "/blocker", "a plain file where the folder should be");
    OpenedRecordsStore store(QUrl::fromLocalFile(dir.path() + "/blocker/sub/opened_records.json"), notices);
    const std::string out = printed([&] { store.save(sampleState()); });
    // rfind from position 0 matches only at the start, so the log must begin with the save-error
    // prefix.
    EXPECT_EQ(out.rfind("[OpenedRecordsStore] Error saving opened records: ", 0), 0u) << out;
    // The blocking file keeps its bytes.
    EXPECT_EQ(contents(dir.path() + "/blocker"), "a plain file where the folder should be");
}

// The only copy of the user's last workspace must survive a file the store cannot read.
TEST_F(OpenedRecordsStoreTest, UnreadableFileIsKeptAsideByteForByteAndTheUserIsToldOnce) {
    // sound is a valid encoded document. badOrigin differs from it only in the case of one origin
    // value, which the decoder refuses.
    QByteArray sound = encodeWorkspaceDocument(toJson(sampleState()));
    QByteArray badOrigin = sound;
    badOrigin.replace("\"recorded\"", "\"Recorded\"");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", sound.left(sound.size() / 2)},
        {"one record with a bad origin", badOrigin},
        {"binary", QByteArray("\x00\x01\xfe\xff{\"records\":[]}", 17)},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so keptAside sees only the copy this case made.
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        // Clearing the notices makes the single-notice check count only this case.
        notices.failures.clear();
        write(path, c.bytes);

        auto store = makeStore();
        PersistedWorkspaceState loaded = sampleState();
        const std::string out = printed([&] { loaded = store.load(); });
        EXPECT_EQ(loaded, PersistedWorkspaceState{});
        EXPECT_EQ(out.rfind("[OpenedRecordsStore] Error loading opened records: ", 0), 0u) << out;

        const QStringList aside = keptAside();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(contents(folder + "/" + aside[0]), c.bytes) << "kept byte for byte";
        // The damaged file is moved rather than copied: nothing is left at the store's path.
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_EQ(notices.failures.size(), 1);
        // The notice must name the full path of the side copy so the user can find it.
        EXPECT_TRUE(notices.failures[0].contains(folder + "/" + aside[0]))
            << notices.failures[0].toStdString();

        // The application carries on: the next save writes the new workspace beside the kept copy.
        PersistedWorkspaceState next;
        next.records = {bareRecord()};
        store.save(next);
        EXPECT_EQ(makeStore().load(), next);
        // The side copy still holds the damaged bytes after the new save.
        EXPECT_EQ(contents(folder + "/" + keptAside().value(0)), c.bytes);
        // The save adds no further notice.
        EXPECT_EQ(notices.failures.size(), 1);
    }
}

// Two damaged files loaded in turn must give two separate copies. The contents are sorted before
// comparing, so the test does not depend on how the names order.
TEST_F(OpenedRecordsStoreTest, EachUnreadableFileGetsItsOwnCopy) {
    ASSERT_TRUE(QDir().mkpath(folder));
    write(path, "first damage");
    makeStore().load();
    write(path, "second damage");
    makeStore().load();
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 2);
    QList<QByteArray> kept{contents(folder + "/" + aside[0]), contents(folder + "/" + aside[1])};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{"first damage", "second damage"}));
}

// save checks for an unreadable file before overwriting it, even when load was never called.
TEST_F(OpenedRecordsStoreTest, SavingBeforeAnyLoadAlsoKeepsAnUnreadableFile) {
    ASSERT_TRUE(QDir().mkpath(folder));
    write(path, "{\"records\": [");
    auto store = makeStore();
    store.save(sampleState());
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_EQ(contents(folder + "/" + keptAside()[0]), "{\"records\": [");
    EXPECT_EQ(makeStore().load(), sampleState());
}

TEST_F(OpenedRecordsStoreTest, CopyNamesCountUpPastTakenNames) {
    // The time is built in UTC and shown in local time, so the expected name uses the same local
    // formatting as the store.
    const QDateTime now = testsupport::utc(2024, 5, 6, 7, 8, 9).toLocalTime();
    const QString first = OpenedRecordsStore::unreadableCopyPath(path, now);
    // With no name taken, the path is the stem, then .unreadable-, then the local time as
    // yyyyMMdd-HHmmss, then .json.
    EXPECT_EQ(first, folder + "/opened_records.unreadable-" + now.toString("yyyyMMdd-HHmmss") + ".json");
    ASSERT_TRUE(QDir().mkpath(folder));
    write(first, "x");
    const QString second = OpenedRecordsStore::unreadableCopyPath(path, now);
    // Once that name exists, a -2 counter goes before .json, then -3 after that.
    EXPECT_EQ(second, folder + "/opened_records.unreadable-" + now.toString("yyyyMMdd-HHmmss") + "-2.json");
    write(second, "x");
    EXPECT_TRUE(OpenedRecordsStore::unreadableCopyPath(path, now).endsWith("-3.json"));
}

// A value that cannot be stored costs only its own part, and is reported once, not at every save.
TEST_F(OpenedRecordsStoreTest, NonFiniteValueIsLeftOutAloneAndReportedOnce) {
    auto store = makeStore();
    PersistedWorkspaceState state = sampleState();
    // One NaN in the first record's coherence spectrum makes that part unstorable.
    state.records[0].respirationCoherence->coherence[4] = std::numeric_limits<double>::quiet_NaN();

    const std::string first = printed([&] { store.save(state); });
    EXPECT_EQ(first.rfind("[OpenedRecordsStore] Error saving opened records: ", 0), 0u) << first;
    // The message names the part that was left out.
    EXPECT_NE(first.find("respirationCoherence"), std::string::npos) << first;
    EXPECT_EQ(printed([&] { store.save(state); }), "") << "the same fault is not repeated at every save";

    // Only the first record's respirationCoherence is dropped; everything else loads back
    // unchanged.
    PersistedWorkspaceState expected = sampleState();
    expected.records[0].respirationCoherence.reset();
    EXPECT_EQ(makeStore().load(), expected);

    // After a clean save, the fault is news again.
    store.save(sampleState());
    EXPECT_NE(printed([&] { store.save(state); }), "");
}

// A write that fails part-way (here the file-size limit, as a full disk would) keeps the previous file.
TEST_F(OpenedRecordsStoreTest, FailedWriteKeepsThePreviousFileIntact) {
    auto store = makeStore();
    PersistedWorkspaceState previous;
    previous.records = {bareRecord()};
    store.save(previous);
    const QByteArray before = contents(path);
    ASSERT_FALSE(before.isEmpty());

    PersistedWorkspaceState large = sampleState();
    // 20000 extra intervals, with values cycling from 800 to 896, make the document far larger
    // than the 32 KiB limit.
    for (int i = 0; i < 20000; ++i)
        large.records[1].intervals.append(800.0 + i % 97);

    // A full disk: the file cannot grow past 32 KiB while the store saves twice.
    const testsupport::LimitedRun run = testsupport::runWithFileSizeLimit(std::size_t{32} * 1024, [&] {
        // Logging is captured, and notices checked, inside the limited run; the returned text
        // becomes run.report.
        testsupport::LogCapture capture;
        store.save(large);
        // Two saves, so the test can check that the second failure is not logged again.
        store.save(large);
        return capture.text() + (notices.failures.isEmpty() ? "" : "a notice was shown\n");
    });
    ASSERT_TRUE(run.exited) << run.report;
    const std::string &out = run.report;

    EXPECT_EQ(out.rfind("[OpenedRecordsStore] Error saving opened records: ", 0), 0u) << out;
    // Searching for a second "Error saving" after the first one finds nothing, so the error
    // appears once.
    EXPECT_EQ(out.find("Error saving", out.find("Error saving") + 1), std::string::npos)
        << "reported once: " << out;
    // The message must include the text that testsupport::fileTooLargeText gives for the
    // size-limit failure.
    EXPECT_NE(out.find(testsupport::fileTooLargeText().toStdString()), std::string::npos)
        << "says why: " << out;
    // The previous file is byte-for-byte unchanged despite two failed writes.
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(folderEntries(), QStringList{"opened_records.json"}) << "no temporary file left behind";
    // A write failure goes to the log but not to the user's notices.
    EXPECT_EQ(out.find("a notice was shown"), std::string::npos) << "the console line only";

    // Once there is room again the same state saves.
    store.save(large);
    EXPECT_EQ(makeStore().load(), large);
}

TEST_F(OpenedRecordsStoreTest, ClearRemovesTheFileAndIgnoresAMissingOne) {
    auto store = makeStore();
    // Clearing when no file exists logs nothing.
    EXPECT_EQ(printed([&] { store.clear(); }), "");
    store.save(sampleState());
    store.clear();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(store.load(), PersistedWorkspaceState{});
}

// The workspace lies where the settings do, under the application's own name: renaming the binary
// or a launcher that sets another application name must not move it (the old one would look lost).
TEST(OpenedRecordsStoreLocation, DefaultFileIsPinnedToTheApplicationsName) {
    // The data location must lie under the test's home, so the real user's data is never touched.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_TRUE(dataHome.startsWith(QDir::homePath())) << "the test's private home";
    const QString expectedFolder = dataHome + "/Rythmora";
    const QString savedName = QCoreApplication::applicationName();
    const QString savedOrganization = QCoreApplication::organizationName();
    // The current names, a renamed binary, another organization and empty names must all map to
    // the same file.
    for (const auto &[application, organization] : {std::pair<QString, QString>{savedName, savedOrganization},
                                                    {"renamed-binary", ""},
                                                    {"Rythmora", "Example Clinic"},
                                                    {"", ""}}) {
        SCOPED_TRACE(application.toStdString() + " / " + organization.toStdString());
        QCoreApplication::setApplicationName(application);
        QCoreApplication::setOrganizationName(organization);
        EXPECT_EQ(OpenedRecordsStore::defaultStorageURL(),
                  QUrl::fromLocalFile(expectedFolder + "/opened_records.json"));
    }
    // Restoring the names keeps later tests independent of this loop.
    QCoreApplication::setApplicationName(savedName);
    QCoreApplication::setOrganizationName(savedOrganization);
    // defaultStorageURL creates the folder as a side effect.
    EXPECT_TRUE(QFileInfo(expectedFolder).isDir()) << "created on the way";
}

// Every line goes to the workspace's log category.
TEST_F(OpenedRecordsStoreTest, ProblemsGoToTheWorkspaceLogCategory) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // A lone brace cannot be parsed, so load takes the unreadable-file path.
    write(path, "{");
    testsupport::LogCapture capture;
    makeStore().load();
    // That load logs exactly two lines, both in the rythmora.workspace category.
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_EQ(capture.categories(), (QStringList{"rythmora.workspace", "rythmora.workspace"}));
}

} // namespace
} // namespace rythmora
