/*
 * Lays out the one-page report and paints it. layoutReportPage turns a page view into a
 * ReportPageLayout. It pins the wrapped footer to the bottom margin, then stacks from the top the
 * header, info line, confounding factors, divider, chronogram slot, metric tiles, spectrum row
 * with its bands panel, the optional gauge block and the optional comment, appending fills and
 * fitted text runs as it goes. In print mode a second pass shortens the patient name and then the
 * comment when the stack runs into the footer. The chart marks are built once, after the passes,
 * from the final slots. paintReportPage then draws the layout's lists in a fixed order so that
 * texts end on top.
 */
#include "report/report_page.h"

#include "charts/chart_style.h"
#include "report/report_gauge_model.h"
#include "report/report_normative_gauges.h"
#include "report/report_rr_chronogram.h"
#include "report/report_spectrum_chart.h"
#include "report/report_style.h"
#include "report/report_text_fit.h"
#include "report/report_texts.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kSectionSpacing = 12;
constexpr double kHeaderSpacing = 4;
constexpr double kInfoSpacing = 6;
constexpr double kDividerThickness = 1;
constexpr double kMetricsSpacing = 10;
// Fixed height of the chronogram slot; the chart lays its own title, legend and plot inside it.
constexpr double kChronogramHeight = 118;
constexpr double kTileSpacing = 8;
constexpr double kTilePadV = 6;
constexpr double kTilePadH = 8;
constexpr double kTileLineSpacing = 3;
constexpr double kTileRadius = 6;
constexpr double kSpectrumRowHeight = 185;
constexpr double kSpectrumRowSpacing = 24;
// The spectrum slot gets the content width less this and kSpectrumRowSpacing: with 515.2 pt of
// content (595.2 − 2 × 40) the slot is 515.2 − 24 − 150 = 341.2 pt wide.
constexpr double kBandsPanelWidth = 150;
constexpr double kBandsHeadingSpacing = 6;
constexpr double kBandRowSpacing = 5;
constexpr double kBandDot = 5;
constexpr double kBandMinimumGap = 6;
constexpr double kCommentSpacing = 6;
// Fixed height reserved in edit mode for the preview's comment editor, whatever the comment's
// length.
constexpr double kCommentEditorHeight = 88;
// The most lines the comment gets in print mode before any overflow cutting; a longer comment is
// wrapped to this many lines on the first pass.
constexpr int kCommentPrintLines = 6;
constexpr double kFooterSpacing = 4;
// Passed to fittedLine for the tile texts, the band labels and the confounding-factors line; the
// other fitted lines use fittedLine's default.
constexpr double kShrinkLimit = 0.8;

// The text styles this page uses; other texts have sizes of their own.
QFont captionFont() { return reportFont(textFont(TextStyle::caption)); }
// Used for the report title in the header and for the comment heading.
QFont captionSmallCaps() {
    QFont f = captionFont();
    f.setCapitalization(QFont::SmallCaps);
    return f;
}
QFont captionSemibold() { return reportFont(textFont(TextStyle::caption, QFont::DemiBold)); }
QFont title2Bold() { return reportFont(textFont(TextStyle::title, QFont::Bold)); }
QFont subheadlineFont() { return reportFont(textFont(TextStyle::subheadline)); }
QFont calloutFont() { return reportFont(textFont(TextStyle::callout)); }

const QColor kBlack(Qt::black);

// A divider is a plain rectangle fill in rule grey, kDividerThickness tall, so it is painted with
// the other fills, before any chart or text.
void addDivider(ReportPageLayout &out, const QRectF &rect) {
    out.fills.append(ReportFill{ReportFill::Shape::rectangle, rect, reportRuleGrey(), 0});
}

// Each line is fitted to the width it was wrapped to: measured on its own, a line may come out
// wider than it was in its paragraph (controls and scripts shape differently there).
void addLines(ReportPageLayout &out, const QStringList &lines, const QFont &font, const QColor &colour,
              double x, double top, double width) {
    // Lines are stacked at the font's line height, so line i starts at top + i × height.
    const double height = reportLineHeight(font);
    for (int i = 0; i < lines.size(); ++i) {
        out.texts.append(fittedLine(lines.at(i), font, colour, QPointF(x, top + i * height), width));
    }
}

