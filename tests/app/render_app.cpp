// Renders the shell's windows offscreen into PNG files, to look at them:
//   app_render <output folder>
#include "app/preferences_view.h"
#include "app/recent_file_row.h"
#include "preferences/preferences_store.h"
#include "tests/preferences/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/test_environment.h"
#include "ui/text_styles.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

void settle() {
    // Nested layouts and the tab animation settle over a few passes of the event loop.
    for (int i = 0; i < 40; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

void save(QWidget &widget, const QString &path) {
    settle();
    widget.grab().save(path);
    std::printf("%s (%dx%d)\n", qPrintable(path), widget.width(), widget.height());
}

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    registerApplicationFonts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_render <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    testsupport::MemoryPreferences preferences;
    // A deep folder, to see the path shortened in its middle.
    const QString deep =
        environment.home() +
        QStringLiteral("/Documents/Clinic/Patients/2024/Heart rate variability/Resting recordings");
    QDir().mkpath(deep);
    preferences.store.setRecordingFolderURL(QUrl::fromLocalFile(deep));
    testsupport::FakeFileChooser chooser;
    PreferencesView view(preferences.store, chooser);
    view.show();
    for (PreferencesTab tab : kAllPreferencesTabs) {
        view.setSelectedTab(tab);
        save(view, out + QStringLiteral("/preferences_") + rawValue(tab) + QStringLiteral(".png"));
    }
    return 0;
}
