/*
 * Turns a clinical analysis report and the spectral chart's interaction state into plot marks.
 * These cover the frame and axes, a filled area and a line per band, the LF and HF peak labels,
 * the breathing rule and label, the cursor's rule, read-out card and point, and the three cutoff
 * rules with the active one's tag. powerSpectrumChartLayers does the work and returns the marks in
 * under, bands and over layers, plus the pointer area; powerSpectrumChart flattens them in that
 * order. Within the over layer, ClipMark entries switch clipping to the plot rectangle and off
 * again, so labels may leave the plot while rules and points stay inside.
 */
#include "views/power_spectrum_chart.h"

#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/spectrum_texts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

// The toolkit's secondary level of a tint, under the opacity a mark asks for.
constexpr double kSecondaryLevel = 0.5;

// Gives the suffix of the cutoff roles; a value outside the three cases gives an empty string.
QString boundaryName(BandCutoffBoundary boundary) {
    switch (boundary) {
    case BandCutoffBoundary::vlfLf:
        return QStringLiteral("vlfLf");
    case BandCutoffBoundary::lfHf:
        return QStringLiteral("lfHf");
    case BandCutoffBoundary::hfVhf:
        return QStringLiteral("hfVhf");
    }
    return {};
}

// The same fonts serve both for measuring and for drawing the read-out card, so
// cursorInspectionCardHeight() agrees with the card it reserves room for.
QFont chipFont() { return systemFont(10, QFont::Black); }
QFont readoutFont(QFont::Weight weight) { return systemFont(11, weight, FontDesign::monospaced); }
QFont badgeTextFont() { return systemFont(9, QFont::Black); }
QFont badgeSymbolFont() { return systemFont(8); }

// Splits a series where a value is not finite: one run per stretch the chart can draw.
QList<QPolygonF> finiteRuns(const QList<SpectralPoint> &points, const plot::PlotGeometry &g) {
    // Example: finite, NaN, finite, finite gives two runs of 1 and 2 points. Leading, trailing or
    // repeated non-finite points never produce an empty run.
    QList<QPolygonF> runs;
    QPolygonF run;
    for (const SpectralPoint &p : points) {
        if (std::isfinite(p.freq) && std::isfinite(p.psd)) {
            run << g.toPixel(p.freq, p.psd);
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty()) runs << run;
    return runs;
}

plot::AnnotationMark peakLabel(const QString &role, const QString &label, const SpectralPoint &peak,
                               const QColor &colour, const plot::PlotGeometry &g, double pointArea,
                               const QRectF &bounds) {
    plot::AnnotationLine line;
    line.spacing = 3;
    line.runs = {
        plot::AnnotationRun::makeSymbol(QStringLiteral("arrowtriangle.up.fill"), systemFont(7), colour),
        plot::AnnotationRun::makeText(spectralPeakLabelText(label, peak.freq),
                                      systemFont(10, QFont::Bold, FontDesign::monospaced), colour)};
    plot::AnnotationMark mark;
    mark.role = role;
    const QPointF point = g.toPixel(peak.freq, peak.psd);
    // Anchored one point-radius above the peak's centre, so the label sits on top of the peak dot
    // rather than over it.
    mark.anchor = QPointF(point.x(), point.y() - plot::pointRadius(pointArea));
    mark.position = plot::AnnotationPosition::top;
    mark.spacing = 6;
    mark.box.lines = {line};
    mark.box.padding = QMarginsF(6, 2, 6, 2);
    mark.box.shape = plot::BoxShape::roundedRect;
    mark.box.cornerRadius = 4;
    // The fill opacity is 0.5 × 0.18 = 0.09 of the peak's colour.
    mark.box.fills = {withOpacity(colour, kSecondaryLevel * 0.18)};
    mark.box.border = plot::StrokeStyle(withOpacity(colour, 0.7), 1);
    mark.keepInside = bounds;
    // keepInside holds the label within the area it is given; fitVertically lets the label's
    // position change vertically to keep it there.
    mark.fitVertically = true;
    return mark;
}

plot::AnnotationMark cutoffTag(const CutoffRuleEntry &entry, const plot::PlotGeometry &g) {
    plot::AnnotationLine line;
    line.runs = {plot::AnnotationRun::makeText(
        cutoffTagText(entry.frequency), systemFont(9, QFont::Bold, FontDesign::monospaced), entry.colour)};
    plot::AnnotationMark mark;
    // The role ends with the boundary's name, for example "cutoffTag.lfHf".
    mark.role = QStringLiteral("cutoffTag.") + boundaryName(entry.boundary);
    // Attached at the rule's top with a negative spacing: the tag hangs inside the plot.
    mark.anchor = QPointF(g.pixelX(entry.frequency), g.plotRect().top());
    mark.position = plot::AnnotationPosition::top;
    // A negative spacing of 26 pulls the box from above the plot's top edge down into the plot.
    mark.spacing = -26;
    mark.box.lines = {line};
    mark.box.padding = QMarginsF(5, 2, 5, 2);
    mark.box.shape = plot::BoxShape::roundedRect;
    mark.box.cornerRadius = 3;
    mark.box.fills = {withOpacity(windowBackground(), 0.95)};
    mark.box.border = plot::StrokeStyle(withOpacity(entry.colour, 0.85), 1.2);
    return mark;
}

// One item of the read-out card laid out left to right.
struct CardItem {
    QString role = {};
    QString text = {};
    QFont font = {};
    QColor colour = {};
    QMarginsF padding = {}; // around the text, inside its own fill
    QColor fill = Qt::transparent;
    double radius = 0;
    QString symbol = {}; // drawn before the text (the peak badge's star)
    double symbolGap = 0;

    // Width is the text's advance plus the horizontal padding. An item with a symbol also adds the
    // symbol font's ascent, used as the symbol's width, and the gap. The height ignores the
    // symbol.
    double width() const {
        double w = QFontMetricsF(font).horizontalAdvance(text) + padding.left() + padding.right();
        if (!symbol.isEmpty()) w += QFontMetricsF(badgeSymbolFont()).ascent() + symbolGap;
        return w;
    }
    double height() const { return QFontMetricsF(font).height() + padding.top() + padding.bottom(); }
};

} // namespace

