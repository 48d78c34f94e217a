// Renders the clinical tabs of a real recording offscreen into PNG files, to look at them:
//   views_render <output folder> [recording file name]
// The recordings are read from RYTHMORA_RECORDINGS_DIR (CMake; ../shared/data/recordings by default).
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "session/hrv_core_bridge.h"
#include "tests/preferences/memory_preferences.h"
#include "tests/support/test_environment.h"
#include "tests/views/view_test_support.h"
#include "ui/text_styles.h"
#include "views/clinical_norms_tab_view.h"
#include "views/clinical_tabs_view.h"
#include "views/monitoring_view.h"
#include "views/spectrum_tab_view.h"
#include "views/workspace_filter_bar.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/workspace_storage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "tests/support/recordings.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

// Resizes and shows the widget, pumps the event loop five times, then grabs it into a pixmap and
// writes it to the path, where QPixmap::save picks the format from the extension. Each written
// path is printed to stdout, one per line, so a caller can collect the images.
void save(QWidget &widget, QSize size, const QString &path) {
    widget.resize(size);
    widget.show();
    // Nested layouts settle over a few passes of the event loop.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The strap's ECG beside the recording.
QList<EcgSample> readEcg(const QString &name) {
    // Converts each sample to whole nanoseconds and whole microvolts, rounding the voltage to the
    // nearest unit: 0.5 s and -0.25 mV become 500000000 ns and -250. An unreadable or empty file
    // gives an empty list, which main checks.
    QList<EcgSample> samples;
    for (const auto &sample : testsupport::readRecordingEcg(name.toStdString()))
        samples.append({static_cast<uint64_t>(sample.seconds * 1e9),
                        static_cast<int32_t>(std::lround(sample.millivolts * 1000))});
    return samples;
}

// The stored workspace a view model starts from: the recordings as opened records.
class FixedStorage final : public WorkspaceStorage {
  public:
    // Every load hands back a copy of the state given here, and save drops what it is given, so
    // nothing the view model does is written anywhere.
    explicit FixedStorage(PersistedWorkspaceState state) : state_(std::move(state)) {}
    PersistedWorkspaceState load() override { return state_; }
    void save(const PersistedWorkspaceState &) override {}

  private:
    PersistedWorkspaceState state_;
};

// The monitoring screen over a view model that displays each recording in turn, at the widths of
// the filter bar's rows, then in the compact layout; and the live view.
void renderMonitoring(const QString &out, const QStringList &recordings) {
    // Each record gets a fresh id and the current time. A recording that reads as empty is left
    // out, so a missing file shrinks the list instead of adding an empty record.
    PersistedWorkspaceState state;
    for (const QString &name : recordings) {
        PersistedOpenedRecord record;
        record.id = QUuid::createUuid();
        record.displayName = name;
        record.intervals = viewtest::readRecording(name);
        record.dateAdded = QDateTime::currentDateTimeUtc();
        if (!record.intervals.isEmpty()) state.records.append(record);
    }
    // The preferences and storage are declared before the view model that points at them, so they
    // are destroyed after it.
    testsupport::MemoryPreferences memoryPreferences;
    FixedStorage storage(state);
    HeartRateViewModel::Collaborators collaborators;
    collaborators.preferences = &memoryPreferences.store;
    collaborators.openedRecordsStore = &storage;
    collaborators.notifier = &memoryPreferences.notices;
    HeartRateViewModel viewModel(std::move(collaborators));

    // This first image is taken before this function selects any record.
    MonitoringView screen(viewModel, memoryPreferences.store);
    save(screen, QSize(1100, 760), out + QStringLiteral("/monitoring-live.png"));
    for (const PersistedOpenedRecord &record : state.records) {
        viewModel.select(record.id);
        // The time-domain tab is chosen again for each record because the previous record ended on
        // the spectrum tab.
        screen.clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
        // completeBaseName drops only the last extension, so "nsrdb_pyhrv_1h.txt" gives
        // "nsrdb_pyhrv_1h".
        const QString stem = QFileInfo(record.displayName).completeBaseName();
        for (int width : {1280, 940, 640, 480}) {
            // The resize comes first because the tier in the file name is read from the filter bar
            // while the arguments are built, before save runs.
            screen.resize(width, 800);
            save(screen, QSize(width, 800),
                 out + QStringLiteral("/monitoring-%1-%2-%3.png")
                           .arg(stem)
                           .arg(width)
                           .arg(filterBarTierName(screen.filterBar()->layoutTier())));
        }
        screen.clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
        save(screen, QSize(1100, 820), out + QStringLiteral("/monitoring-%1-spectrum.png").arg(stem));
    }
    // The record selected last in the loop stays selected for the compact image. With no records,
    // both compact images show no selection.
    screen.setHorizontalSizeClass(SizeClass::compact);
    save(screen, QSize(520, 900), out + QStringLiteral("/monitoring-compact.png"));
    viewModel.select(std::nullopt);
    save(screen, QSize(520, 900), out + QStringLiteral("/monitoring-compact-live.png"));
}

} // namespace

