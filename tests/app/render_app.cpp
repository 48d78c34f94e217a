// Renders the shell's windows offscreen into PNG files, to look at them:
//   app_render <output folder>
#include "app/hosted_views.h"
#include "app/preferences_view.h"
#include "app/recent_file_row.h"
#include "app/recent_files_sidebar.h"
#include "app/root_view.h"
#include "preferences/preferences_store.h"
#include "tests/preferences/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/test_environment.h"
#include "tests/workspace/view_model_fixture.h"
#include "ui/text_styles.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/opened_records_store.h"
#include "workspace/workspace_storage.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

// Forty passes with a 10 ms pause each: at least 400 ms of event processing before a shot.
void settle() {
    // Nested layouts and the tab animation settle over a few passes of the event loop.
    for (int i = 0; i < 40; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Settles first so that the grab shows the finished layout. The `.png` suffix picks the file
// format, and the path and widget size are printed for each image.
void save(QWidget &widget, const QString &path) {
    settle();
    widget.grab().save(path);
    std::printf("%s (%dx%d)\n", qPrintable(path), widget.width(), widget.height());
}

} // namespace

int main(int argc, char **argv) {
    // The last argument, 0, keeps a `QT_QPA_PLATFORM` that is already set. The variable must be
    // set before `QApplication` is built, or it has no effect.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    registerApplicationFonts();
    // The usage check comes after the application and fonts are set up. A missing folder argument
    // ends the run with exit code 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_render <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // `mkpath` creates every missing level of the output folder and does nothing if it already
    // exists.
    QDir().mkpath(out);

    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    testsupport::MemoryPreferences preferences;
    // A deep folder, to see the path shortened in its middle.
    const QString deep =
        environment.home() +
        QStringLiteral("/Documents/Clinic/Patients/2024/Heart rate variability/Resting recordings");
    QDir().mkpath(deep);
    // The deep folder becomes the recording folder, so the preferences view has a long path to
    // show.
    preferences.store.setRecordingFolderURL(QUrl::fromLocalFile(deep));
    testsupport::FakeFileChooser chooser;
    PreferencesView view(preferences.store, chooser);
    view.show();
    // One image per preferences tab, each named after the tab's raw value.
    for (PreferencesTab tab : kAllPreferencesTabs) {
        view.setSelectedTab(tab);
        save(view, out + QStringLiteral("/preferences_") + rawValue(tab) + QStringLiteral(".png"));
    }
    view.hide();

    // The sidebar with recorded and imported files, two of them selected, the pointer over one.
    testsupport::CollectingNotifier notifier;
    const QUrl workspaceFile =
        QUrl::fromLocalFile(environment.home() + QStringLiteral("/opened_records.json"));
    const QStringList names{
        QStringLiteral("RR_2024-05-02_08-15-40.txt"), QStringLiteral("Rest before training.txt"),
        QStringLiteral("Patient 0042 - supine rest, morning, after caffeine-free night.txt"),
        QStringLiteral("RR_2024-05-03_07-58-02.txt"), QStringLiteral("Slow breathing 6 per min.txt")};
    PersistedWorkspaceState state;
    // Names that begin with "RR_" are stored as recorded, the others as imported, and each record
    // is dated one day after the one before.
    for (int i = 0; i < names.size(); ++i) {
        PersistedOpenedRecord record = testsupport::storedRecord(
            names[i],
            names[i].startsWith(QStringLiteral("RR_")) ? RecordOrigin::recorded : RecordOrigin::imported,
            testsupport::utc(2024, 5, 1 + i, 8, 30, 0));
        state.records << record;
    }
    state.sortOption = RecordSortOption::name;
    state.sortAscending = true;
    // The state is written to the workspace file, and a second store then reads that same file.
    // The sidebar therefore loads the records from disk.
    OpenedRecordsStore(workspaceFile, notifier).save(state);
    OpenedRecordsStore recordsStore(workspaceFile, notifier);
    OpenedRecordsStorage storage(recordsStore);
    HeartRateViewModel::Collaborators collaborators;
    collaborators.preferences = &preferences.store;
    collaborators.openedRecordsStore = &storage;
    collaborators.notifier = &notifier;
    HeartRateViewModel viewModel(std::move(collaborators));
    // Records 1 and 4 are selected, giving the shot two selected rows.
    viewModel.setSidebarSelection({state.records[1].id, state.records[4].id});
    testsupport::FakeAlertPresenter alerts;
    testsupport::FakeFileRevealer revealer;
    RecentFilesSidebar sidebar(viewModel, alerts, revealer);
    sidebar.resize(260, 360);
    sidebar.show();
    settle();
    // `rowFor` can return null, in which case no hover is simulated. Two moves let the row see the
    // pointer enter and then move within it. The wait for `isHovering` gives up after 2000 ms, and
    // the shot is taken either way.
    if (RecentFileRow *row = sidebar.rowFor(state.records[2].id)) {
        (void)QTest::qWaitForWindowExposed(&sidebar);
        QTest::mouseMove(row, QPoint(20, row->height() / 2));
        QTest::mouseMove(row, QPoint(60, row->height() / 2));
        (void)QTest::qWaitFor([row] { return row->isHovering(); }, 2000);
    }
    save(sidebar, out + QStringLiteral("/sidebar.png"));
    sidebar.hide();

    // The main window over the same workspace, one record displayed.
    auto sharedAlerts = std::make_shared<testsupport::FakeAlertPresenter>();
    HostedViewServices services;
    services.preferences = &preferences.store;
    services.alerts = sharedAlerts;
    services.revealer = &revealer;
    services.fileChooser = &chooser;
    // `RootView` builds its view model through this factory, over the same preferences, storage
    // and notifier as the sidebar. The lambda captures those locals by reference, and they are
    // declared before the window and so outlive it.
    RootView window(
        [&](RootView &) {
            HeartRateViewModel::Collaborators windowCollaborators;
            windowCollaborators.preferences = &preferences.store;
            windowCollaborators.openedRecordsStore = &storage;
            windowCollaborators.notifier = &notifier;
            return std::make_unique<HeartRateViewModel>(std::move(windowCollaborators));
        },
        preferences.store, makeHostedViews(services), sharedAlerts);
    window.resize(1100, 700);
    window.show();
    settle();
    save(window, out + QStringLiteral("/main_window_empty_selection.png"));
    // The same window is shot again with record 4 displayed; `save` settles first so the detail
    // can update.
    window.viewModel().select(state.records[4].id);
    save(window, out + QStringLiteral("/main_window_record.png"));

    return 0;
}