std::array<CutoffRuleEntry, 3> cutoffRuleEntries(const SpectralInteractionState &interaction,
                                                 const ClinicalTheme::Spectral::BandColors &colours) {
    // Built from the provisional cutoffs, so the rules and tags move with a drag in progress. The
    // order is VLF/LF, LF/HF, HF/VHF.
    const FrequencyBandCutoffs &c = interaction.provisionalCutoffs;
    using ClinicalTheme::Spectral::cutoffColor;
    return {CutoffRuleEntry{BandCutoffBoundary::vlfLf, c.vlfLfCutoff,
                            cutoffColor(BandCutoffBoundary::vlfLf, colours)},
            CutoffRuleEntry{BandCutoffBoundary::lfHf, c.lfHfCutoff,
                            cutoffColor(BandCutoffBoundary::lfHf, colours)},
            CutoffRuleEntry{BandCutoffBoundary::hfVhf, c.hfVhfCutoff,
                            cutoffColor(BandCutoffBoundary::hfVhf, colours)}};
}

bool onlyReadoutDiffers(const SpectralInteractionState &a, const SpectralInteractionState &b) {
    // Copies a's three cursor fields into a copy of b and compares the whole states. The result is
    // true when the two differ at most in the cursor read-out, and also when they are equal.
    SpectralInteractionState withoutReadout = b;
    withoutReadout.cursorInspection = a.cursorInspection;
    withoutReadout.cursorAlignment = a.cursorAlignment;
    withoutReadout.cursorAffordance = a.cursorAffordance;
    return withoutReadout == a;
}

bool isCutoffActive(BandCutoffBoundary boundary, const SpectralInteractionState &interaction) {
    // While any cutoff is being dragged only that one counts as active, even if another is
    // hovered; otherwise the hovered cutoff is the active one.
    if (interaction.isDragging()) return interaction.isDragging(boundary);
    return interaction.hoveredCutoff == boundary;
}

double powerSpectrumValueMaximum(const ClinicalAnalysisReport &report) {
    // Starting at 0 and skipping non-finite values means an empty report, or one with only
    // non-finite or negative values, gives 0. The peak points count as well as the band points.
    double maximum = 0;
    const auto consider = [&](double v) {
        if (std::isfinite(v)) maximum = std::max(maximum, v);
    };
    for (const SpectralBandSlice &slice : report.spectralBands())
        for (const SpectralPoint &p : slice.points)
            consider(p.psd);
    if (const auto p = report.lfPeakPoint()) consider(p->psd);
    if (const auto p = report.hfPeakPoint()) consider(p->psd);
    if (const auto p = report.respirationPeakPoint()) consider(p->psd);
    return maximum;
}

