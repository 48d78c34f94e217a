// The PDF half of ReportPDFComposer.
#include "report/report_pdf_composer.h"

#include "model/text_format.h"
#include "report/pdf_page_box.h"
#include "report/report_page.h"
#include "ui/clinical_theme.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace rythmora {

namespace {

// Draws the page into an in-memory PDF; Qt writes its box in whole points.
std::optional<QByteArray> renderPDFPage(const ReportPDFPageView &view) {
    // The buffer collects the PDF bytes in memory; if it cannot be opened, there is no data.
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    {
        // The inner scope ends the writer's life before buffer.data() is read below.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        // Leaves the creator field of the PDF's metadata empty.
        writer.setCreator(QString());
        // ExactMatch keeps the 595.2 × 841.8 pt size instead of snapping it to a standard paper
        // size.
        const QPageSize size(QSizeF(kReportPageWidth, kReportPageHeight), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point)))
            return std::nullopt;
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        paintReportPage(painter, layoutReportPage(view));
        // A failed end is reported as no data rather than returning a partial PDF.
        if (!painter.end()) return std::nullopt;
    }
    return buffer.data();
}

} // namespace

// Builds a print-mode view from the arguments, renders it, then passes the bytes through
// withExactPageBox with the exact page size.
std::optional<QByteArray>
ReportPDFComposer::pdfData(const ClinicalAnalysisReport &report, const ReportExportMetadata &metadata,
                           const ConfoundingFactors &confoundingFactors,
                           const QList<ChronogramMarker> &markers, RecordOrigin origin,
                           const std::optional<ClinicalTheme::Spectral::BandColors> &bandColors) {
    // When no band colours are given, the theme's defaults are used.
    const ReportPDFPageView view{report,
                                 ReportPDFPageMode::print,
                                 metadata,
                                 confoundingFactors,
                                 markers,
                                 origin,
                                 bandColors.value_or(ClinicalTheme::Spectral::defaultBandColors())};
    const std::optional<QByteArray> drawn = renderPDFPage(view);
    if (!drawn) return std::nullopt;
    return withExactPageBox(*drawn, QSizeF(kReportPageWidth, kReportPageHeight));
}

QString ReportPDFComposer::pdfDataFailureText() {
    return localizedText("The PDF report could not be created.");
}

} // namespace rythmora
