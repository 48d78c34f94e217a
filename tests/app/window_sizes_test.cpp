// The main screens at the window sizes of common laptops and desktops, with the real recordings,
// checked on the marks the charts draw: no text over another and every text inside its chart.
#include "charts/full_session_rr_chart.h"
#include "charts/live_rolling_rr_chart.h"
#include "charts/time_domain_metrics_row.h"
#include "session/clinical_analysis_session.h"
#include "tests/app/application_harness.h"
#include "tests/views/qt_printers.h"
#include "ui/clinical_theme.h"
#include "views/breathing_spectrum_chart.h"
#include "views/breathing_spectrum_section.h"
#include "views/clinical_tabs_view.h"
#include "views/monitoring_view.h"
#include "views/power_spectrum_chart.h"
#include "views/spectrum_tab_view.h"

#include <QDir>

#include "tests/support/recordings.h"
#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::ApplicationHarness;

// The recordings folder from the shared support, as a QDir for exists and filePath.
QDir recordingsFolder() { return QDir(QString::fromStdString(testsupport::recordingsFolder())); }

// Gives the id of the first opened record whose display name matches, or nullopt when none does;
// the test then selects records by that id.
std::optional<QUuid> recordNamed(const HeartRateViewModel &viewModel, const QString &name) {
    for (const auto &record : viewModel.openedRecords())
        if (record->displayName() == name) return record->id();
    return std::nullopt;
}

// Each visible chart's marks with the chart's own rectangle.
struct ChartMarks {
    // The widget's class name, so each reported problem names the kind of chart.
    QString name;
    // The widget's rectangle in its own coordinates, which every text frame must stay inside.
    QRectF bounds;
    plot::Marks marks;
};

// The RR charts and the metrics row give their marks directly. The two spectrum charts are rebuilt
// here from the session's report at the widget's current size, so they are collected only once an
// analysis session exists.
QList<ChartMarks> visibleChartMarks(const RootView &window, const PreferencesStore &preferences) {
    QList<ChartMarks> charts;
    const auto add = [&](const QWidget *widget, plot::Marks marks) {
        charts.push_back({widget->metaObject()->className(), QRectF(widget->rect()), std::move(marks)});
    };
    for (const auto *chart : window.findChildren<FullSessionRRChart *>())
        if (chart->isVisible()) add(chart, chart->marks());
    for (const auto *chart : window.findChildren<LiveRollingRRChart *>())
        if (chart->isVisible()) add(chart, chart->marks());
    for (const auto *row : window.findChildren<TimeDomainMetricsRow *>())
        if (row->isVisible()) add(row, buildMetricsRowMarks(row->tiles(), row->rowLayout()));
    ClinicalAnalysisSession *session = window.viewModel().analysisSession();
    // Without a session only the RR charts and metrics rows are checked.
    if (!session) return charts;
    for (const auto *chart : window.findChildren<PowerSpectrumChartView *>())
        if (chart->isVisible())
            add(chart,
                powerSpectrumChart(QRectF(chart->rect()), session->report(), session->spectralInteraction(),
                                   ClinicalTheme::Spectral::currentBandColors(preferences))
                    .marks);
    for (const auto *chart : window.findChildren<BreathingSpectrumChartView *>())
        if (chart->isVisible())
            add(chart, breathingSpectrumChart(QRectF(chart->rect()), session->report()).marks);
    return charts;
}

// "chart: text / text" for texts drawn over each other, "chart: outside: text" for texts that leave
// their chart.
QStringList textProblems(const QList<ChartMarks> &charts) {
    QStringList problems;
    for (const ChartMarks &chart : charts) {
        // textFrames gives each drawn text with its rectangle.
        const QList<plot::TextFrame> frames = plot::textFrames(chart.marks);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            // Half a point of rounding at the edges is no overlap.
            const QRectF rect = frames[i].rect.adjusted(0.5, 0.5, -0.5, -0.5);
            if (!chart.bounds.contains(rect)) problems << chart.name + ": outside: " + frames[i].text;
            // Each pair is compared once, j always after i, so n frames take n(n-1)/2 checks.
            for (qsizetype j = i + 1; j < frames.size(); ++j)
                if (rect.intersects(frames[j].rect))
                    problems << chart.name + ": " + frames[i].text + " / " + frames[j].text;
        }
    }
    return problems;
}