double cursorInspectionCardHeight() {
    // Room reserved below the plot for the card: the taller of the padded chip (font height + 2 +
    // 2) and the bold read-out line, plus the card's vertical padding of 4 + 4.
    const double chip = QFontMetricsF(chipFont()).height() + 4;
    const double text = QFontMetricsF(readoutFont(QFont::Bold)).height();
    return std::max(chip, text) + 8;
}

CursorInspectionCard cursorInspectionCard(const SpectralCursorInspection &inspection,
                                          SpectralInteractionState::AnnotationAlignment alignment,
                                          double ruleX, double plotBottom, const QRectF &chartBounds,
                                          const QColor &bandColour, const FormatLocale &locale) {
    const QColor primary = primaryForeground();
    const QColor secondary = secondaryForeground();
    const CardItem separator{.role = QStringLiteral("cursor.card.separator"),
                             .text = QStringLiteral("•"),
                             .font = systemFont(11),
                             .colour = secondary};
    // Left to right: the band chip, the frequency, a dot, the PSD with its unit, another dot, and
    // the band power with its unit.
    QList<CardItem> items{
        {.role = QStringLiteral("cursor.card.chip"),
         .text = inspection.band.name,
         .font = chipFont(),
         .colour = bandColour,
         .padding = QMarginsF(5, 2, 5, 2),
         .fill = withOpacity(bandColour, 0.2),
         .radius = 4},
        {.role = QStringLiteral("cursor.card.frequency"),
         .text = cursorFrequencyText(inspection.freq),
         .font = readoutFont(QFont::DemiBold),
         .colour = primary},
        separator,
        {.role = QStringLiteral("cursor.card.psd"),
         .text = cursorPSDText(inspection.psd, locale) + QLatin1Char(' ') + localizedText("ms²/Hz"),
         .font = readoutFont(QFont::Bold),
         .colour = primary},
        separator,
        {.role = QStringLiteral("cursor.card.bandPower"),
         .text = cursorBandPowerText(inspection.bandPower, locale) + QLatin1Char(' ') + localizedText("ms²"),
         .font = readoutFont(QFont::DemiBold),
         .colour = secondary},
    };
    // The badge is added only when the cursor is on a peak and that peak has a name.
    if (inspection.isPeak && inspection.peakName)
        items << CardItem{.role = QStringLiteral("cursor.card.peakBadge"),
                          .text = peakBadgeText(*inspection.peakName),
                          .font = badgeTextFont(),
                          .colour = Qt::white,
                          .padding = QMarginsF(4, 2, 4, 2),
                          .fill = bandColour,
                          .radius = 3,
                          .symbol = QStringLiteral("star.fill"),
                          .symbolGap = 2};

    constexpr double spacing = 6;
    const QMarginsF padding(8, 4, 8, 4);
    double contentWidth = 0, contentHeight = 0;
    for (const CardItem &item : items) {
        contentWidth += item.width();
        contentHeight = std::max(contentHeight, item.height());
    }
    // The list holds at least six items, so there are always items.size() − 1 gaps and the
    // subtraction cannot underflow.
    contentWidth += spacing * static_cast<double>(items.size() - 1);
    const QSizeF size(contentWidth + padding.left() + padding.right(),
                      contentHeight + padding.top() + padding.bottom());

    // Centred on the rule unless leading or trailing alignment is asked for. Example: ruleX 50 and
    // a width of 120 give left = −10 centred, 50 leading and −70 trailing.
    double left = ruleX - size.width() / 2;
    if (alignment == SpectralInteractionState::AnnotationAlignment::leading) left = ruleX;
    if (alignment == SpectralInteractionState::AnnotationAlignment::trailing) left = ruleX - size.width();
    // Moved sideways to stay within the chart, never up or down.
    if (left + size.width() > chartBounds.right()) left = chartBounds.right() - size.width();
    // The right-edge check runs before the left one, so a card wider than the chart starts at the
    // chart's left edge.
    if (left < chartBounds.left()) left = chartBounds.left();

    CursorInspectionCard card;
    // The card sits kCursorCardSpacing below the plot's bottom, which is the room the frame's
    // bottom inset reserves.
    card.frame = QRectF(QPointF(left, plotBottom + kCursorCardSpacing), size);
    card.marks.push_back(plot::RectMark{QStringLiteral("cursor.card"), card.frame,
                                        withOpacity(windowBackground(), 0.95),
                                        plot::StrokeStyle(withOpacity(bandColour, 0.8), 1), 6});
    // Items are placed left to right at the same spacing used to size the card, each centred
    // vertically on the card.
    double x = card.frame.left() + padding.left();
    const double centreY = card.frame.center().y();
    for (const CardItem &item : items) {
        const QRectF box(x, centreY - item.height() / 2, item.width(), item.height());
        // Only the chip and the badge have a fill; the other items keep the transparent default
        // and get no rectangle.
        if (item.fill.alpha() > 0)
            card.marks.push_back(plot::RectMark{item.role + QStringLiteral(".fill"), box, item.fill,
                                                std::nullopt, item.radius});
        if (item.symbol.isEmpty()) {
            card.marks.push_back(
                plot::TextMark{item.role, item.text, box.center(), Qt::AlignCenter, item.font, item.colour});
        } else {
            // A symbol item becomes an annotation, so the symbol and text are laid out as one line
            // centred on the item's box.
            plot::AnnotationMark content;
            content.role = item.role;
            content.anchor = box.center();
            plot::AnnotationLine line;
            line.spacing = item.symbolGap;
            line.runs = {plot::AnnotationRun::makeSymbol(item.symbol, badgeSymbolFont(), item.colour),
                         plot::AnnotationRun::makeText(item.text, item.font, item.colour)};
            content.box.lines = {line};
            card.marks.push_back(content);
        }
        x += item.width() + spacing;
    }
    return card;
}

