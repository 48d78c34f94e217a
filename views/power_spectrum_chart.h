// The power spectrum of the spectrum tab as plot marks, in drawing order: axes, the four bands'
// areas and lines, the LF and HF peaks, the breathing marker, the cursor read-out and the three
// cutoff rules. Built afresh for every report and pointer state; the widget paints the list and
// the report's spectrum can be drawn the same way on any painter.
#pragma once

#include "charts/plot_marks.h"
#include "model/clinical_analysis_report.h"
#include "model/spectral_interaction_state.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "views/spectrum_chart_model.h"

#include <QColor>
#include <QRectF>

#include <array>

namespace rythmora {

// Room above the plot for the breathing label and the peak labels.
inline constexpr double kPowerSpectrumTopInset = 24;
// The read-out card hangs this far below the plot.
inline constexpr double kCursorCardSpacing = 4;

struct CutoffRuleEntry {
    BandCutoffBoundary boundary;
    double frequency;
    QColor colour;
};

// The three rules at the provisional cutoffs (which follow a drag before it is committed), each in
// the colour of the band below it.
std::array<CutoffRuleEntry, 3> cutoffRuleEntries(const SpectralInteractionState &interaction,
                                                 const ClinicalTheme::Spectral::BandColors &colours);

// The dragged cutoff; without a drag, the hovered one.
bool isCutoffActive(BandCutoffBoundary boundary, const SpectralInteractionState &interaction);

// The largest finite value the chart draws: band points, peaks and the breathing point.
double powerSpectrumValueMaximum(const ClinicalAnalysisReport &report);

struct PowerSpectrumChart {
    SpectrumChartFrame frame;
    plot::Marks marks;
};

PowerSpectrumChart powerSpectrumChart(const QRectF &bounds, const ClinicalAnalysisReport &report,
                                      const SpectralInteractionState &interaction,
                                      const ClinicalTheme::Spectral::BandColors &colours,
                                      const FormatLocale &locale = FormatLocale::current());

// The chart in parts, for a painter that keeps the bands drawn between paints: the axes and the
// plot's clip, then each band's areas and line, then everything over them. Painted in this order
// (the plot's clip set again before `over`) they draw what powerSpectrumChart's marks draw; without
// bands, `bands` is left empty.
// `pointerArea` holds what the pointer's read-out covers: its rule, point and card, and the axis
// labels the card hides. A chart whose read-out alone moved differs from the one before only there.
struct PowerSpectrumChartLayers {
    SpectrumChartFrame frame;
    plot::Marks under;
    QList<plot::Marks> bands;
    plot::Marks over;
    QList<QRectF> pointerArea;
};
PowerSpectrumChartLayers powerSpectrumChartLayers(const QRectF &bounds, const ClinicalAnalysisReport &report,
                                                  const SpectralInteractionState &interaction,
                                                  const ClinicalTheme::Spectral::BandColors &colours,
                                                  const FormatLocale &locale, bool withBands);

// The two states differ in the pointer's read-out alone (where it is, what it reads, how its card
// is aligned): the chart changes only within the read-outs' areas.
bool onlyReadoutDiffers(const SpectralInteractionState &a, const SpectralInteractionState &b);

// One band's areas and line in the chart's geometry.
plot::Marks powerSpectrumBandMarks(const SpectralBandSlice &slice, const plot::PlotGeometry &g,
                                   const ClinicalTheme::Spectral::BandColors &colours);

// The read-out card under the plot at the cursor: its marks (background first) and its frame.
struct CursorInspectionCard {
    QRectF frame;
    plot::Marks marks;
};
CursorInspectionCard cursorInspectionCard(const SpectralCursorInspection &inspection,
                                          SpectralInteractionState::AnnotationAlignment alignment,
                                          double ruleX, double plotBottom, const QRectF &chartBounds,
                                          const QColor &bandColour,
                                          const FormatLocale &locale = FormatLocale::current());
// Its height, for the room the chart leaves under the plot.
double cursorInspectionCardHeight();

} // namespace rythmora
