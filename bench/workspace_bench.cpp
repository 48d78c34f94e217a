// A day-long record as the workspace handles it: opening it from the workspace file (the record
// with its breathing results restored and analysed), one cutoff drag update through its session,
// and, with the record on display in the view model, a drag step and a pointer move over the
// spectrum with the turn of the event loop that follows. Neither changes what the files keep:
// the drag step costs its re-analysis only, the pointer move no file work at all (the counters
// say how many writes each made).
// The real 24-hour recording is used when it lies beside the checkout, else a synthetic day.
#include "platform/bookmark_service.h"
#include "session/in_memory_analysis_preferences.h"
#include "synthetic_rr.h"
#include "tests/support/recordings.h"
#include "tests/workspace/view_model_workspace.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/opened_record.h"
#include "workspace/persisted_workspace.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QList>
#include <QUuid>

#include <fstream>
#include <string>

using namespace rythmora;

namespace {

QList<double> dayLongIntervals() {
    const QList<double> intervals = testsupport::readRecording(QStringLiteral("nsr2db_nsr001_24h.txt"));
    if (!intervals.isEmpty()) return intervals;
    const std::vector<double> series = synthetic_rr_series(24 * 3600);
    return QList<double>(series.begin(), series.end());
}

// A stored record as a completed recording leaves it: breathing results and markers present.
PersistedOpenedRecord storedDay(const QList<double> &intervals) {
    PersistedOpenedRecord p;
    p.id = QUuid::createUuid();
    p.displayName = QStringLiteral("day.txt");
    p.origin = RecordOrigin::recorded;
    p.intervals = intervals;
    p.filterLevel = ArtifactCorrectionLevel::medium;
    RespirationMetrics metrics;
    metrics.method = RespirationExtractionMethod::accelerometer;
    metrics.respirationRateCpm = 12;
    metrics.respirationRateHz = 0.2;
    p.respirationMetrics = metrics;
    RespirationCoherence coherence;
    coherence.method = RespirationExtractionMethod::accelerometer;
    coherence.hasCoherence = true;
    coherence.respirationPeakFrequencyHz = 0.2;
    p.respirationCoherence = coherence;
    p.markers = QList<ChronogramMarker>{{QUuid::createUuid(), 600, std::nullopt, QStringLiteral("Start")}};
    return p;
}

} // namespace