// Two real recordings are imported. At three window sizes the test visits the 24-hour record, then
// the five-minute record's norms, spectrum, read-out and breathing screens, and expects no text
// problems on any of them.
TEST(WindowSizes, NoTextOverTextOnTheMainScreensWithRealRecordings) {
    const QDir recordings = recordingsFolder();
    const QString dayLong = QStringLiteral("nsr2db_nsr001_24h.txt");
    const QString short5 = QStringLiteral("nsrdb_pyhrv_5min.txt");
    if (!recordings.exists(dayLong) || !recordings.exists(short5))
        GTEST_SKIP() << "no recordings beside the checkout";

    ApplicationHarness harness;
    RootView &window = harness.window();
    window.show();
    harness.settle();
    // Both files are imported in one call, then found again by display name.
    harness.viewModel().importFiles({QUrl::fromLocalFile(recordings.filePath(dayLong)),
                                     QUrl::fromLocalFile(recordings.filePath(short5))});
    harness.settle();
    const auto dayID = recordNamed(harness.viewModel(), dayLong);
    const auto shortID = recordNamed(harness.viewModel(), short5);
    // Without both ids the loop could not select the records, so the test stops here.
    ASSERT_TRUE(dayID && shortID);
    PreferencesStore &preferences = *harness.services->preferences;

    // Each size is applied and settled before any screen is read, so layouts follow the new size.
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800), QSize(1600, 1000)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        window.resize(size);
        harness.settle();
        // check settles again so the screen the previous step switched to is laid out. It also
        // expects at least one chart, so an empty page cannot pass.
        const auto check = [&](const char *screen) {
            harness.settle();
            const QList<ChartMarks> charts = visibleChartMarks(window, preferences);
            EXPECT_FALSE(charts.isEmpty()) << screen << " at " << at;
            EXPECT_EQ(textProblems(charts), QStringList()) << screen << " at " << at;
        };

        // The day-long record with an afternoon hour applied: the window row shortens the chart.
        harness.viewModel().select(*dayID);
        harness.settle();
        ClinicalAnalysisSession *day = harness.viewModel().analysisSession();
        ASSERT_NE(day, nullptr);
        // From 14 × 3600 = 50400 s to 15 × 3600 = 54000 s, the hour from 14:00 to 15:00.
        day->setAnalysisTimeWindow(14 * 3600.0, 15 * 3600.0);
        check("24-hour record");

        harness.viewModel().select(*shortID);
        harness.settle();
        ClinicalAnalysisSession *session = harness.viewModel().analysisSession();
        auto *monitoring = window.findChild<MonitoringView *>();
        ASSERT_TRUE(session && monitoring && monitoring->clinicalTabs());
        // Markers a few seconds apart: their flags would cover one another.
        if (session->markers().isEmpty())
            for (const auto &[t, label] : {std::pair{60.0, "Eyes closed"},
                                           {63.0, "Paced breathing 6/min"},
                                           {66.0, "Standing up"},
                                           {69.0, "Cough"}})
                session->addMarker(t, QString::fromUtf8(label));
        monitoring->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
        check("norms");
        monitoring->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
        check("spectrum");
        // Hovering at 0.27 shows the read-out; nullopt clears it before the next screen.
        session->handleSpectralHover(0.27);
        check("spectrum with its read-out");
        session->handleSpectralHover(std::nullopt);
        // The breathing section is turned on only for its own check and off again, so every size
        // starts from the same preferences.
        preferences.setShowRespirationAnalysis(true);
        check("spectrum with the breathing section");
        preferences.setShowRespirationAnalysis(false);
        // Each pass ends on the time-domain tab, the state the next size's pass starts from.
        monitoring->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
    }
}

} // namespace
} // namespace rythmora
