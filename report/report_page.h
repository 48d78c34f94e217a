// The one-page report: one layout function (content and font metrics to positioned blocks and
// texts) and one painting function onto any QPainter, shared by the PDF and the sheet's preview.
#pragma once

#include "charts/plot_marks.h"
#include "report/report_export.h"
#include "ui/clinical_theme.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace rythmora {

enum class ReportPDFPageMode { print, edit };

inline constexpr double kReportPageWidth = 595.2;
inline constexpr double kReportPageHeight = 841.8;
inline constexpr double kReportPageMargin = 40;

// What one page shows. The metadata is read here and edited by the preview's own fields.
struct ReportPDFPageView {
    ClinicalAnalysisReport report;
    ReportPDFPageMode mode = ReportPDFPageMode::print;
    ReportExportMetadata metadata;
    ConfoundingFactors confoundingFactors;
    QList<ChronogramMarker> markers; // for the chronogram slot, unchanged
    RecordOrigin origin = RecordOrigin::imported;
    // The user's band colours of the moment the page is drawn.
    ClinicalTheme::Spectral::BandColors bandColors = ClinicalTheme::Spectral::defaultBandColors();
};

// One line of text as it is drawn: already shrunk or shortened to its room.
struct ReportTextRun {
    QString text;
    QFont font; // sized in pixels, that is page points
    QColor color;
    QPointF baseline; // left end
    QRectF box;       // the line's box: ascent above the baseline, descent below, advance wide
};

struct ReportFill {
    enum class Shape { rectangle, roundedRectangle, circle };
    Shape shape = Shape::rectangle;
    QRectF rect;
    QColor color;
    double radius = 0;
};

struct ReportGauge {
    QRectF frame; // W × 10 pt
    double position = 0;
    QColor belowColour; // zone colours with their own opacity
    QColor normalColour;
    QColor aboveColour;
    QColor markerColour;
    double opacity = 1; // of the whole gauge
};

// One of the kit's symbols, by name.
struct ReportSymbol {
    QString name;
    QRectF rect;
    QColor color;
};

struct ReportPageLayout {
    ReportPDFPageMode mode = ReportPDFPageMode::print;
    QRectF page;
    QRectF content;

    // The blocks, top to bottom.
    QRectF header;
    QRectF infoLine;
    QRectF confoundingFactors;
    QRectF metricsDivider;
    QRectF chronogramSlot;
    QRectF tilesRow;
    QList<QRectF> tiles;
    QRectF spectrumRow;
    QRectF spectrumSlot;
    QRectF bandsPanel;
    std::optional<QRectF> gauges; // only with evaluations
    QList<QRectF> gaugeCards;
    std::optional<QRectF> commentDivider;
    std::optional<QRectF> comment;
    QRectF footerDivider;
    QRectF footer;

    // Edit mode: where the preview's editors go; their contents are the editors' to draw.
    std::optional<QRectF> patientNameField;
    std::optional<QRectF> examDateField;
    std::optional<QRectF> commentEditor;

    // The two charts in their slots, as plot-core marks.
    plot::Marks chronogram;
    plot::Marks spectrum;

    // What is drawn, in this order: fills, charts, gauges, symbols, texts.
    QList<ReportFill> fills;
    QList<ReportGauge> gaugeItems;
    QList<ReportSymbol> symbols;
    QList<ReportTextRun> texts;

    // The first text run whose text is `text`, for checks.
    const ReportTextRun *findText(const QString &text) const;
};

// Lays the page out at 595.2 × 841.8 pt with the report's fonts, resolving every colour.
ReportPageLayout layoutReportPage(const ReportPDFPageView &view);

// Paints a layout in page points onto the painter's current coordinates (scale the painter for a
// preview).
void paintReportPage(QPainter &painter, const ReportPageLayout &layout);

} // namespace rythmora
