/*
 * Turns pointer positions on the power-spectrum chart into frequencies and forwards them to a
 * SpectralPointerTarget, whose session adapter passes each call straight through. The free
 * functions map an x position onto the frequency axis and pick the cutoff a press can grab. The
 * controller decides for each event whether it is a drag start, a drag update, a hover or a drag
 * end. It keeps only the plot rectangle; whether a drag is under way is read back from the
 * target's interaction state, so a call can change the answer within the same event.
 */
#include "views/spectrum_pointer.h"

#include "session/clinical_analysis_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rythmora {

const SpectralInteractionState &SessionSpectralPointerTarget::spectralInteraction() const {
    return session_.spectralInteraction();
}
void SessionSpectralPointerTarget::handleSpectralHover(std::optional<double> frequency) {
    session_.handleSpectralHover(frequency);
}
void SessionSpectralPointerTarget::handleSpectralDragStart(double frequency) {
    session_.handleSpectralDragStart(frequency);
}
void SessionSpectralPointerTarget::handleSpectralDragUpdate(double frequency) {
    session_.handleSpectralDragUpdate(frequency);
}
void SessionSpectralPointerTarget::handleSpectralDragEnd(std::optional<double> frequency) {
    session_.handleSpectralDragEnd(frequency);
}

// Example: a plot with left edge 100 and width 200 maps x = 150 to a quarter of
// kSpectrumTopFrequency. It maps x = 50 to 0 and x = 400 to the full top frequency.
std::optional<double> spectrumChartFrequency(const std::optional<QRectF> &plotRect, double x) {
    if (!plotRect) return std::nullopt;
    const double width = plotRect->width();
    // A NaN position or width has no frequency either.
    if (!(width > 0) || std::isnan(x)) return std::nullopt;
    double offset = x - plotRect->left();
    // Checking NaN first matters: a NaN offset would slip past both this test and std::min.
    if (offset <= 0) offset = 0;
    offset = std::min(offset, width);
    return kSpectrumTopFrequency * offset / width;
}

std::optional<BandCutoffBoundary> nearestCutoffBoundary(const FrequencyBandCutoffs &cutoffs,
                                                        double frequency) {
    // Walks the three cutoffs in ascending order, keeping the closest so far. Example with cutoffs
    // 0.04, 0.15 and 0.4 and f = 0.1: 0.06 > 0.05 picks lfHf, 0.05 < 0.3 keeps it, and lfHf is
    // returned only if 0.05 is within the grab tolerance.
    BandCutoffBoundary best = BandCutoffBoundary::vlfLf;
    double bestFrequency = cutoffs.vlfLfCutoff;
    // Strict comparisons: a tie keeps the lower boundary.
    if (std::fabs(frequency - bestFrequency) > std::fabs(frequency - cutoffs.lfHfCutoff)) {
        best = BandCutoffBoundary::lfHf;
        bestFrequency = cutoffs.lfHfCutoff;
    }
    if (std::fabs(frequency - bestFrequency) > std::fabs(frequency - cutoffs.hfVhfCutoff)) {
        best = BandCutoffBoundary::hfVhf;
        bestFrequency = cutoffs.hfVhfCutoff;
    }
    if (std::fabs(frequency - bestFrequency) <= SpectralInteractionState::cutoffGrabTolerance) return best;
    return std::nullopt;
}

SpectrumPointerController::SpectrumPointerController(SpectralPointerTarget &target, CursorSetter setCursor)
    : target_(target), setCursor_(std::move(setCursor)) {}

std::optional<BandCutoffBoundary> SpectrumPointerController::nearestCutoffBoundary(double frequency) const {
    // Compares against the provisional cutoffs in the target's interaction state, not a copy held
    // here.
    return rythmora::nearestCutoffBoundary(target_.spectralInteraction().provisionalCutoffs, frequency);
}

void SpectrumPointerController::handleSpectrumDragChanged(QPointF start, QPointF current) {
    // Both the press and the current position must map to a frequency. Before the plot is laid out
    // the event does nothing.
    const std::optional<double> pressed = chartFrequency(start.x());
    if (!pressed) return;
    const std::optional<double> now = chartFrequency(current.x());
    if (!now) return;
    // The press frequency, not the cutoff's: the session finds the cutoff again by its own rule.
    if (!isDragging() && nearestCutoffBoundary(*pressed)) target_.handleSpectralDragStart(*pressed);
    // Read again after a possible drag start: if the session accepted it, this same event already
    // sends the first update. A press that grabbed nothing acts as plain hover for the whole
    // gesture.
    if (isDragging())
        target_.handleSpectralDragUpdate(*now);
    else
        target_.handleSpectralHover(*now);
}

void SpectrumPointerController::handleSpectrumDragEnded(QPointF location) {
    // May be none. The target then gets a drag end or hover without a frequency.
    const std::optional<double> released = chartFrequency(location.x());
    if (isDragging())
        target_.handleSpectralDragEnd(released);
    else
        target_.handleSpectralHover(released);
    // Runs after the drag has ended, so hover and cursor are worked out afresh for the release
    // point.
    updateSpectrumHover(location);
}

void SpectrumPointerController::handleSpectrumHoverActive(QPointF point) {
    // The drag owns the pointer until the release.
    if (isDragging()) return;
    updateSpectrumHover(point);
}

void SpectrumPointerController::handleSpectrumHoverEnded() {
    if (isDragging()) return;
    target_.handleSpectralHover(std::nullopt);
    if (setCursor_) setCursor_(SpectrumPointerCursor::arrow);
}

void SpectrumPointerController::updateSpectrumHover(QPointF point) {
    // Without a plot rectangle neither the hover nor the cursor is touched.
    if (!plotRect_) return;
    const std::optional<double> frequency = chartFrequency(point.x());
    // The contains test matters because chartFrequency clamps outside points to an edge frequency.
    // Without it, a point outside the plot would still hover an edge.
    if (plotRect_->contains(point) && frequency) {
        target_.handleSpectralHover(*frequency);
        // The cursor follows the state the session published after handling this hover, so the
        // session decides the resize affordance.
        const bool resize = target_.spectralInteraction().cursorAffordance ==
                            SpectralInteractionState::CursorAffordance::horizontalResize;
        if (setCursor_)
            setCursor_(resize ? SpectrumPointerCursor::resizeLeftRight : SpectrumPointerCursor::arrow);
        return;
    }
    target_.handleSpectralHover(std::nullopt);
    if (setCursor_) setCursor_(SpectrumPointerCursor::arrow);
}

} // namespace rythmora