// Subject • filter [• artifacts] on one line; an item that no longer fits is shortened and
// ends the line.
double layoutInfoLine(const ClinicalAnalysisReport &report, QPointF topLeft, double width,
                      ReportPageLayout &out) {
    struct Item {
        QString text;
        QColor colour;
    };
    QList<Item> items{{reportSubjectText(report.profile()), reportSecondaryGrey()},
                      {QStringLiteral("•"), reportRuleGrey()},
                      {reportFilterText(report.filterLevel()), reportSecondaryGrey()}};
    // The artifact text and its bullet are added only when there are artifacts, so a clean record
    // shows two texts around one bullet.
    if (report.artifactCount() > 0) {
        items.append({QStringLiteral("•"), reportRuleGrey()});
        items.append(
            {reportArtifactText(report.artifactCount(), report.artifactPercentage()), reportSecondaryGrey()});
    }
    const QFont font = captionFont();
    // x advances by each run's drawn width plus kInfoSpacing; once it reaches the right edge, the
    // remaining items are dropped.
    double x = topLeft.x();
    const double right = topLeft.x() + width;
    for (const Item &item : items) {
        if (x >= right) break;
        // Each item gets only the room left between x and the right edge, so a long subject text
        // can take the whole line.
        const ReportTextRun run =
            fittedLine(item.text, font, item.colour, QPointF(x, topLeft.y()), right - x);
        out.texts.append(run);
        x += run.box.width() + kInfoSpacing;
    }
    // The block is one caption line high, whatever number of items was drawn.
    return reportLineHeight(font);
}

// Lays five equal tiles across the width, each with a title line above a value line, and returns
// their common height.
double layoutTiles(const ClinicalAnalysisReport &report, QPointF topLeft, double width,
                   ReportPageLayout &out) {
    struct Tile {
        const char *title;
        double value;
        int digits;
    };
    const TimeDomainMetrics &t = report.timeDomain();
    // QT_TRANSLATE_NOOP leaves the titles as plain source strings; they are passed through
    // localizedText only when laid out.
    const Tile tiles[] = {{QT_TRANSLATE_NOOP("Rythmora", "Mean RR (ms)"), t.meanRR, 0},
                          {QT_TRANSLATE_NOOP("Rythmora", "Mean HR (bpm)"), t.meanHR, 0},
                          {QT_TRANSLATE_NOOP("Rythmora", "SDNN (ms)"), t.sdnn, 1},
                          {QT_TRANSLATE_NOOP("Rythmora", "RMSSD (ms)"), t.rmssd, 1},
                          {QT_TRANSLATE_NOOP("Rythmora", "pNN50 (%)"), t.pNN50, 1}};
    const QFont titleFont = reportSystemFont(7, QFont::DemiBold);
    const QFont valueFont = reportSystemFont(13, QFont::Bold);
    // The height is padding, the 7 pt title line, a 3 pt gap, the 13 pt value line and padding, so
    // it is the same for every tile.
    const double height =
        kTilePadV + reportLineHeight(titleFont) + kTileLineSpacing + reportLineHeight(valueFont) + kTilePadV;
    // Four gaps between five tiles: with 515.2 pt of width each tile is (515.2 − 4 × 8) / 5 =
    // 96.64 pt.
    const double tileWidth = (width - 4 * kTileSpacing) / 5;
    // The text room inside the horizontal padding, clamped at zero for a very narrow width.
    const double inner = std::max(0.0, tileWidth - 2 * kTilePadH);
    for (int i = 0; i < 5; ++i) {
        const QRectF rect(topLeft.x() + i * (tileWidth + kTileSpacing), topLeft.y(), tileWidth, height);
        out.tiles.append(rect);
        out.fills.append(
            ReportFill{ReportFill::Shape::roundedRectangle, rect, reportTileBackground(), kTileRadius});
        const double x = rect.left() + kTilePadH;
        const double y = rect.top() + kTilePadV;
        out.texts.append(fittedLine(localizedText(tiles[i].title), titleFont, reportSecondaryGrey(),
                                    QPointF(x, y), inner, kShrinkLimit));
        // The value line sits one title line plus the line spacing below the title, left-aligned
        // with it.
        out.texts.append(fittedLine(reportNumberText(tiles[i].value, tiles[i].digits), valueFont, kBlack,
                                    QPointF(x, y + reportLineHeight(titleFont) + kTileLineSpacing), inner,
                                    kShrinkLimit));
    }
    return height;
}

