// A day-long record in the application as main() assembles it (tests/app/application_harness.h):
// the main window at 1400 × 900 offscreen, the record opened through the view model, and its
// chronogram and spectrum painted by the window's own widgets, with the frequency-domain tab shown.
// Each figure runs until every widget the change touches has painted (the counters say how often
// the chronogram and the spectrum painted per step):
//   opening the record (read, parse, analyse, first paint)               goal 150 ms
//   a correction-level change (re-analysis, repaint)                     goal 60 ms
//   a window drag released, a cutoff drag step (re-analysis, repaint)    goal 16 ms
//   a pointer move over the spectrum or the chronogram (read-out, repaint) goal 4 ms
// Argument `record`: 0 the 24-hour recording at the default level (none), 1 the long-term one with
// many ectopic beats at the very strong level. The resident size of the application with the
// 24-hour record open is measured in a process of its own (this program started with
// --open-and-report-memory), so nothing an earlier benchmark allocated counts.
#include "app/root_view.h"
#include "charts/full_session_rr_chart.h"
#include "tests/app/application_harness.h"
#include "tests/app/window_gestures.h"
#include "tests/support/recordings.h"
#include "ui/text_styles.h"
#include "views/clinical_tabs_view.h"
#include "views/spectrum_tab_view.h"
#include "views/workspace_filter_bar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace rythmora;
using testsupport::ApplicationHarness;

namespace {

const char *const kRecordFiles[] = {"nsr2db_nsr001_24h.txt", "ltdb_14046_allbeats.txt"};
const ArtifactCorrectionLevel kRecordLevels[] = {ArtifactCorrectionLevel::none,
                                                 ArtifactCorrectionLevel::veryStrong};
const char kShortRecordFile[] = "nsrdb_pyhrv_5min.txt";

QString recordingPath(const char *file) { return testsupport::recordingFile(QString::fromLatin1(file)); }

// Paint events of the chronogram and of the spectrum chart (and of the widgets inside them).
class PaintCounter final : public QObject {
  public:
    int chronogram = 0;
    int spectrum = 0;
    void reset() { chronogram = spectrum = 0; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        for (QObject *o = watched; o; o = o->parent()) {
            if (qobject_cast<FullSessionRRChart *>(o)) {
                ++chronogram;
                break;
            }
            if (qobject_cast<PowerSpectrumChartView *>(o)) {
                ++spectrum;
                break;
            }
        }
        return false;
    }
};

// The application, noting when a window has laid its painted widgets on screen (the end of the
// update request that painted them): what a person sees appears then, before work that the same
// turn of the event loop goes on with (the workspace file written after a change).
class FrameClockApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastFrame{};

    bool notify(QObject *receiver, QEvent *event) override {
        const bool frame = event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
                           static_cast<QWidget *>(receiver)->isWindow();
        const bool handled = QApplication::notify(receiver, event);
        if (frame) lastFrame = Clock::now();
        return handled;
    }
};

FrameClockApplication &frameClock() {
    return *static_cast<FrameClockApplication *>(QCoreApplication::instance());
}

PaintCounter &paints() {
    static PaintCounter *counter = [] {
        auto *made = new PaintCounter;
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *counter;
}

// Turns of the event loop until the predicate holds (at most a generous number of them).
template <class Done> bool turnUntil(Done done) {
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::processEvents();
        if (done()) return true;
    }
    return false;
}

bool bothPainted() { return paints().chronogram > 0 && paints().spectrum > 0; }

