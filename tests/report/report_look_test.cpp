// Writes sample pages for a person to look at when RYTHMORA_REPORT_LOOK names a folder.
#include "report/report_pdf_composer.h"
#include "tests/report/report_samples.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

TEST(ReportLook, WriteSamples) {
    const QByteArray folder = qgetenv("RYTHMORA_REPORT_LOOK");
    if (folder.isEmpty()) GTEST_SKIP() << "set RYTHMORA_REPORT_LOOK to a folder to get sample pages";
    testsupport::SampleReport sample;
    sample.artifactCount = 3;
    sample.artifactPercentage = 2.5;
    const ReportExportMetadata metadata{
        QStringLiteral("  Émilie Dupont "), QDateTime(QDate(2026, 12, 15), QTime(9, 30)),
        QStringLiteral("Resting recording in the morning.\nPatient slept poorly.")};
    const auto pdf = ReportPDFComposer::pdfData(sample.make(), metadata,
                                                ConfoundingFactors{true, false, true, false, false}, {},
                                                RecordOrigin::recorded);
    ASSERT_TRUE(pdf.has_value());
    QFile file(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("full.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*pdf);
}

} // namespace
} // namespace rythmora
