// Renders the full-record chronogram offscreen into PNG files with real recordings, to look at it:
//   chronogram_preview <output folder> [recording …]
// Not a test: nothing is asserted. Without recordings, the day-long and the 10-minute strap ones.
#include "charts/full_session_rr_chart.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"

#include "ui/text_styles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextStream>

#include "tests/support/recordings.h"
#include <cstdio>

using namespace rythmora;

namespace {

void save(QWidget &widget, const QString &path) {
    // The path is printed so that a run lists every file it wrote.
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// A pointer event at a position of the chart, delivered to the layer that takes the pointer.
void mouse(FullSessionRRChart &chart, QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
    // Events go to the chart's interaction overlay, not to the chart. So the chart point is
    // shifted into the overlay's coordinates by its position, and the global point is mapped from
    // there.
    QWidget *overlay = chart.interactionOverlay();
    const QPointF local = p - QPointF(overlay->pos());
    // A move carries no triggering button; a press or release carries the left button. `buttons`
    // gives the buttons held during the event.
    QMouseEvent event(type, local, overlay->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &event);
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform has to be chosen before QApplication is built, so the tool runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerApplicationFonts();
    // Without an output folder, it prints the usage line and exits with code 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: chronogram_preview <output folder> [recording …]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QStringList recordings;
    for (int i = 2; i < argc; ++i)
        recordings << QString::fromLocal8Bit(argv[i]);
    // With no recordings on the command line, the day-long and 10-minute recordings are drawn.
    if (recordings.isEmpty())
        recordings = {testsupport::recordingFile(QStringLiteral("nsr2db_nsr001_24h.txt")),
                      testsupport::recordingFile(QStringLiteral("polar_h10_detectPVC_10min.txt"))};

    for (const QString &path : recordings) {
        const QList<double> intervals = testsupport::readIntervalsAt(path);
        // An empty or unreadable recording is reported and skipped; the others are still drawn.
        if (intervals.isEmpty()) {
            std::fprintf(stderr, "no intervals in %s\n", qPrintable(path));
            continue;
        }
        const QString name = QFileInfo(path).completeBaseName();
        InMemoryAnalysisPreferences prefs;
        ClinicalAnalysisSession session(intervals, prefs);
        session.setFilterLevel(ArtifactCorrectionLevel::automatic);
        // Marker times are fractions of the last beat time, so they fall inside the record
        // whatever its length.
        const double end = session.beatTimesSeconds().last();
        session.addMarker(end * 0.12, QStringLiteral("Rest"));
        session.addMarker(end * 0.38, QString());
        session.addMarker(end * 0.52, QStringLiteral("Paced breathing, phase two"));
        // Close to the one before: the flags stack instead of covering one another.
        session.addMarker(end * 0.525, QStringLiteral("Eyes closed"));
        session.addMarker(end * 0.53, QStringLiteral("Cough"));
        session.addMarker(end * 0.8, QStringLiteral("Standing"));

        for (const ChartMetric metric : kAllChartMetrics) {
            for (const QSize size : {QSize(1100, 320), QSize(480, 240)}) {
                // The range is set again for each chart: the beats from 30 % to 60 % of the record
                // become the analysis window.
                session.setAnalysisRange(session.beatRange(end * 0.3, end * 0.6));
                FullSessionRRChart chart(session, metric, false);
                chart.resize(size);
                chart.show();
                save(chart,
                     QString("%1/%2_%3_%4_window.png").arg(out, name, storedText(metric)).arg(size.width()));
            }
        }
        {
            // Whole record, placement armed, a marker hovered.
            session.setAnalysisRange(std::nullopt);
            FullSessionRRChart chart(session, ChartMetric::rr, true);
            chart.resize(1100, 320);
            chart.show();
            save(chart, QString("%1/%2_whole_armed.png").arg(out, name));
        }
        {
            // A window being dragged: the read-out over the plot.
            FullSessionRRChart chart(session, ChartMetric::rr, false);
            chart.resize(1100, 320);
            chart.show();
            // Pixel positions come from the chart's own plot geometry, so the press and moves land
            // on the intended record times.
            const plot::PlotGeometry &g = *chart.chartLayout().plot;
            const double y = g.plotRect().top() + 30;
            // The press is at 20 % of the record, and the moves pass 30 % to reach 62 % with the
            // button held. The image is saved during the drag, then again after the release at the
            // same point.
            mouse(chart, QEvent::MouseButtonPress, QPointF(g.pixelX(end * 0.2), y), Qt::LeftButton);
            mouse(chart, QEvent::MouseMove, QPointF(g.pixelX(end * 0.3), y), Qt::LeftButton);
            mouse(chart, QEvent::MouseMove, QPointF(g.pixelX(end * 0.62), y), Qt::LeftButton);
            save(chart, QString("%1/%2_dragging.png").arg(out, name));
            mouse(chart, QEvent::MouseButtonRelease, QPointF(g.pixelX(end * 0.62), y), Qt::NoButton);
            save(chart, QString("%1/%2_released.png").arg(out, name));
        }
    }
    // The marker editor in both modes.
    for (const auto mode : {MarkerEditorMode::create, MarkerEditorMode::edit}) {
        // One marker at 3725.4 s for both modes. Create mode gets an empty label and edit mode
        // gets "Standing", so both editor layouts are drawn.
        const ChronogramMarker marker{QUuid::createUuid(), 3725.4, std::nullopt,
                                      mode == MarkerEditorMode::edit ? QStringLiteral("Standing")
                                                                     : QString()};
        ChronogramMarkerEditor editor(marker, mode, {}, {});
        editor.show();
        save(editor, QString("%1/marker_editor_%2.png")
                         .arg(out, mode == MarkerEditorMode::create ? QStringLiteral("create")
                                                                    : QStringLiteral("edit")));
    }
    return 0;
}