plot::Marks powerSpectrumBandMarks(const SpectralBandSlice &slice, const plot::PlotGeometry &g,
                                   const ClinicalTheme::Spectral::BandColors &colours) {
    plot::Marks marks;
    // Each non-finite stretch splits the band into separate polygons. Each run gets its own area
    // down to the zero-value baseline, and one line mark strokes all the runs.
    const QColor colour = ClinicalTheme::Spectral::color(slice.name, colours);
    const QList<QPolygonF> runs = finiteRuns(slice.points, g);
    const double baseline = g.pixelY(0);
    // Each band's area starts at zero, never on top of another band's.
    for (const QPolygonF &run : runs)
        marks.push_back(plot::AreaMark{QStringLiteral("band.area:") + slice.id, run, baseline,
                                       withOpacity(colour, 0.35)});
    marks.push_back(
        plot::LineMark{QStringLiteral("band.line:") + slice.id, runs, plot::StrokeStyle(colour, 1.8)});
    return marks;
}

PowerSpectrumChart powerSpectrumChart(const QRectF &bounds, const ClinicalAnalysisReport &report,
                                      const SpectralInteractionState &interaction,
                                      const ClinicalTheme::Spectral::BandColors &colours,
                                      const FormatLocale &locale) {
    PowerSpectrumChartLayers layers =
        powerSpectrumChartLayers(bounds, report, interaction, colours, locale, /*withBands=*/true);
    // The frame's marks and the under layer come first, then every band in report order, then the
    // over layer, so later marks lie on top.
    PowerSpectrumChart chart{std::move(layers.frame), std::move(layers.under)};
    for (plot::Marks &band : layers.bands)
        for (plot::Mark &mark : band)
            chart.marks.push_back(std::move(mark));
    for (plot::Mark &mark : layers.over)
        chart.marks.push_back(std::move(mark));
    return chart;
}