// The application in a home of its own (a fresh workspace, preferences and recent files), its
// window at 1400 × 900 and shown, and the records opened through the view model's import.
class WindowOnScreen {
  public:
    explicit WindowOnScreen(ArtifactCorrectionLevel level) {
        for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, (home_.path() + QLatin1Char('/') + QLatin1String(variable)).toLocal8Bit());
        harness_ = std::make_unique<ApplicationHarness>();
        harness_->services->preferences->setDefaultFilterLevel(level);
        window().resize(1400, 900);
        window().show();
        turnUntil([this] { return window().windowHandle() && window().windowHandle()->isExposed(); });
        QCoreApplication::processEvents();
    }

    RootView &window() const { return harness_->window(); }
    HeartRateViewModel &viewModel() const { return harness_->viewModel(); }
    ClinicalAnalysisSession *session() const { return viewModel().analysisSession(); }

    void open(const QString &path) { viewModel().importFiles({QUrl::fromLocalFile(path)}); }
    // Turns of the event loop until the record's session is on display with its chronogram.
    bool displayed() {
        return turnUntil([this] { return session() && chronogram(); });
    }

    // The frequency-domain tab, as a person looking at the spectrum left it.
    void showSpectrum() {
        displayed();
        if (auto *tabs = testsupport::visibleChild<ClinicalTabsView>(window()))
            tabs->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
        paints().reset();
        turnUntil(bothPainted);
    }

    FullSessionRRChart *chronogram() const { return testsupport::visibleChild<FullSessionRRChart>(window()); }
    PowerSpectrumChartView *spectrum() const {
        return testsupport::visibleChild<PowerSpectrumChartView>(window());
    }
    WorkspaceFilterBar *filterBar() const { return testsupport::visibleChild<WorkspaceFilterBar>(window()); }

  private:
    QTemporaryDir home_;
    std::unique_ptr<ApplicationHarness> harness_;
};

// A copy of the recording with its last interval moved by `shift` ms, so that the engine has kept
// nothing of it from an earlier opening.
QString freshCopy(const QTemporaryDir &dir, const char *file, int shift) {
    QFile in(recordingPath(file));
    if (!in.open(QIODevice::ReadOnly)) return {};
    QByteArray text = in.readAll().trimmed();
    const qsizetype lineStart = text.lastIndexOf('\n') + 1;
    bool ok = false;
    const double last = text.mid(lineStart).trimmed().toDouble(&ok);
    if (!ok) return {};
    text.truncate(lineStart);
    text += QByteArray::number(last + shift, 'f', 0) + '\n';
    const QString path = dir.path() + QLatin1Char('/') + QString::fromLatin1(file);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return {};
    return path;
}

bool recordingsPresent(benchmark::State &state) {
    for (const char *file : kRecordFiles)
        if (!QFile::exists(recordingPath(file))) {
            state.SkipWithError("the recordings are not beside the checkout");
            return false;
        }
    return true;
}

void reportPaints(benchmark::State &state, int chronogram, int spectrum) {
    const double steps = static_cast<double>(state.iterations());
    state.counters["chronogramPaintsPerStep"] = chronogram / steps;
    state.counters["spectrumPaintsPerStep"] = spectrum / steps;
}

// A window with a small record on display and the spectrum tab shown, then the day-long record
// opened: read, parsed, analysed and painted. A new application every time, untimed.
void BM_OpenDayLongRecord(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    const int record = static_cast<int>(state.range(0));
    QTemporaryDir files;
    int shift = 0;
    bool painted = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy(files, kRecordFiles[record], ++shift);
        auto screen = std::make_unique<WindowOnScreen>(kRecordLevels[record]);
        screen->open(recordingPath(kShortRecordFile));
        screen->showSpectrum();
        paints().reset();
        state.ResumeTiming();
        screen->open(path);
        painted = turnUntil(bothPainted) && painted;
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    if (!painted) state.SkipWithError("the chronogram or the spectrum was not painted");
    state.SetLabel(kRecordFiles[record]);
}
BENCHMARK(BM_OpenDayLongRecord)
    ->ArgName("record")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// The day-long record on display with the spectrum tab shown, at the record's level.
std::unique_ptr<WindowOnScreen> dayOnDisplay(int record) {
    auto screen = std::make_unique<WindowOnScreen>(kRecordLevels[record]);
    screen->open(recordingPath(kRecordFiles[record]));
    screen->showSpectrum();
    return screen;
}