// Fills the panel beside the spectrum: a heading, then one row each for four band powers, total
// power and LF/HF, with the label on the left and its number flush right.
void layoutBandsPanel(const ClinicalAnalysisReport &report,
                      const ClinicalTheme::Spectral::BandColors &bandColors, const QRectF &panel,
                      ReportPageLayout &out) {
    struct Row {
        const char *band; // dot colour; none for the totals
        const char *label;
        double value;
        int digits;
    };
    const FrequencyDomainMetrics &f = report.frequencyDomain();
    // The band key picks the dot's colour from bandColors; rows with nullptr get no dot, and their
    // label starts at the panel's left edge.
    const Row rows[] = {{"VLF", QT_TRANSLATE_NOOP("Rythmora", "VLF (ms²)"), f.vlfPower, 0},
                        {"LF", QT_TRANSLATE_NOOP("Rythmora", "LF (ms²)"), f.lfPower, 0},
                        {"HF", QT_TRANSLATE_NOOP("Rythmora", "HF (ms²)"), f.hfPower, 0},
                        {"VHF", QT_TRANSLATE_NOOP("Rythmora", "VHF (ms²)"), f.vhfPower, 0},
                        {nullptr, QT_TRANSLATE_NOOP("Rythmora", "Total Power (ms²)"), f.totalPower, 0},
                        {nullptr, QT_TRANSLATE_NOOP("Rythmora", "LF/HF"), f.lfHfRatio, 2}};
    const QFont headingFont = captionSemibold();
    out.texts.append(fittedLine(localizedText("Frequency Bands"), headingFont, reportSecondaryGrey(),
                                panel.topLeft(), panel.width()));
    const QFont labelFont = reportSystemFont(8);
    const QFont valueFont = reportSystemFont(8, QFont::DemiBold);
    // A row is at least as tall as the dot, so the dot never overflows a short text line.
    const double rowHeight = std::max(kBandDot, reportLineHeight(labelFont));
    double y = panel.top() + reportLineHeight(headingFont) + kBandsHeadingSpacing;
    for (const Row &row : rows) {
        double x = panel.left();
        if (row.band) {
            // The dot is centred vertically in the row.
            const QRectF dot(x, y + (rowHeight - kBandDot) / 2, kBandDot, kBandDot);
            out.fills.append(
                ReportFill{ReportFill::Shape::circle, dot,
                           ClinicalTheme::Spectral::color(QString::fromLatin1(row.band), bandColors), 0});
            x += kBandDot + kBandRowSpacing;
        }
        // Text is centred in the row as well; since rowHeight is the larger of the dot and the
        // line height, the offset is zero unless the line is shorter than the dot.
        const double textTop = y + (rowHeight - reportLineHeight(labelFont)) / 2;
        const QString value = reportNumberText(row.value, row.digits);
        // The value is measured first and capped at the panel width, then placed so its right edge
        // meets the panel's right edge.
        const double valueWidth = std::min(panel.width(), reportTextWidth(value, valueFont));
        const ReportTextRun valueRun =
            fittedLine(value, valueFont, kBlack, QPointF(panel.right() - valueWidth, textTop), valueWidth);
        // Label, 5 pt, a space of at least 6 pt, 5 pt, value.
        const double labelRoom =
            std::max(0.0, panel.right() - valueWidth - 2 * kBandRowSpacing - kBandMinimumGap - x);
        // The label gets the room between x and the value, less two row spacings and the minimum
        // gap, clamped at zero; e.g. a 150 pt panel with a dot (x = left + 10) and a 30 pt value
        // leaves 150 − 30 − 10 − 6 − 10 = 94 pt.
        out.texts.append(fittedLine(localizedText(row.label), labelFont, kBlack, QPointF(x, textTop),
                                    labelRoom, kShrinkLimit));
        // The value run was fitted before the label but is appended after it, so within each row
        // the texts list reads left to right.
        out.texts.append(valueRun);
        y += rowHeight + kBandRowSpacing;
    }
}

// The name and the comment wrapped once; only their number of lines changes between passes.
struct Flow {
    QStringList nameLines;    // print mode
    QStringList commentLines; // print mode, without a limit
    // False only in print mode with an empty trimmed comment; in edit mode the comment section and
    // its editor always appear.
    bool hasComment = false;
};

} // namespace

// A linear scan in draw order; returns a pointer into this layout's texts list, or nullptr when no
// run matches.
const ReportTextRun *ReportPageLayout::findText(const QString &text) const {
    for (const ReportTextRun &run : texts) {
        if (run.text == text) return &run;
    }
    return nullptr;
}