int main(int argc, char **argv) {
    // The last argument 0 keeps a QT_QPA_PLATFORM that is already set. It has to be set before
    // QApplication is built, because the platform is chosen at construction.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rythmora::testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    // Fonts are registered before any view is built, so every image uses them.
    registerApplicationFonts();
    // Exit codes: 2 for a missing output folder, 1 for a recording with no intervals, 0 otherwise,
    // including when the strap files are missing.
    if (argc < 2) {
        std::fprintf(stderr, "usage: views_render <output folder> [recording]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders, and its result is not checked.
    QDir().mkpath(out);
    const QString recording =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("nsrdb_pyhrv_5min.txt");
    QList<double> rr = viewtest::readRecording(recording);
    if (rr.isEmpty()) {
        std::fprintf(stderr, "no intervals in %s\n", qPrintable(recording));
        return 1;
    }
    // This one session feeds the norms, spectrum, filter bar and tabs images below, so state left
    // on it carries from one view to the next.
    viewtest::SessionFixture fixture(rr);
    renderMonitoring(out, {QStringLiteral("polar_h10_detectPVC_10min.txt"),
                           QStringLiteral("nsrdb_pyhrv_1h.txt"), QStringLiteral("nsr2db_nsr001_24h.txt")});

    // The compact image is half the width plus 60: 610 for wide and 410 for narrow.
    for (const auto &[name, size] :
         {std::pair{"wide", QSize(1100, 560)}, std::pair{"narrow", QSize(700, 520)}}) {
        // A new view on each pass starts in the regular size class, since the previous pass
        // switched its view to compact.
        ClinicalNormsTabView norms(*fixture.session);
        save(norms, size, out + QStringLiteral("/norms-regular-%1.png").arg(QLatin1String(name)));
        norms.setHorizontalSizeClass(SizeClass::compact);
        save(norms, QSize(size.width() / 2 + 60, size.height()),
             out + QStringLiteral("/norms-compact-%1.png").arg(QLatin1String(name)));
    }

    // These preferences are shared by every later view, including the strap views, so
    // setShowRespirationAnalysis below also applies to them.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    {
        SpectrumTabView spectrum(*fixture.session, preferences);
        save(spectrum, QSize(1000, 480), out + QStringLiteral("/spectrum-regular.png"));
        // The hover is cleared before the drag starts, and the drag is saved between its update
        // and its end. Clearing the hover after the end keeps a read-out from showing in the views
        // that reuse the session.
        fixture.session->handleSpectralHover(0.105);
        save(spectrum, QSize(1000, 480), out + QStringLiteral("/spectrum-hover.png"));
        fixture.session->handleSpectralHover(0.03);
        save(spectrum, QSize(1000, 480), out + QStringLiteral("/spectrum-hover-left.png"));
        fixture.session->handleSpectralHover(std::nullopt);
        fixture.session->handleSpectralDragStart(0.15);
        fixture.session->handleSpectralDragUpdate(0.19);
        save(spectrum, QSize(1000, 480), out + QStringLiteral("/spectrum-drag.png"));
        fixture.session->handleSpectralDragEnd(0.19);
        fixture.session->handleSpectralHover(std::nullopt);
    }

    // The filter bar at the widths of its four rows, with and without a record; the tabs around it.
    {
        WorkspaceFilterBar bar(preferences);
        bar.show(); // a hidden bar gets its resize, and picks its row, only when shown
        for (bool withRecord : {false, true}) {
            // A null session gives the bar with no record.
            bar.setAnalysisSession(withRecord ? fixture.session.get() : nullptr);
            for (int width : {1100, 820, 640, 480, 400}) {
                bar.resize(width, WorkspaceFilterBar::barHeight);
                save(bar, QSize(width, WorkspaceFilterBar::barHeight),
                     out + QStringLiteral("/filterbar-%1-%2-%3.png")
                               .arg(withRecord ? "record" : "live")
                               .arg(width)
                               .arg(filterBarTierName(bar.layoutTier())));
            }
        }
        // Taken before any session is attached.
        ClinicalTabsView tabs(preferences);
        save(tabs, QSize(1000, 520), out + QStringLiteral("/tabs-awaiting.png"));
        tabs.setAnalysisSession(fixture.session.get());
        tabs.selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
        save(tabs, QSize(1100, 560), out + QStringLiteral("/tabs-spectrum.png"));
        tabs.setHorizontalSizeClass(SizeClass::compact);
        tabs.selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
        save(tabs, QSize(560, 900), out + QStringLiteral("/tabs-compact.png"));
    }

    // A strap recording with the breathing taken from its ECG.
    const QList<double> strapRR = viewtest::readRecording(QStringLiteral("polar_h10_detectPVC_10min.txt"));
    const QList<EcgSample> ecg = readEcg(QStringLiteral("polar_h10_detectPVC_ecg_130hz.csv"));
    // Without the strap data, the program stops here with success, after all the earlier images
    // are written.
    if (strapRR.isEmpty() || ecg.isEmpty()) return 0;
    viewtest::SessionFixture strap(strapRR, {.filterLevel = ArtifactCorrectionLevel::medium});
    // The intervals are in milliseconds, so 800 and 1000 ms add up to 1.8 s.
    double duration = 0;
    for (double v : strapRR)
        duration += v / 1000;
    // A failure is printed but not fatal, and the images below are still made. If the metrics call
    // throws, the coherence call is skipped.
    try {
        strap.session->setRespirationMetrics(HRVCoreBridge::respirationMetrics({}, ecg, duration));
        strap.session->setRespirationCoherence(
            HRVCoreBridge::respirationCoherence({}, ecg, strapRR, 0, 4, duration));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "breathing: %s\n", error.what());
    }
    preferences.setShowRespirationAnalysis(true);
    // m refers to the optional held in the report. Without it, the hover image is taken with no
    // hover set.
    const auto &m = strap.session->report().respiration();
    if (m) std::printf("breathing %.3f Hz %.1f cpm\n", m->respirationRateHz, m->respirationRateCpm);
    {
        SpectrumTabView spectrum(*strap.session, preferences);
        save(spectrum, QSize(1100, 640), out + QStringLiteral("/spectrum-breathing-regular.png"));
        if (m) strap.session->handleSpectralHover(m->respirationRateHz);
        save(spectrum, QSize(1100, 640), out + QStringLiteral("/spectrum-breathing-hover.png"));
        strap.session->handleSpectralHover(std::nullopt);
        spectrum.setHorizontalSizeClass(SizeClass::compact);
        save(spectrum, QSize(520, 1000), out + QStringLiteral("/spectrum-breathing-compact.png"));
    }
    {
        // One widget gives both images: the norms are taken before and after the preset changes
        // the bands.
        ClinicalNormsTabView norms(*strap.session);
        save(norms, QSize(1000, 560), out + QStringLiteral("/norms-strap.png"));
        // Moved bands: the HF power norm no longer applies.
        strap.session->applyPreset(FrequencyBandPreset::resonanceBreathing);
        save(norms, QSize(1000, 560), out + QStringLiteral("/norms-uncalibrated.png"));
    }
    return 0;
}