static void BM_OpenDayLongRecord(benchmark::State &state) {
    const PersistedOpenedRecord stored = storedDay(dayLongIntervals());
    InMemoryAnalysisPreferences prefs;
    PathBookmarkService bookmarks;
    for (auto _ : state) {
        const auto record = OpenedRecord::fromPersisted(stored, prefs, bookmarks);
        benchmark::DoNotOptimize(record->session().report().beats().constData());
    }
    state.counters["beats"] = static_cast<double>(stored.intervals.size());
}
BENCHMARK(BM_OpenDayLongRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The workspace file's contents with the day-long record stored, as a save makes them: `kept` 0
// a first save (the record's intervals encoded), 1 a later save with the same intervals, 2 the
// plain form every save used before the intervals were kept.
static void BM_WorkspaceFileContents(benchmark::State &state) {
    PersistedWorkspaceState workspace;
    workspace.records = {storedDay(dayLongIntervals())};
    workspace.selectedRecordID = workspace.records[0].id;
    WorkspaceDocumentWriter kept;
    for (auto _ : state) {
        QByteArray bytes;
        if (state.range(0) == 2) {
            bytes = encodeWorkspaceDocument(storableJson(workspace).json);
        } else {
            if (state.range(0) == 0) kept = WorkspaceDocumentWriter();
            bytes = kept.write(workspace).bytes;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_WorkspaceFileContents)->ArgName("kept")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_DayLongDragUpdate(benchmark::State &state) {
    const PersistedOpenedRecord stored = storedDay(dayLongIntervals());
    InMemoryAnalysisPreferences prefs;
    PathBookmarkService bookmarks;
    const auto record = OpenedRecord::fromPersisted(stored, prefs, bookmarks);
    ClinicalAnalysisSession &session = record->session();
    session.handleSpectralDragStart(0.15);
    // Alternate between two pointer positions so every update moves the cutoff.
    const double positions[2] = {0.17, 0.21};
    int step = 0;
    for (auto _ : state) {
        session.handleSpectralDragUpdate(positions[step]);
        step ^= 1;
        benchmark::DoNotOptimize(session.report().beats().constData());
    }
    state.counters["beats"] = static_cast<double>(stored.intervals.size());
}
BENCHMARK(BM_DayLongDragUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The user picks another correction level. The six levels in turn, more than the engine keeps
// analyses of, so each step analyses anew as a first choice of that level would.
static void BM_DayLongLevelChange(benchmark::State &state) {
    const PersistedOpenedRecord stored = storedDay(dayLongIntervals());
    InMemoryAnalysisPreferences prefs;
    PathBookmarkService bookmarks;
    const auto record = OpenedRecord::fromPersisted(stored, prefs, bookmarks);
    ClinicalAnalysisSession &session = record->session();
    std::size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % kAllArtifactCorrectionLevels.size();
        session.setFilterLevel(kAllArtifactCorrectionLevels[next]);
        benchmark::DoNotOptimize(session.report().beats().constData());
    }
    state.counters["beats"] = static_cast<double>(stored.intervals.size());
}
BENCHMARK(BM_DayLongLevelChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A new analysis window on the day: all of it but its first minutes, one minute more every time,
// so each window's intervals are new.
static void BM_DayLongNewWindow(benchmark::State &state) {
    const PersistedOpenedRecord stored = storedDay(dayLongIntervals());
    InMemoryAnalysisPreferences prefs;
    PathBookmarkService bookmarks;
    const auto record = OpenedRecord::fromPersisted(stored, prefs, bookmarks);
    ClinicalAnalysisSession &session = record->session();
    const double end = session.beatTimesSeconds().isEmpty() ? 0.0 : session.beatTimesSeconds().last();
    double start = 0;
    for (auto _ : state) {
        start = start + 60 < end / 2 ? start + 60 : 60;
        session.setAnalysisTimeWindow(start, end);
        benchmark::DoNotOptimize(session.report().beats().constData());
    }
    state.counters["beats"] = static_cast<double>(stored.intervals.size());
}
BENCHMARK(BM_DayLongNewWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "workspace_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The day as a recorded record on display in the view model, with its file and the workspace
// file in a folder of its own; the virtual clock stands for the event loop.
struct DayOnDisplay {
    explicit DayOnDisplay(const QList<double> &intervals) {
        workspace.prepareFolders();
        PersistedOpenedRecord stored = storedDay(intervals);
        stored.fileURL = workspace.writeRecordedFile(QStringLiteral("RR_day.txt"), intervals);
        workspace.prepare({{stored}, stored.id, std::nullopt, std::nullopt});
        viewModel = workspace.makeViewModel();
        workspace.nextTurn();
    }
    // The workspace file's saves and every opening of the recorded file.
    int writes() const { return workspace.storage->saves + workspace.bookmarks->totalAccesses(); }

    testsupport::ViewModelWorkspace workspace;
    std::unique_ptr<HeartRateViewModel> viewModel;
};

// movesPerTurn pointer moves of a cutoff drag, then the end of the turn with its writes.
void dragWithViewModel(benchmark::State &state, int movesPerTurn) {
    ensureApplication();
    const QList<double> intervals = dayLongIntervals();
    DayOnDisplay day(intervals);
    ClinicalAnalysisSession &session = *day.viewModel->analysisSession();
    int announcements = 0;
    QObject::connect(&session, &ClinicalAnalysisSession::changed, [&announcements] { ++announcements; });
    session.handleSpectralDragStart(0.15);
    day.workspace.nextTurn();
    const int writesBefore = day.writes();
    const double positions[2] = {0.17, 0.21};
    int step = 0;
    for (auto _ : state) {
        for (int move = 0; move < movesPerTurn; ++move) {
            session.handleSpectralDragUpdate(positions[step]);
            step ^= 1;
        }
        day.workspace.nextTurn();
    }
    const double moves = static_cast<double>(state.iterations() * movesPerTurn);
    state.counters["beats"] = static_cast<double>(intervals.size());
    state.counters["announcementsPerMove"] = static_cast<double>(announcements) / moves;
    state.counters["writesPerMove"] = static_cast<double>(day.writes() - writesBefore) / moves;
}

// A pointer move over the spectrum (no button held), then the turn of the event loop.
void hoverWithViewModel(benchmark::State &state) {
    ensureApplication();
    const QList<double> intervals = dayLongIntervals();
    DayOnDisplay day(intervals);
    ClinicalAnalysisSession &session = *day.viewModel->analysisSession();
    const int writesBefore = day.writes();
    // Across the bands and the cutoffs, so the read-out and the hovered cutoff change.
    double frequency = 0.01;
    for (auto _ : state) {
        frequency = frequency < 0.45 ? frequency + 0.007 : 0.01;
        session.handleSpectralHover(frequency);
        day.workspace.nextTurn();
    }
    state.counters["beats"] = static_cast<double>(intervals.size());
    state.counters["writesPerMove"] =
        static_cast<double>(day.writes() - writesBefore) / static_cast<double>(state.iterations());
}

} // namespace

// A drag step per turn: one analysis, and no file written until the release.
static void BM_DayLongDragUpdateOnDisplay(benchmark::State &state) { dragWithViewModel(state, 1); }
BENCHMARK(BM_DayLongDragUpdateOnDisplay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A pointer move over the spectrum per turn: no analysis and no file work.
static void BM_DayLongHoverOnDisplay(benchmark::State &state) { hoverWithViewModel(state); }
BENCHMARK(BM_DayLongHoverOnDisplay)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Several moves delivered in one turn: one analysis each, nothing written.
static void BM_DayLongDragFourMovesPerTurnOnDisplay(benchmark::State &state) { dragWithViewModel(state, 4); }
BENCHMARK(BM_DayLongDragFourMovesPerTurnOnDisplay)->Unit(benchmark::kMillisecond)->MinTime(2.0);