ReportPageLayout layoutReportPage(const ReportPDFPageView &view) {
    const bool print = view.mode == ReportPDFPageMode::print;
    const ClinicalAnalysisReport &report = view.report;
    // Page coordinates are points; the content is the page less the 40 pt margin on each side,
    // 515.2 × 761.8 pt.
    const QRectF page(0, 0, kReportPageWidth, kReportPageHeight);
    const QRectF content =
        page.adjusted(kReportPageMargin, kReportPageMargin, -kReportPageMargin, -kReportPageMargin);
    const double width = content.width();
    const double left = content.left();

    // The footer is pinned to the bottom margin; everything else flows from the top.
    const QFont footerFont = reportSystemFont(8);
    // The footer is wrapped before the flow so its height is known: with two lines of height h it
    // starts at content.bottom() − 2h.
    const QStringList footerLines = wrappedLines(reportFooterText(report, view.origin), footerFont, width);
    const double footerHeight = footerLines.size() * reportLineHeight(footerFont);
    const double footerTop = content.bottom() - footerHeight;
    // The divider sits kFooterSpacing above the footer text, and the flow must end two section
    // spacings above the divider.
    const double footerDividerTop = footerTop - kFooterSpacing - kDividerThickness;
    // Stack spacing on both sides of the flexible space.
    const double flowLimit = footerDividerTop - 2 * kSectionSpacing;

    // The comment is trimmed once, so a comment of only whitespace counts as empty in print mode.
    const QString trimmedComment = view.metadata.comment.trimmed();
    Flow flow;
    flow.hasComment = !print || !trimmedComment.isEmpty();
    if (print) {
        // Name and comment are wrapped once at full length; later passes either take a prefix of
        // these lines or rewrap with a line limit.
        flow.nameLines = wrappedLines(reportPatientNameText(view.metadata.patientName), title2Bold(), width);
        if (flow.hasComment) flow.commentLines = wrappedLines(trimmedComment, calloutFont(), width);
    }

    // The gauge block is built from the demographic evaluations; with none, the layout gets no
    // gauges rectangle and no space for it.
    const ReportPDFNormativeGauges gauges{report.demographicEvaluations()};

    // First pass with every line, to learn how much the page overflows.
    int nameLimit = print ? static_cast<int>(flow.nameLines.size()) : 1;
    // Print mode starts with the whole name and up to six comment lines. Edit mode sets one name
    // line and no comment lines, though neither limit is read there.
    int commentLimit =
        print ? std::min<int>(kCommentPrintLines, static_cast<int>(flow.commentLines.size())) : 0;

    // Declared outside the loop so the layout of the last pass run is the one returned.
    ReportPageLayout out;
    // At most two passes; the loop breaks after the first one unless print mode overflowed
    // flowLimit.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass starts from an empty layout, since every block appends to its lists.
        out = ReportPageLayout{};
        out.mode = view.mode;
        out.page = page;
        out.content = content;
        double y = content.top();

        // Header.
        const double headerTop = y;
        out.texts.append(fittedLine(localizedText("Rythmora Report"), captionSmallCaps(),
                                    reportSecondaryGrey(), QPointF(left, y), width));
        y += reportLineHeight(captionSmallCaps()) + kHeaderSpacing;
        const double nameLineHeight = reportLineHeight(title2Bold());
        if (print) {
            // When the name is cut, the first lines of the full wrap are replaced by a fresh wrap
            // limited to nameLimit lines.
            QStringList lines = flow.nameLines.mid(0, nameLimit);
            if (nameLimit < flow.nameLines.size()) {
                lines = wrappedLines(reportPatientNameText(view.metadata.patientName), title2Bold(), width,
                                     nameLimit);
            }
            addLines(out, lines, title2Bold(), kBlack, left, y, width);
            y += lines.size() * nameLineHeight + kHeaderSpacing;
            out.texts.append(fittedLine(reportExamDateText(view.metadata.examDate), subheadlineFont(),
                                        reportSecondaryGrey(), QPointF(left, y), width));
        } else {
            // Edit mode lays out no name or date text, only one-line rectangles where the
            // preview's editors sit.
            out.patientNameField = QRectF(left, y, width, nameLineHeight);
            y += nameLineHeight + kHeaderSpacing;
            out.examDateField = QRectF(left, y, width, reportLineHeight(subheadlineFont()));
        }
        // Both modes advance past the date line here, so the header rectangle spans from the title
        // down to the bottom of the date.
        y += reportLineHeight(subheadlineFont());
        out.header = QRectF(left, headerTop, width, y - headerTop);
        y += kSectionSpacing;

        // Subject, filter, artifacts.
        const double infoHeight = layoutInfoLine(report, QPointF(left, y), width, out);
        out.infoLine = QRectF(left, y, width, infoHeight);
        y += infoHeight + kSectionSpacing;

        // Confounding factors, on one line.
        const QFont factorsFont = reportSystemFont(8);
        out.texts.append(fittedLine(confoundingFactorsText(view.confoundingFactors), factorsFont,
                                    reportSecondaryGrey(), QPointF(left, y), width, kShrinkLimit));
        out.confoundingFactors = QRectF(left, y, width, reportLineHeight(factorsFont));
        y += out.confoundingFactors.height() + kSectionSpacing;

        out.metricsDivider = QRectF(left, y, width, kDividerThickness);
        addDivider(out, out.metricsDivider);
        y += kDividerThickness + kSectionSpacing;

        // Metrics: chronogram, tiles, spectrum and bands.
        out.chronogramSlot = QRectF(left, y, width, kChronogramHeight);
        y += kChronogramHeight + kMetricsSpacing;
        // The tiles row takes the height layoutTiles returns, which is set by the tile fonts.
        const double tilesHeight = layoutTiles(report, QPointF(left, y), width, out);
        out.tilesRow = QRectF(left, y, width, tilesHeight);
        y += tilesHeight + kMetricsSpacing;
        out.spectrumRow = QRectF(left, y, width, kSpectrumRowHeight);
        // The spectrum row spans the full width; the chart slot takes its left part, and the bands
        // panel the right 150 pt after a 24 pt gap.
        out.spectrumSlot =
            QRectF(left, y, width - kSpectrumRowSpacing - kBandsPanelWidth, kSpectrumRowHeight);
        out.bandsPanel =
            QRectF(out.spectrumSlot.right() + kSpectrumRowSpacing, y, kBandsPanelWidth, kSpectrumRowHeight);
        layoutBandsPanel(report, view.bandColors, out.bandsPanel, out);
        y += kSpectrumRowHeight + kSectionSpacing;

        if (!gauges.evaluations.isEmpty()) {
            // gauges.layout appends its cards, fills, gauges, symbols and texts to out and returns
            // the block's rectangle, whose height moves y down.
            out.gauges = gauges.layout(QPointF(left, y), width, out);
            y += out.gauges->height() + kSectionSpacing;
        }

        if (flow.hasComment) {
            out.commentDivider = QRectF(left, y, width, kDividerThickness);
            addDivider(out, *out.commentDivider);
            y += kDividerThickness + kSectionSpacing;
            const double commentTop = y;
            out.texts.append(fittedLine(localizedText("Clinical Comment"), captionSmallCaps(),
                                        reportSecondaryGrey(), QPointF(left, y), width));
            y += reportLineHeight(captionSmallCaps()) + kCommentSpacing;
            // In print mode the comment is rewrapped to the current limit, so a cut comment is
            // shortened rather than truncated mid-list.
            if (print) {
                const QStringList lines = wrappedLines(trimmedComment, calloutFont(), width, commentLimit);
                addLines(out, lines, calloutFont(), kBlack, left, y, width);
                y += lines.size() * reportLineHeight(calloutFont());
            } else {
                // Edit mode reserves the fixed editor area instead of comment text.
                out.commentEditor = QRectF(left, y, width, kCommentEditorHeight);
                y += kCommentEditorHeight;
            }
            out.comment = QRectF(left, commentTop, width, y - commentTop);
            y += kSectionSpacing;
        }
        y -= kSectionSpacing; // the last section's spacing belongs to the flexible space

        // A positive overflow means the stack's bottom lies below flowLimit; e.g. a bottom at 700
        // with a limit of 690 gives 10 pt.
        const double overflow = y - flowLimit;
        // Stops after the second pass, after a first pass that fits, or in edit mode, where
        // nothing is cut.
        if (pass == 1 || overflow <= 0 || !print) break;
        // An overlong name gives way first (its first line still names the patient), then the
        // comment, each down to one line.
        double excess = overflow;
        // Cuts whole name lines, ceil(excess / line height), but keeps at least one; e.g. 10 pt of
        // excess with 20 pt lines and three name lines cuts one line, and the excess drops to −10.
        const int nameCut =
            std::min(std::max(0, nameLimit - 1), static_cast<int>(std::ceil(excess / nameLineHeight)));
        nameLimit -= nameCut;
        excess -= nameCut * nameLineHeight;
        // Only the excess that the name cuts could not absorb reaches the comment, again in whole
        // lines down to one; a second pass is not checked again, so it may still overflow.
        if (excess > 0) {
            const double commentLine = reportLineHeight(calloutFont());
            commentLimit -=
                std::min(std::max(0, commentLimit - 1), static_cast<int>(std::ceil(excess / commentLine)));
        }
    }

    // Chart marks are built once, from the slots of the last pass, which shift down with the
    // number of name lines.
    out.chronogram = ReportPDFRRChronogram{report, view.markers}.marks(out.chronogramSlot);
    out.spectrum = ReportPDFSpectrumChart{report, view.bandColors}.marks(out.spectrumSlot);

    // Footer.
    out.footerDivider = QRectF(left, footerDividerTop, width, kDividerThickness);
    // The footer's divider and lines are appended after the passes, at the position computed
    // before them.
    addDivider(out, out.footerDivider);
    addLines(out, footerLines, footerFont, reportSecondaryGrey(), left, footerTop, width);
    out.footer = QRectF(left, footerTop, width, footerHeight);
    return out;
}

