// One re-analysis through the session as a cutoff drag makes it at every pointer update: the
// engine call with the conversion of its result into model values and the published report.
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "synthetic_rr.h"

#include <benchmark/benchmark.h>

#include <QList>

using namespace rythmora;

static void BM_SessionDragUpdate(benchmark::State &state) {
    const std::vector<double> series = synthetic_rr_series(static_cast<double>(state.range(0)));
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(series.begin(), series.end()), prefs,
                                    {.filterLevel = ArtifactCorrectionLevel::medium});
    session.handleSpectralDragStart(0.15);
    // Alternate between two pointer positions so every update moves the cutoff.
    const double positions[2] = {0.17, 0.21};
    int step = 0;
    for (auto _ : state) {
        session.handleSpectralDragUpdate(positions[step]);
        step ^= 1;
        benchmark::DoNotOptimize(session.report().beats().constData());
    }
    state.counters["beats"] = static_cast<double>(series.size());
}
BENCHMARK(BM_SessionDragUpdate)->Arg(300)->Arg(3600)->Unit(benchmark::kMicrosecond);
