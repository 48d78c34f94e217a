// Writes sample pages for a person to look at when RYTHMORA_REPORT_LOOK names a folder.
#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "report/report_export_sheet.h"
#include "report/report_page.h"
#include "report/report_pdf_composer.h"
#include "session/clinical_analysis_session.h"
#include "tests/platform/collected_notices.h"
#include "tests/report/report_samples.h"
#include "tests/support/platform_fakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/support/recordings.h"
#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Writes one PDF and one edit-mode PNG for each sample into the folder. It does not compare them
// with anything, so the test only fails if composing or writing fails.
TEST(ReportLook, WriteSamples) {
    const QByteArray folder = qgetenv("RYTHMORA_REPORT_LOOK");
    // Without the variable the whole test is skipped, so normal runs write no files.
    if (folder.isEmpty()) GTEST_SKIP() << "set RYTHMORA_REPORT_LOOK to a folder to get sample pages";
    const QDir dir(QString::fromLocal8Bit(folder));
    // QLocale::setDefault is process-wide. A fixed locale keeps number formatting stable in the
    // samples, and the end of the test resets it to the C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    testsupport::SampleReport full;
    full.artifactCount = 3;
    full.artifactPercentage = 2.5;
    testsupport::SampleReport single;
    // mid(1, 1) keeps only the second evaluation, so the crowded page has a single gauge card.
    single.evaluations = single.evaluations.mid(1, 1);
    // Each of the 400 'w' characters becomes "observation ", which gives a comment of 400 words
    // that must be wrapped and cut short.
    const QString longComment =
        QString(400, QLatin1Char('w')).replace(QLatin1String("w"), QLatin1String("observation "));
    const struct {
        const char *name;
        ClinicalAnalysisReport report;
        ReportExportMetadata metadata;
    } pages[] = {
        {"full",
         full.make(),
         {QStringLiteral("  Émilie Dupont "), QDateTime(QDate(2026, 12, 15), QTime(9, 30)),
          QStringLiteral("Resting recording in the morning.\nPatient slept poorly.")}},
        {"crowded",
         single.make(),
         {QString(40, QLatin1Char('n')).replace(QLatin1String("n"), QLatin1String("Jean-Baptiste ")),
          QDateTime(QDate(2026, 1, 2), QTime(9, 30)), longComment}},
    };
    for (const auto &page : pages) {
        // The PDF path uses print mode, with the first and third confounding factors set and the
        // recorded origin.
        const auto pdf = ReportPDFComposer::pdfData(page.report, page.metadata,
                                                    ConfoundingFactors{true, false, true, false, false}, {},
                                                    RecordOrigin::recorded);
        // The composer returns an empty optional on failure, and the ASSERT stops the loop there.
        ASSERT_TRUE(pdf.has_value());
        QFile file(dir.filePath(QString::fromLatin1(page.name) + QStringLiteral(".pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*pdf);

        // The same page in edit mode on a raster image at twice the size.
        QImage image(1190, 1684, QImage::Format_ARGB32_Premultiplied);
        // The grey background shows which areas the page painter leaves unpainted.
        image.fill(Qt::gray);
        QPainter painter(&image);
        // With a scale of 2, each page point maps to two pixels: the 595.2 × 841.8 pt page fills
        // roughly the 1190 × 1684 image.
        painter.scale(2, 2);
        // Edit mode lays the page out with empty editor areas in place of the name, date and
        // comment text, and the imported origin is used here.
        paintReportPage(
            painter,
            layoutReportPage(ReportPDFPageView{
                page.report, ReportPDFPageMode::edit, page.metadata, {}, {}, RecordOrigin::imported}));
        // The painter must end before the image is saved, or the saved image may be missing the
        // last painting.
        painter.end();
        image.save(dir.filePath(QString::fromLatin1(page.name) + QStringLiteral("-edit.png")));
    }
    QLocale::setDefault(QLocale::c());
}

// A real recording analysed by a session, with markers, as the PDF and as the sheet on screen.
TEST(ReportLook, WriteRealRecording) {
    const QByteArray folder = qgetenv("RYTHMORA_REPORT_LOOK");
    // Same opt-in as above: nothing is written unless the variable names a folder.
    if (folder.isEmpty()) GTEST_SKIP() << "set RYTHMORA_REPORT_LOOK to a folder to get sample pages";
    const QDir dir(QString::fromLocal8Bit(folder));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"polar_h10_detectPVC_10min", "nsrdb_pyhrv_5min", "ltdb_14046_allbeats"}) {
        const QList<double> rr = testsupport::readRecording(QLatin1String(name) + QStringLiteral(".txt"));
        // The first missing recording skips the whole test, including any recordings not yet
        // written.
        if (rr.isEmpty()) GTEST_SKIP() << "no recordings beside the checkout";
        // Settings live in memory, so the session reads and writes no user preferences on disk.
        auto settings = std::make_shared<MemoryKeyValueStore>();
        testsupport::CollectedNotices notices;
        PreferencesStore preferences(settings, {},
                                     PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                                                         std::make_shared<SystemFolderAccess>(), notices});
        SessionInitialSettings initial;
        // The medium artifact correction level is set before the session is built, since the
        // session reads its initial settings at construction.
        initial.filterLevel = ArtifactCorrectionLevel::medium;
        ClinicalAnalysisSession session(rr, preferences, initial);
        // Markers are placed at 20 %, 55 % and 98 % of the total duration. The middle one has an
        // empty label, to show how an unlabelled marker looks.
        const double end = session.report().totalDurationSeconds();
        session.addMarker(end * 0.2, QStringLiteral("Supine rest"));
        session.addMarker(end * 0.55, QString());
        session.addMarker(end * 0.98, QStringLiteral("Standing up after rest"));
        // A fresh UUID per recording keeps each export context distinct.
        const ReportExportContext context{QUuid::createUuid(), session.report(), session.confoundingFactors(),
                                          session.reportMarkers(), RecordOrigin::imported};
        const ReportExportMetadata metadata{QStringLiteral("Jean Dupont"),
                                            QDateTime(QDate(2026, 12, 15), QTime(9, 30)),
                                            QStringLiteral("Resting recording in the morning.")};
        // The PDF is built from the same context the sheet receives, so the two outputs show the
        // same data.
        const auto pdf = ReportPDFComposer::pdfData(context.report, metadata, context.confoundingFactors,
                                                    context.markers, context.origin);
        ASSERT_TRUE(pdf.has_value());
        QFile out(dir.filePath(QLatin1String(name) + QStringLiteral(".pdf")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*pdf);

        testsupport::FakeFileChooser chooser;
        testsupport::FakeMailComposer mail;
        testsupport::FakeAlertPresenter alerts;
        ReportExportSheet sheet(context, preferences, chooser, mail, alerts);
        sheet.show();
        // Typing needs a window that is shown and exposed. Without this wait the key clicks could
        // reach a widget that is not yet mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // The patient name editor is found by its published object name, so renaming that object
        // breaks this lookup.
        QTest::keyClicks(
            sheet.findChild<QLineEdit *>(QString::fromLatin1(ReportExportSheet::kPatientNameName)),
            QStringLiteral("Jean Dupont"));
        sheet.grab().save(dir.filePath(QLatin1String(name) + QStringLiteral("-sheet.png")));
        sheet.resize(sheet.minimumSize());
        // The short wait lets the resize and the relayout it triggers be processed before the
        // grab.
        QTest::qWait(50);
        sheet.grab().save(dir.filePath(QLatin1String(name) + QStringLiteral("-sheet-smallest.png")));
        sheet.resize(1200, 1400);
        QTest::qWait(50);
        sheet.grab().save(dir.filePath(QLatin1String(name) + QStringLiteral("-sheet-large.png")));
    }
    // Restores the C locale so later tests in the same process do not inherit English formatting.
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace rythmora
