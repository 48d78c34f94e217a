// Renders the charts offscreen into PNG files with a real recording, to look at them:
//   charts_preview <output folder> [recording file]
// Not a test: nothing is asserted. The recording defaults to the 5-minute resting one.
#include "charts/bpm_badge.h"
#include "charts/chart_style.h"
#include "charts/live_rolling_rr_chart.h"
#include "charts/plot_decimation.h"
#include "charts/time_domain_metrics_row.h"
#include "charts/upper_rr_chart_view.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"

#include "ui/text_styles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <QVBoxLayout>

#include "tests/support/recordings.h"
#include <cmath>
#include <cstdio>

using namespace rythmora;

namespace {

// The live history as the view model keeps it after `seconds` of the recording.
LiveChartInput liveHistory(const QList<double> &intervals, double seconds, ChartMetric metric) {
    LiveChartInput input;
    input.metric = metric;
    double t = 0;
    for (double rr : intervals) {
        t += rr / 1000;
        if (t > seconds) break;
        input.points.push_back({QUuid::createUuid(), t, rr});
    }
    while (!input.points.isEmpty() && input.points.first().time < t - 45)
        input.points.removeFirst();
    if (!input.points.isEmpty()) input.instantaneousBPM = std::lround(60000 / input.points.last().valueMs);
    return input;
}

// Saved as drawn and, for a close look at small details, at three times the size.
void save(QWidget &widget, const QString &path) {
    const QPixmap pixmap = widget.grab();
    pixmap.save(path);
    QString large = path;
    large.replace(QStringLiteral(".png"), QStringLiteral("@3x.png"));
    pixmap.scaled(pixmap.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(large);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerApplicationFonts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: charts_preview <output folder> [recording]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString recording = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                       : testsupport::recordingFile(QStringLiteral("nsrdb_pyhrv_5min.txt"));
    const QList<double> intervals = testsupport::readIntervalsAt(recording);
    if (intervals.isEmpty()) {
        std::fprintf(stderr, "no intervals in %s\n", qPrintable(recording));
        return 1;
    }

    // Live chart, R-R and heart rate, with markers (one hovered, one unlabelled, one long label).
    for (const ChartMetric metric : kAllChartMetrics) {
        LiveChartInput input = liveHistory(intervals, 75, metric);
        input.markers = {
            {QUuid::createUuid(), 40, std::nullopt, QStringLiteral("Rest")},
            {QUuid::createUuid(), 52.3, std::nullopt, QString()},
            {QUuid::createUuid(), 66, std::nullopt, QStringLiteral("Paced breathing, phase two")}};
        LiveRollingRRChart chart;
        chart.resize(760, 260);
        chart.setInput(input);
        chart.show();
        save(chart, out + "/live_" + storedText(metric) + ".png");
        // The same marks on a PDF page, where they are drawn as vectors.
        QPdfWriter pdf(out + "/live_" + storedText(metric) + ".pdf");
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(760, 260), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        plot::paintMarks(painter, chart.marks(), chartstyle::symbolPainter());
    }
    {
        LiveRollingRRChart chart;
        chart.resize(760, 260);
        chart.setInput({});
        chart.show();
        save(chart, out + "/live_waiting.png");
    }
    {
        LiveRollingRRChart chart;
        chart.resize(760, 260);
        chart.setInput(liveHistory(intervals, 20, ChartMetric::rr));
        chart.show();
        save(chart, out + "/live_filling.png");
    }

    // Badge at rest, with a rate and without one.
    for (const int64_t bpm : {int64_t{72}, int64_t{0}}) {
        BPMBadge badge;
        badge.setInput({bpm, QStringLiteral("Instant"), QStringLiteral("waveform.path.ecg"),
                        QColor(255, 149, 0), false});
        badge.resize(badge.sizeHint());
        badge.show();
        save(badge, out + "/badge_" + QString::number(bpm) + ".png");
    }

    // Metrics row of the analysed recording, regular and compact.
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(intervals, prefs, {.filterLevel = ArtifactCorrectionLevel::automatic});
    for (const auto &[compact, width] :
         {std::pair{false, 760}, std::pair{true, 380}, std::pair{false, 420}}) {
        TimeDomainMetricsRow row;
        row.setSession(&session);
        row.setCompact(compact);
        row.resize(width, row.heightForWidth(width));
        row.show();
        save(row, out + QString("/metrics_%1_%2.png").arg(compact ? "compact" : "regular").arg(width));
    }

    // The upper chart over the metrics row, as the monitoring screen stacks them.
    {
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *upper = new UpperRRChartView(&screen);
        auto *row = new TimeDomainMetricsRow(&screen);
        layout->addWidget(upper, 1);
        layout->addWidget(row);
        UpperChartInput live;
        const LiveChartInput history = liveHistory(intervals, 90, ChartMetric::rr);
        live.rrHistory = history.points;
        live.instantaneousBPM = history.instantaneousBPM;
        upper->setInput(live);
        row->setSession(&session);
        screen.resize(800, 420);
        screen.show();
        save(screen, out + "/monitoring_live.png");
    }
    // A day-long record drawn exactly (as on the PDF) and decimated to the plot's columns (as on
    // screen), one above the other, to compare.
    const QList<double> day =
        testsupport::readIntervalsAt(testsupport::recordingFile(QStringLiteral("nsr2db_nsr001_24h.txt")));
    if (!day.isEmpty()) {
        QImage image(1000, 560, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        double total = 0;
        for (double v : day)
            total += std::max(v, 100.0) / 1000;
        for (int panel = 0; panel < 2; ++panel) {
            const plot::PlotGeometry g(QRectF(40, 20 + panel * 280, 920, 240), {0, total}, {300, 1600});
            QPolygonF line;
            double t = 0;
            for (double v : day)
                line.push_back(g.toPixel(t += std::max(v, 100.0) / 1000, v));
            if (panel == 1) line = plot::decimatePolyline(line);
            QPainter painter(&image);
            // A transform other than a translation takes the exact path.
            if (panel == 0) painter.setTransform(QTransform::fromScale(1.0000001, 1.0));
            plot::paintMarks(painter, {plot::ClipMark{g.plotRect()},
                                       plot::LineMark{"corrected", {line}, {QColor(0, 122, 255, 217), 1.5}},
                                       plot::ClipMark{}});
        }
        image.save(out + "/day_exact_vs_decimated.png");
        std::printf("%s\n", qPrintable(out + "/day_exact_vs_decimated.png"));
    }
    return 0;
}
