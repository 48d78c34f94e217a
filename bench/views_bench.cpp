// One step of a cutoff drag on the spectrum tab as the pointer moves: the session re-analyses with
// the provisional cutoff, then the chart's marks are rebuilt for the new report and pointer state.
// The goal is under 2 ms for a 5-minute record and within one 60 Hz frame (16 ms) for an hour.
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "synthetic_rr.h"
#include "ui/clinical_theme.h"
#include "views/power_spectrum_chart.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>

#include <cstdlib>

using namespace rythmora;

namespace {

// Text measurement needs the application object; one for the whole run.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "views_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

const QRectF kChartBounds(0, 0, 720, 320);

void BM_SpectrumDragStep(benchmark::State &state) {
    ensureApplication();
    const std::vector<double> series = synthetic_rr_series(static_cast<double>(state.range(0)));
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(series.begin(), series.end()), prefs,
                                    {.filterLevel = ArtifactCorrectionLevel::medium});
    const ClinicalTheme::Spectral::BandColors colours = ClinicalTheme::Spectral::defaultBandColors();
    session.handleSpectralDragStart(0.15);
    // Alternate between two pointer positions so every update moves the cutoff.
    const double positions[2] = {0.17, 0.21};
    int step = 0;
    for (auto _ : state) {
        session.handleSpectralDragUpdate(positions[step]);
        step ^= 1;
        const PowerSpectrumChart chart =
            powerSpectrumChart(kChartBounds, session.report(), session.spectralInteraction(), colours);
        benchmark::DoNotOptimize(chart.marks.data());
    }
    state.counters["beats"] = static_cast<double>(series.size());
}
BENCHMARK(BM_SpectrumDragStep)->Arg(300)->Arg(3600)->Unit(benchmark::kMicrosecond);

// The chart rebuilt and painted for one frame, without the analysis.
void BM_SpectrumChartPaint(benchmark::State &state) {
    ensureApplication();
    const std::vector<double> series = synthetic_rr_series(static_cast<double>(state.range(0)));
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(series.begin(), series.end()), prefs);
    session.handleSpectralHover(0.1);
    const ClinicalTheme::Spectral::BandColors colours = ClinicalTheme::Spectral::defaultBandColors();
    QImage image(kChartBounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        plot::paintMarks(
            painter,
            powerSpectrumChart(kChartBounds, session.report(), session.spectralInteraction(), colours).marks,
            viewSymbolPainter());
    }
}
BENCHMARK(BM_SpectrumChartPaint)->Arg(300)->Arg(3600)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
// The chart's marks alone, for the share of a drag step that is not the analysis.
void BM_SpectrumChartBuild(benchmark::State &state) {
    ensureApplication();
    const std::vector<double> series = synthetic_rr_series(static_cast<double>(state.range(0)));
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(series.begin(), series.end()), prefs);
    const ClinicalTheme::Spectral::BandColors colours = ClinicalTheme::Spectral::defaultBandColors();
    for (auto _ : state) {
        const PowerSpectrumChart chart =
            powerSpectrumChart(kChartBounds, session.report(), session.spectralInteraction(), colours);
        benchmark::DoNotOptimize(chart.marks.data());
    }
}
BENCHMARK(BM_SpectrumChartBuild)->Arg(300)->Arg(3600)->Unit(benchmark::kMicrosecond);
} // namespace
