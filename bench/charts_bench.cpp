// Chart drawing speed. The live chart is rebuilt and repainted at every beat, so building and
// painting it with 45 s of beats must stay far under one frame; a day-long record must repaint
// quickly once its series are decimated to the plot's width.
#include "charts/chart_style.h"
#include "charts/live_rolling_rr_chart.h"
#include "charts/plot_decimation.h"
#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "synthetic_rr.h"
#include "ui/system_colors.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace rythmora;

namespace {

LiveChartInput liveInput(double heartRate) {
    LiveChartInput input;
    const double rr = 60000 / heartRate;
    for (double t = rr / 1000; t <= 75; t += rr / 1000)
        if (t >= 30) input.points.push_back({QUuid::createUuid(), t, rr + 40 * std::sin(t)});
    input.markers = {{QUuid::createUuid(), 40, std::nullopt, QStringLiteral("Rest")},
                     {QUuid::createUuid(), 55, std::nullopt, QString()},
                     {QUuid::createUuid(), 70, std::nullopt, QStringLiteral("Paced breathing, phase two")}};
    input.instantaneousBPM = static_cast<int64_t>(heartRate);
    return input;
}

// Layout, marks and painting of the live chart, as one redraw after a beat does them.
void BM_LiveChartRedraw(benchmark::State &state) {
    const LiveChartInput input = liveInput(static_cast<double>(state.range(0)));
    QImage image(760, 260, QImage::Format_ARGB32_Premultiplied);
    LiveChartViewState view;
    view.hoveredMarkerID = input.markers[0].id;
    for (auto _ : state) {
        const LiveChartLayout layout = layoutLiveChart(QSizeF(image.size()), input);
        const plot::Marks marks = buildLiveChartMarks(input, view, layout);
        image.fill(Qt::white);
        QPainter painter(&image);
        plot::paintMarks(painter, marks, chartstyle::symbolPainter());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["beats"] = static_cast<double>(input.points.size());
}
BENCHMARK(BM_LiveChartRedraw)->Arg(75)->Arg(180)->Unit(benchmark::kMicrosecond);

// A day-long record as the record chart draws it: the corrected line through every beat, a
// faint raw trace for each artifact segment (about one beat in twelve is an ectopic beat, as in a
// long Holter record) and a point on each artifact beat.
struct DayRecord {
    std::vector<double> times;
    std::vector<double> corrected;
    std::vector<double> raw;
    std::vector<bool> artifact;
};

DayRecord dayRecord() {
    DayRecord day;
    day.corrected = synthetic_rr_series(24 * 3600);
    double t = 0;
    for (size_t i = 0; i < day.corrected.size(); ++i) {
        const bool ectopic = i % 12 == 5;
        day.artifact.push_back(ectopic);
        day.raw.push_back(ectopic ? day.corrected[i] * 0.6 : day.corrected[i]);
        day.times.push_back(t += day.corrected[i] / 1000);
    }
    return day;
}

// The record chart's marks for a day: the beats mapped through the plot and, when asked,
// decimated to the plot's columns.
plot::Marks dayMarks(const DayRecord &day, const plot::PlotGeometry &geometry, bool decimate) {
    QPolygonF line;
    QList<QPolygonF> traces;
    QList<QPointF> filtered;
    line.reserve(static_cast<qsizetype>(day.corrected.size()));
    for (size_t i = 0; i < day.corrected.size(); ++i) {
        line.push_back(geometry.toPixel(day.times[i], day.corrected[i]));
        if (!day.artifact[i]) continue;
        const QPointF raw = geometry.toPixel(day.times[i], day.raw[i]);
        filtered.push_back(raw);
        // The segment: the artifact beat with one normal beat on each side.
        traces.push_back(QPolygonF({geometry.toPixel(day.times[i - 1], day.raw[i - 1]), raw,
                                    geometry.toPixel(day.times[i + 1], day.raw[i + 1])}));
    }
    if (decimate) {
        line = plot::decimatePolyline(line);
        traces = plot::decimateRuns(traces);
        filtered = plot::thinPoints(filtered, 1.5);
    }
    return {
        plot::ClipMark{geometry.plotRect()},
        plot::LineMark{QStringLiteral("artifact"), traces, {withOpacity(chartstyle::orange(), 0.2), 1.5}},
        plot::LineMark{QStringLiteral("corrected"), {line}, {withOpacity(chartstyle::blue(), 0.85), 2}},
        plot::PointMark{QStringLiteral("filtered"), filtered, 45, withOpacity(chartstyle::orange(), 0.85)},
        plot::ClipMark{}};
}

const plot::PlotGeometry kDayPlot(QRectF(60, 10, 920, 260), {0, 24 * 3600}, {300, 1100});

// Building the marks: mapping every beat and decimating. Arg: 1 decimated, 0 not.
void BM_DayRecordBuild(benchmark::State &state) {
    static const DayRecord day = dayRecord();
    for (auto _ : state) {
        const plot::Marks marks = dayMarks(day, kDayPlot, state.range(0) != 0);
        benchmark::DoNotOptimize(marks.data());
    }
    state.counters["beats"] = static_cast<double>(day.corrected.size());
}
BENCHMARK(BM_DayRecordBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Painting the built marks, as every repaint does. Arg: 1 decimated, 0 every beat drawn.
void BM_DayRecordRepaint(benchmark::State &state) {
    static const DayRecord day = dayRecord();
    const plot::Marks marks = dayMarks(day, kDayPlot, state.range(0) != 0);
    QImage image(1000, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        plot::paintMarks(painter, marks);
        benchmark::DoNotOptimize(image.constBits());
    }
    size_t drawn = 0;
    for (const plot::Mark &mark : marks) {
        if (const auto *line = std::get_if<plot::LineMark>(&mark))
            for (const QPolygonF &run : line->runs)
                drawn += static_cast<size_t>(run.size());
        if (const auto *points = std::get_if<plot::PointMark>(&mark))
            drawn += static_cast<size_t>(points->centers.size());
    }
    state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_DayRecordRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts need the application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
