// A day-long record as the workspace handles it: opening it from the workspace file (the record
// with its breathing results restored and analysed) and one cutoff drag update through its session.
// The real 24-hour recording is used when it lies beside the checkout, else a synthetic day.
#include "platform/bookmark_service.h"
#include "session/in_memory_analysis_preferences.h"
#include "synthetic_rr.h"
#include "workspace/opened_record.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QUuid>

#include <fstream>
#include <string>

using namespace rythmora;

namespace {

QList<double> dayLongIntervals() {
    std::ifstream file(std::string(RYTHMORA_DATA_DIR) + "/recordings/nsr2db_nsr001_24h.txt");
    QList<double> intervals;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        try {
            const double value = std::stod(line);
            if (value > 0) intervals.append(value);
        } catch (const std::exception &) {
        }
    }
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
