// Renders the clinical tabs of a real recording offscreen into PNG files, to look at them:
//   views_render <output folder> [recording file name]
// The recordings live beside the checkout (../shared/data/recordings).
#include "tests/support/test_environment.h"
#include "tests/views/view_test_support.h"
#include "ui/text_styles.h"
#include "views/clinical_norms_tab_view.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

void save(QWidget &widget, QSize size, const QString &path) {
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rythmora::testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    registerApplicationFonts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: views_render <output folder> [recording]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString recording =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("nsrdb_pyhrv_5min.txt");
    QList<double> rr = viewtest::readRecording(recording);
    if (rr.isEmpty()) {
        std::fprintf(stderr, "no intervals in %s\n", qPrintable(recording));
        return 1;
    }
    viewtest::SessionFixture fixture(rr);

    for (const auto &[name, size] :
         {std::pair{"wide", QSize(1100, 560)}, std::pair{"narrow", QSize(700, 520)}}) {
        ClinicalNormsTabView norms(*fixture.session);
        save(norms, size, out + QStringLiteral("/norms-regular-%1.png").arg(QLatin1String(name)));
        norms.setHorizontalSizeClass(SizeClass::compact);
        save(norms, QSize(size.width() / 2 + 60, size.height()),
             out + QStringLiteral("/norms-compact-%1.png").arg(QLatin1String(name)));
    }
    return 0;
}
