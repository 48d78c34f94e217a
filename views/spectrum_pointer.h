// The pointer layer of the power-spectrum chart: pointer positions become frequencies, a press
// near a cutoff grabs it, and hover, press, drag and release reach the analysis session in a fixed
// order. The rules of the interaction (what is hovered, how a dragged cutoff moves, the read-out)
// are the session's; this layer only feeds it frequencies and sets the mouse cursor from its state.
#pragma once

#include "model/frequency_band_cutoffs.h"
#include "model/spectral_interaction_state.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace rythmora {

class ClinicalAnalysisSession;

// What the pointer layer uses of an analysis session; a fake stands in for it in tests.
class SpectralPointerTarget {
  public:
    virtual ~SpectralPointerTarget() = default;
    virtual const SpectralInteractionState &spectralInteraction() const = 0;
    virtual void handleSpectralHover(std::optional<double> frequency) = 0;
    virtual void handleSpectralDragStart(double frequency) = 0;
    virtual void handleSpectralDragUpdate(double frequency) = 0;
    virtual void handleSpectralDragEnd(std::optional<double> frequency) = 0;
};

// The real session behind the interface. The session must outlive it.
class SessionSpectralPointerTarget final : public SpectralPointerTarget {
  public:
    explicit SessionSpectralPointerTarget(ClinicalAnalysisSession &session) : session_(session) {}
    const SpectralInteractionState &spectralInteraction() const override;
    void handleSpectralHover(std::optional<double> frequency) override;
    void handleSpectralDragStart(double frequency) override;
    void handleSpectralDragUpdate(double frequency) override;
    void handleSpectralDragEnd(std::optional<double> frequency) override;

  private:
    ClinicalAnalysisSession &session_;
};

enum class SpectrumPointerCursor { arrow, resizeLeftRight };

// The frequency at an x position: linear from 0 Hz at the plot's left edge to 0.5 Hz at its right
// edge, clamped to that range outside the plot. None before the plot is laid out or when it has
// no width.
std::optional<double> spectrumChartFrequency(const std::optional<QRectF> &plotRect, double x);

// The cutoff a press at f grabs: the nearest within the grab distance (inclusive), the lower
// boundary on a tie. None when every cutoff is farther.
std::optional<BandCutoffBoundary> nearestCutoffBoundary(const FrequencyBandCutoffs &cutoffs,
                                                        double frequency);

// Holds no pointer state: everything is read back from the session after each call.
class SpectrumPointerController {
  public:
    using CursorSetter = std::function<void(SpectrumPointerCursor)>;

    SpectrumPointerController(SpectralPointerTarget &target, CursorSetter setCursor);

    // In the layer's own coordinates; none until the chart has been laid out.
    void setPlotRect(std::optional<QRectF> plotRect) { plotRect_ = plotRect; }
    const std::optional<QRectF> &plotRect() const { return plotRect_; }

    std::optional<double> chartFrequency(double x) const { return spectrumChartFrequency(plotRect_, x); }
    std::optional<BandCutoffBoundary> nearestCutoffBoundary(double frequency) const;

    // Every change of a press-drag, from the press itself on, with the press position.
    void handleSpectrumDragChanged(QPointF start, QPointF current);
    void handleSpectrumDragEnded(QPointF location);
    // The pointer moved without a button inside the layer, or left it.
    void handleSpectrumHoverActive(QPointF point);
    void handleSpectrumHoverEnded();
    void updateSpectrumHover(QPointF point);

  private:
    bool isDragging() const { return target_.spectralInteraction().isDragging(); }

    SpectralPointerTarget &target_;
    CursorSetter setCursor_;
    std::optional<QRectF> plotRect_;
};

} // namespace rythmora