namespace {

// Draws one gauge: the three zone rectangles clipped to the rounded track, then, when the shape
// has one, the marker as a filled circle with a white ring.
void paintGauge(QPainter &painter, const ReportGauge &gauge) {
    const ReportGaugeShape shape = reportGaugeShape(gauge.frame, gauge.position);
    painter.save();
    // Multiplies, so the gauge's opacity combines with any opacity the painter already had.
    painter.setOpacity(painter.opacity() * gauge.opacity);
    QPainterPath track;
    track.addRoundedRect(shape.track, kReportGaugeTrackRadius, kReportGaugeTrackRadius);
    // IntersectClip keeps any clip the caller set; the track path rounds the square ends of the
    // zone rectangles.
    painter.setClipPath(track, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.fillRect(shape.belowZone, gauge.belowColour);
    painter.fillRect(shape.normalZone, gauge.normalColour);
    painter.fillRect(shape.aboveZone, gauge.aboveColour);
    // Clipping is lifted before the marker, so the marker is not cut to the track's shape.
    painter.setClipping(false);
    if (shape.marker) {
        painter.setBrush(gauge.markerColour);
        painter.setPen(QPen(Qt::white, kReportGaugeMarkerRing));
        painter.drawEllipse(*shape.marker);
    }
    // Restores opacity, clip, pen and brush for the next gauge and for the rest of the page.
    painter.restore();
}

} // namespace

// Paints in layout order: page white, fills, chronogram and spectrum marks, gauges, symbols, then
// texts, so that later lists cover earlier ones.
void paintReportPage(QPainter &painter, const ReportPageLayout &layout) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Fills the page white, so the layout is drawn on an opaque page.
    painter.fillRect(layout.page, Qt::white);