PowerSpectrumChartLayers powerSpectrumChartLayers(const QRectF &bounds, const ClinicalAnalysisReport &report,
                                                  const SpectralInteractionState &interaction,
                                                  const ClinicalTheme::Spectral::BandColors &colours,
                                                  const FormatLocale &locale, bool withBands) {
    PowerSpectrumChartLayers layers;
    // The value domain comes from the report's largest finite value. The bottom inset reserves the
    // cursor card's height and spacing, so the card never needs to move vertically.
    layers.frame =
        spectrumChartFrame(bounds, automaticValueDomain(powerSpectrumValueMaximum(report)),
                           {kPowerSpectrumTopInset, kCursorCardSpacing + cursorInspectionCardHeight()});
    layers.under = spectrumAxisMarks(layers.frame);
    const plot::PlotGeometry &g = layers.frame.geometry;
    const QRectF plot = g.plotRect();
    // With a degenerate plot, only the frame and the axis marks are returned; there are no bands,
    // labels or pointer area.
    if (plot.width() <= 0 || plot.height() <= 0) return layers;
    // Drawing stays inside the plot's 0–0.5 Hz; the labels attached to it may reach beyond.
    layers.under.push_back(plot::ClipMark{plot});
    if (withBands)
        for (const SpectralBandSlice &slice : report.spectralBands())
            layers.bands.push_back(powerSpectrumBandMarks(slice, g, colours));
    plot::Marks &marks = layers.over;
    // Each label is pushed between unclip() and clipToPlot(), so everything else in the over layer
    // stays clipped.
    const auto clipToPlot = [&] { marks.push_back(plot::ClipMark{plot}); };
    const auto unclip = [&] { marks.push_back(plot::ClipMark{std::nullopt}); };

    // What a peak label must not cover: the tag of an active cutoff, the breathing label and the
    // other peak's label. Peak labels stay within the plot's width.
    QList<QRectF> obstacles;
    // Only the tags of active cutoffs are obstacles, because only those tags are drawn below.
    for (const CutoffRuleEntry &entry : cutoffRuleEntries(interaction, colours))
        if (isCutoffActive(entry.boundary, interaction))
            obstacles.push_back(plot::annotationFrame(cutoffTag(entry, g)));
    const std::optional<SpectralPoint> breathing = report.respirationPeakPoint();
    std::optional<plot::AnnotationMark> breathingLabel;
    // The breathing label is built here only while respiration is hovered and a respiration result
    // exists. It is made early so that the peak labels avoid it, but it is pushed later with the
    // breathing rule.
    if (breathing && interaction.isHoveringRespiration && report.respiration()) {
        plot::AnnotationMark label;
        label.role = QStringLiteral("breathing.label");
        label.anchor = QPointF(g.pixelX(breathing->freq), plot.top());
        label.position = plot::AnnotationPosition::top;
        label.spacing = 6;
        label.box = respirationRateLabelBox(breathing->freq, report.respiration()->respirationRateCpm,
                                            report.respiration()->isSlowBreathingBias);
        label.keepInside = bounds;
        obstacles.push_back(plot::annotationFrame(label));
        breathingLabel = label;
    }
    // Peak labels may use the height from the chart's top down to the plot's bottom, but only the
    // plot's width.
    const QRectF peakLabelRoom(plot.left(), bounds.top(), plot.width(), plot.bottom() - bounds.top());

    constexpr double peakArea = 50;
    const struct {
        std::optional<SpectralPoint> point;
        const char *name;
        const char *label;
        QColor colour;
    } peaks[] = {{report.lfPeakPoint(), "LF", QT_TRANSLATE_NOOP("Rythmora", "LF Peak"), colours.lf},
                 {report.hfPeakPoint(), "HF", QT_TRANSLATE_NOOP("Rythmora", "HF Peak"), colours.hf}};
    for (const auto &peak : peaks) {
        // A missing peak, or one whose PSD is not finite, gets no point and no label.
        if (!peak.point || !std::isfinite(peak.point->psd)) continue;
        const QString role = QStringLiteral("peak.") + QLatin1String(peak.name);
        marks.push_back(plot::PointMark{role + QStringLiteral(".point"),
                                        {g.toPixel(peak.point->freq, peak.point->psd)},
                                        peakArea,
                                        peak.colour});
        unclip();
        plot::AnnotationMark label = peakLabel(role + QStringLiteral(".label"), localizedText(peak.label),
                                               *peak.point, peak.colour, g, peakArea, peakLabelRoom);
        // The label is moved clear of the existing obstacles and then becomes one itself, so the
        // HF label avoids the LF label.
        label.offset += plot::offsetClearOf(plot::annotationFrame(label), obstacles, peakLabelRoom, 2);
        obstacles.push_back(plot::annotationFrame(label));
        marks.push_back(label);
        clipToPlot();
    }

    // The breathing rule is drawn whenever a respiration peak exists; hovering only makes it fully
    // opaque and 2.0 wide instead of 1.6.
    if (breathing) {
        const bool hovering = interaction.isHoveringRespiration;
        const QColor indigo = systemColor(SystemColor::indigo);
        const double x = g.pixelX(breathing->freq);
        marks.push_back(plot::RuleMark{
            QStringLiteral("breathing.rule"), QLineF(x, plot.top(), x, plot.bottom()),
            plot::StrokeStyle(withOpacity(indigo, hovering ? 1.0 : 0.85), hovering ? 2.0 : 1.6, {4, 3})});
        if (breathingLabel) {
            unclip();
            marks.push_back(*breathingLabel);
            clipToPlot();
        }
        if (std::isfinite(breathing->psd))
            marks.push_back(plot::PointMark{QStringLiteral("breathing.point"),
                                            {g.toPixel(breathing->freq, breathing->psd)},
                                            hovering ? 65.0 : 50.0,
                                            indigo});
    }

    if (const std::optional<SpectralCursorInspection> &inspection = interaction.cursorInspection) {
        const QColor colour = ClinicalTheme::Spectral::color(inspection->band.name, colours);
        const double x = g.pixelX(inspection->freq);
        marks.push_back(
            plot::RuleMark{QStringLiteral("cursor.rule"), QLineF(x, plot.top(), x, plot.bottom()),
                           plot::StrokeStyle(withOpacity(secondaryForeground(), 0.75), 1.2, {4, 3})});
        unclip();
        CursorInspectionCard card = cursorInspectionCard(*inspection, interaction.cursorAlignment, x,
                                                         plot.bottom(), bounds, colour, locale);
        // The card lies over the axis labels beneath it: those are left out rather than drawn under it.
        std::erase_if(layers.under, [&](const plot::Mark &mark) {
            const auto *text = std::get_if<plot::TextMark>(&mark);
            if (!text || !text->role.startsWith(QLatin1String("axis."))) return false;
            const QRectF rect = plot::textMarkRect(*text);
            if (!rect.intersects(card.frame)) return false;
            layers.pointerArea.push_back(rect);
            return true;
        });
        // Uses the same area of 65 as the cursor point pushed below, so the pointer square covers
        // that dot.
        const double pointRadius = plot::pointRadius(65);
        // The pointer area collects a 2-pixel strip along the rule, the card's frame and the
        // point's square; every rectangle is then grown by 3 on each side.
        layers.pointerArea.push_back(QRectF(x - 1, plot.top(), 2, plot.height()));
        layers.pointerArea.push_back(card.frame);
        if (std::isfinite(inspection->psd))
            layers.pointerArea.push_back(QRectF(g.toPixel(inspection->freq, inspection->psd), QSizeF())
                                             .adjusted(-pointRadius, -pointRadius, pointRadius, pointRadius));
        // Antialiased edges and strokes reach a little beyond each shape.
        for (QRectF &rect : layers.pointerArea)
            rect.adjust(-3, -3, 3, 3);
        // The card's marks are pushed while clipping is off, because the card lies below the plot.
        for (plot::Mark &mark : card.marks)
            marks.push_back(std::move(mark));
        clipToPlot();
        if (std::isfinite(inspection->psd))
            marks.push_back(plot::PointMark{
                QStringLiteral("cursor.point"), {g.toPixel(inspection->freq, inspection->psd)}, 65, colour});
    }

    // Cutoff rules come last in the over layer, so they lie above the peaks, the breathing marks
    // and the cursor. An active rule is opaque, 2.0 wide and dashed 5/2; the others are 0.7
    // opaque, 1.5 wide and dashed 4/3.
    for (const CutoffRuleEntry &entry : cutoffRuleEntries(interaction, colours)) {
        const bool active = isCutoffActive(entry.boundary, interaction);
        const double x = g.pixelX(entry.frequency);
        marks.push_back(plot::RuleMark{
            QStringLiteral("cutoff.") + boundaryName(entry.boundary), QLineF(x, plot.top(), x, plot.bottom()),
            active ? plot::StrokeStyle(entry.colour, 2.0, {5, 2})
                   : plot::StrokeStyle(withOpacity(entry.colour, 0.7), 1.5, {4, 3})});
        if (active) {
            // Never cut: near either end the tag may reach past the plot.
            unclip();
            marks.push_back(cutoffTag(entry, g));
            clipToPlot();
        }
    }
    // The layers end with clipping off, so nothing drawn after them inherits the plot clip.
    unclip();
    return layers;
}

} // namespace rythmora
