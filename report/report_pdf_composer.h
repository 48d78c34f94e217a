// Turns one analysis into the bytes of the one-page PDF report and proposes the file's name.
#pragma once

#include "report/report_export.h"
#include "ui/clinical_theme.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rythmora {

class ReportPDFComposer {
  public:
    ReportPDFComposer() = delete;

    // The report page in print mode as a one-page vector PDF, 595.2 × 841.8 pt, fonts embedded,
    // made in memory. None when the PDF cannot be produced. The band colours are the defaults
    // unless given. It may run on any thread, since the page is painted from plain values alone.
    static std::optional<QByteArray>
    pdfData(const ClinicalAnalysisReport &report, const ReportExportMetadata &metadata,
            const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
            RecordOrigin origin = RecordOrigin::imported,
            const std::optional<ClinicalTheme::Spectral::BandColors> &bandColors = std::nullopt);
    // What the user is told when pdfData gives nothing.
    static QString pdfDataFailureText();

    // "Rapport-HRV-" [name part "-"] yyyy-MM-dd (local time zone, Gregorian, Western digits)
    // ".pdf"; never more than 255 bytes of UTF-8, so always a valid file name.
    static QString suggestedFileName(const QString &patientName, const QDateTime &examDate);
    // The name in Latin letters without diacritics; every code point that is not a letter, mark
    // or digit, "-" or "_" becomes "-", runs of "-" collapse and none lead or trail; at most 64
    // user-perceived characters.
    static QString sanitizedFileNameComponent(const QString &patientName);
};

} // namespace rythmora