    // Fills are drawn without an outline; each one only sets the brush.
    painter.setPen(Qt::NoPen);
    for (const ReportFill &fill : layout.fills) {
        painter.setBrush(fill.color);
        switch (fill.shape) {
        case ReportFill::Shape::rectangle:
            painter.drawRect(fill.rect);
            break;
        case ReportFill::Shape::roundedRectangle:
            painter.drawRoundedRect(fill.rect, fill.radius, fill.radius);
            break;
        case ReportFill::Shape::circle:
            painter.drawEllipse(fill.rect);
            break;
        }
    }
    const plot::SymbolPainter symbols = chartstyle::symbolPainter();
    plot::paintMarks(painter, layout.chronogram, symbols);
    plot::paintMarks(painter, layout.spectrum, symbols);
    for (const ReportGauge &gauge : layout.gaugeItems)
        paintGauge(painter, gauge);
    // Symbols are painted with no pen; paintSymbol receives its colour explicitly.
    painter.setPen(Qt::NoPen);
    for (const ReportSymbol &symbol : layout.symbols)
        paintSymbol(painter, symbol.name, symbol.rect, symbol.color);
    // Text is drawn with the pen's colour; the brush is cleared before the text loop.
    painter.setBrush(Qt::NoBrush);
    for (const ReportTextRun &run : layout.texts) {
        if (run.text.isEmpty()) continue;
        painter.setFont(run.font);
        painter.setPen(run.color);
        // drawText at a point puts the text's baseline at that point, which matches how
        // ReportTextRun stores its baseline.
        painter.drawText(run.baseline, run.text);
    }
    painter.restore();
}

} // namespace rythmora
