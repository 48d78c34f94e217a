// The full-record chronogram's costs on a day-long record painted offscreen at a screen's width:
// a repaint as hover and drags cause it (the series already drawn for this report), and a full
// redraw as a new report or a new size causes it (the series decimated to the plot's columns and
// drawn again); and one analysis-window drag released on an hour-long record, re-analysed through
// the session and painted by the chart. A repaint must stay under 8 ms and a released window
// under one frame (16.7 ms).
#include "charts/full_session_rr_chart.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "synthetic_rr.h"

#include "tests/support/recordings.h"
#include "ui/text_styles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdlib>
#include <malloc.h>
#include <memory>

using namespace rythmora;

namespace {

// A real recording beside the checkout when there is one, else a synthetic series as long.
QList<double> recording(const char *file, double seconds) {
    QList<double> intervals = testsupport::readRecording(QString::fromLatin1(file));
    if (intervals.isEmpty()) {
        const std::vector<double> series = synthetic_rr_series(seconds);
        intervals = QList<double>(series.begin(), series.end());
    }
    return intervals;
}

struct DayRecord {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session;
    std::unique_ptr<FullSessionRRChart> chart;
    QImage image;

    DayRecord(bool window) : session(recording("nsr2db_nsr001_24h.txt", 86400), prefs) {
        session.setFilterLevel(ArtifactCorrectionLevel::automatic);
        const double end = session.beatTimesSeconds().last();
        for (int i = 1; i <= 8; ++i)
            session.addMarker(end * i / 9, QStringLiteral("Marker %1").arg(i));
        if (window) session.setAnalysisRange(session.beatRange(end * 0.3, end * 0.6));
        chart = std::make_unique<FullSessionRRChart>(session, ChartMetric::rr, false);
        chart->resize(1280, 320);
        image = QImage(chart->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

void paint(DayRecord &day) {
    day.image.fill(Qt::white);
    QPainter painter(&day.image);
    day.chart->render(painter);
    painter.end();
    benchmark::DoNotOptimize(day.image.constBits());
}

void BM_ChronogramRepaint24h(benchmark::State &state) {
    DayRecord day(state.range(0) != 0);
    paint(day);
    for (auto _ : state)
        paint(day);
    state.counters["beats"] = static_cast<double>(day.session.report().beats().size());
}
BENCHMARK(BM_ChronogramRepaint24h)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every iteration the other metric, as a new report would: the beats put on the record's clock
// and mapped again, the layout, the series decimated to the plot's columns and every mark drawn.
void BM_ChronogramRedraw24h(benchmark::State &state) {
    DayRecord day(state.range(0) != 0);
    bool heartRate = false;
    for (auto _ : state) {
        heartRate = !heartRate;
        day.chart->setMetric(heartRate ? ChartMetric::heartRate : ChartMetric::rr);
        paint(day);
    }
    state.counters["beats"] = static_cast<double>(day.session.report().beats().size());
}
BENCHMARK(BM_ChronogramRedraw24h)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a new report costs the chart before it paints: the beats put on the record's clock and the
// layout.
void BM_ChronogramSeries24h(benchmark::State &state) {
    DayRecord day(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(chronogramSeries(day.session, ChartMetric::rr).beatTimes.constData());
}
BENCHMARK(BM_ChronogramSeries24h)->Unit(benchmark::kMillisecond);

// A released window drag as the next frame shows it: the new range through the session, its
// re-analysis, the chart's refresh and its first paint with the new series, alternating between
// two windows so every release changes the range.
void BM_WindowDragReanalysis1h(benchmark::State &state) {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(recording("nsrdb_pyhrv_1h.txt", 3600), prefs);
    session.setFilterLevel(ArtifactCorrectionLevel::automatic);
    FullSessionRRChart chart(session, ChartMetric::rr, false);
    chart.resize(1280, 320);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const double end = session.beatTimesSeconds().last();
    const std::optional<IntervalRange> windows[2] = {session.beatRange(end * 0.1, end * 0.9),
                                                     session.beatRange(end * 0.15, end * 0.85)};
    int step = 0;
    for (auto _ : state) {
        session.setAnalysisRange(windows[step]);
        step ^= 1;
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.render(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["intervals"] = static_cast<double>(session.rawRRIntervals().size());
}
BENCHMARK(BM_WindowDragReanalysis1h)->Unit(benchmark::kMillisecond);

} // namespace

// The widgets need an application, so this benchmark has its own main; memory is kept the way
// bench_main.cpp keeps it for the other benchmarks.
int main(int argc, char **argv) {
    if (!std::getenv("RYTHMORA_BENCH_SYSTEM_MALLOC")) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerApplicationFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