// A pick in the filter bar's level picker. Before each timed pick the other four selectable
// levels are picked in turn (untimed), more than the engine keeps analyses of, so the timed pick
// analyses anew as a first choice of that level does. The time runs until the window has laid the
// repainted charts on screen; `wholeTurnMs` adds what the same turn goes on with (the workspace
// file written after the change).
void BM_DayLongLevelChange(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    const int record = static_cast<int>(state.range(0));
    const auto target = static_cast<ArtifactCorrectionLevel>(state.range(1));
    const auto screen = dayOnDisplay(record);
    WorkspaceFilterBar *bar = screen->filterBar();
    if (!bar) return state.SkipWithError("no filter bar");
    int chronogram = 0, spectrum = 0;
    double turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (ArtifactCorrectionLevel other : kSelectableArtifactCorrectionLevels)
            if (other != target) {
                bar->setFilterLevelSelection(other);
                turnUntil(bothPainted);
            }
        paints().reset();
        state.ResumeTiming();
        const auto start = FrameClockApplication::Clock::now();
        bar->setFilterLevelSelection(target);
        turnUntil(bothPainted);
        const auto end = FrameClockApplication::Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(frameClock().lastFrame - start).count());
        turn += std::chrono::duration<double, std::milli>(end - start).count();
        chronogram += paints().chronogram;
        spectrum += paints().spectrum;
    }
    state.counters["wholeTurnMs"] = benchmark::Counter(turn, benchmark::Counter::kAvgIterations);
    reportPaints(state, chronogram, spectrum);
    state.SetLabel(kRecordFiles[record]);
}
BENCHMARK(BM_DayLongLevelChange)
    ->ArgNames({"record", "level"})
    ->ArgsProduct({{0, 1},
                   {static_cast<int>(ArtifactCorrectionLevel::none),
                    static_cast<int>(ArtifactCorrectionLevel::low),
                    static_cast<int>(ArtifactCorrectionLevel::medium),
                    static_cast<int>(ArtifactCorrectionLevel::strong),
                    static_cast<int>(ArtifactCorrectionLevel::veryStrong)}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A cutoff drag on the spectrum: the LF/HF cutoff grabbed, then one pointer move per step between
// two positions, each re-analysed with the provisional cutoff and painted.
void BM_DayLongCutoffDragStep(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    const int record = static_cast<int>(state.range(0));
    const auto screen = dayOnDisplay(record);
    PowerSpectrumChartView *chart = screen->spectrum();
    if (!chart || !chart->plotRect()) return state.SkipWithError("no spectrum chart");
    const QRectF plot = *chart->plotRect();
    // The chart's frequency axis is linear from its left edge; find the pixel of 0.15 Hz.
    auto pixelOf = [&](double hz) {
        double lo = plot.left(), hi = plot.right();
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (chart->pointerController().chartFrequency(mid).value_or(0) < hz ? lo : hi) = mid;
        }
        return lo;
    };
    const double y = plot.center().y();
    auto send = [&](QEvent::Type type, double x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), chart->mapToGlobal(QPointF(x, y)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &event);
    };
    send(QEvent::MouseButtonPress, pixelOf(0.15), Qt::LeftButton, Qt::LeftButton);
    turnUntil(bothPainted);
    const double positions[2] = {pixelOf(0.17), pixelOf(0.21)};
    int step = 0, chronogram = 0, spectrum = 0;
    for (auto _ : state) {
        paints().reset();
        send(QEvent::MouseMove, positions[step], Qt::NoButton, Qt::LeftButton);
        step ^= 1;
        turnUntil([] { return paints().spectrum > 0; });
        chronogram += paints().chronogram;
        spectrum += paints().spectrum;
    }
    send(QEvent::MouseButtonRelease, positions[step], Qt::LeftButton, Qt::NoButton);
    reportPaints(state, chronogram, spectrum);
    state.SetLabel(kRecordFiles[record]);
}
BENCHMARK(BM_DayLongCutoffDragStep)->ArgName("record")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An analysis window of a third of the day, its end edge dragged and released: the new window
// re-analysed and painted. Alternates between two ends so every release changes the window.
void BM_DayLongWindowDragStep(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    const int record = static_cast<int>(state.range(0));
    const auto screen = dayOnDisplay(record);
    FullSessionRRChart *chart = screen->chronogram();
    ClinicalAnalysisSession *session = screen->session();
    if (!chart || !session) return state.SkipWithError("no chronogram");
    const double end = session->beatTimesSeconds().last();
    session->setAnalysisRange(session->beatRange(end * 0.3, end * 0.6));
    turnUntil(bothPainted);
    const double ends[2] = {end * 0.6, end * 0.62};
    int step = 0, chronogram = 0, spectrum = 0;
    for (auto _ : state) {
        const QPointF from = testsupport::chronogramPoint(*chart, ends[step]);
        step ^= 1;
        const QPointF to = testsupport::chronogramPoint(*chart, ends[step]);
        paints().reset();
        testsupport::sendToOverlay(*chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        testsupport::sendToOverlay(*chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        testsupport::sendToOverlay(*chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        turnUntil(bothPainted);
        chronogram += paints().chronogram;
        spectrum += paints().spectrum;
    }
    reportPaints(state, chronogram, spectrum);
    state.counters["windowBeats"] = static_cast<double>(session->report().beats().size());
    state.SetLabel(kRecordFiles[record]);
}
BENCHMARK(BM_DayLongWindowDragStep)->ArgName("record")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pointer moved (no button held) across the spectrum or the chronogram, 40 positions in turn,
// until the chart under it has painted its new read-out. Argument `chart`: 0 the spectrum,
// 1 the chronogram.
void BM_DayLongHover(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    const int record = static_cast<int>(state.range(0));
    const bool overChronogram = state.range(1) != 0;
    const auto screen = dayOnDisplay(record);
    FullSessionRRChart *chronogramChart = screen->chronogram();
    PowerSpectrumChartView *spectrumChart = screen->spectrum();
    if (!chronogramChart || !spectrumChart || !spectrumChart->plotRect())
        return state.SkipWithError("no charts");
    const QRectF plot =
        overChronogram ? chronogramChart->chartLayout().plot->plotRect() : *spectrumChart->plotRect();
    int position = 0, chronogram = 0, spectrum = 0;
    for (auto _ : state) {
        const QPointF at(plot.left() + plot.width() * (position + 0.5) / 40, plot.center().y());
        position = (position + 1) % 40;
        paints().reset();
        if (overChronogram) {
            testsupport::sendToOverlay(*chronogramChart, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            turnUntil([] { return paints().chronogram > 0; });
        } else {
            QMouseEvent event(QEvent::MouseMove, at, spectrumChart->mapToGlobal(at), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(spectrumChart, &event);
            turnUntil([] { return paints().spectrum > 0; });
        }
        chronogram += paints().chronogram;
        spectrum += paints().spectrum;
    }
    reportPaints(state, chronogram, spectrum);
    state.SetLabel(kRecordFiles[record]);
}
BENCHMARK(BM_DayLongHover)
    ->ArgNames({"record", "chart"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Resident kilobytes of this process now and at their peak.
std::pair<long, long> residentKilobytes() {
    long now = 0, peak = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) now = line.mid(6).trimmed().split(' ').first().toLong();
            if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {now, peak};
}

// The 24-hour record opened in a new application and painted, in a process of its own.
void BM_DayLongResidentMemory(benchmark::State &state) {
    if (!recordingsPresent(state)) return;
    double now = 0, peak = 0;
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-and-report-memory")});
        if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
            return state.SkipWithError("the probe failed");
        const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2) return state.SkipWithError("the probe said nothing");
        now = std::max(now, fields[0].toDouble() / 1024);
        peak = std::max(peak, fields[1].toDouble() / 1024);
    }
    state.counters["residentMiB"] = now;
    state.counters["peakResidentMiB"] = peak;
    state.SetLabel(kRecordFiles[0]);
}
BENCHMARK(BM_DayLongResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

int openAndReportMemory() {
    const auto screen = dayOnDisplay(0);
    if (!screen->session() || !screen->chronogram() || !screen->spectrum()) {
        std::fprintf(stderr, "session %d chronogram %d spectrum %d\n", screen->session() != nullptr,
                     screen->chronogram() != nullptr, screen->spectrum() != nullptr);
        return 1;
    }
    const auto [now, peak] = residentKilobytes();
    std::printf("%ld %ld\n", now, peak);
    return 0;
}

} // namespace

// The widgets need an application; the allocator keeps the C library's defaults, as main() does.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No desktop notification service: the application's notices stay inert.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool probe = argc > 1 && std::strcmp(argv[1], "--open-and-report-memory") == 0;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    FrameClockApplication app(argc, argv);
    registerApplicationFonts();
    if (probe) return openAndReportMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
