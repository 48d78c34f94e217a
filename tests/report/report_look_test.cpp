// Writes sample pages for a person to look at when RYTHMORA_REPORT_LOOK names a folder.
#include "report/report_page.h"
#include "report/report_pdf_composer.h"
#include "tests/report/report_samples.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

TEST(ReportLook, WriteSamples) {
    const QByteArray folder = qgetenv("RYTHMORA_REPORT_LOOK");
    if (folder.isEmpty()) GTEST_SKIP() << "set RYTHMORA_REPORT_LOOK to a folder to get sample pages";
    const QDir dir(QString::fromLocal8Bit(folder));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    testsupport::SampleReport full;
    full.artifactCount = 3;
    full.artifactPercentage = 2.5;
    testsupport::SampleReport single;
    single.evaluations = single.evaluations.mid(1, 1);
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
        const auto pdf = ReportPDFComposer::pdfData(page.report, page.metadata,
                                                    ConfoundingFactors{true, false, true, false, false}, {},
                                                    RecordOrigin::recorded);
        ASSERT_TRUE(pdf.has_value());
        QFile file(dir.filePath(QString::fromLatin1(page.name) + QStringLiteral(".pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*pdf);

        // The same page in edit mode on a raster image at twice the size.
        QImage image(1190, 1684, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.scale(2, 2);
        paintReportPage(
            painter,
            layoutReportPage(ReportPDFPageView{
                page.report, ReportPDFPageMode::edit, page.metadata, {}, {}, RecordOrigin::imported}));
        painter.end();
        image.save(dir.filePath(QString::fromLatin1(page.name) + QStringLiteral("-edit.png")));
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace rythmora
