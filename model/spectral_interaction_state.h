// What the pointer is doing over the power-spectrum chart of one analysis session. The session
// replaces the whole value on every pointer event; the spectrum view only reads it. Never stored.
#pragma once

#include "model/frequency_band_cutoffs.h"
#include "model/spectral_cursor_inspection.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace rythmora {

class SpectralInteractionState {
  public:
    // The cutoff being dragged, or none.
    class DragTarget {
      public:
        static DragTarget none() { return DragTarget(std::nullopt); }
        static DragTarget cutoff(BandCutoffBoundary boundary) { return DragTarget(boundary); }

        bool isNone() const { return !boundary_; }
        const std::optional<BandCutoffBoundary> &boundary() const { return boundary_; }

        friend bool operator==(const DragTarget &, const DragTarget &) = default;

      private:
        explicit DragTarget(std::optional<BandCutoffBoundary> boundary) : boundary_(boundary) {}
        std::optional<BandCutoffBoundary> boundary_;
    };

    enum class CursorAffordance { defaultArrow, horizontalResize };
    enum class AnnotationAlignment { leading, center, trailing };

    // Largest pointer distance at which a cutoff counts as hovered, and at which a press grabs it.
    static constexpr double cutoffHoverTolerance = 0.02; // Hz
    static constexpr double cutoffGrabTolerance = 0.025; // Hz

    SpectralInteractionState(DragTarget dragTarget, std::optional<BandCutoffBoundary> hoveredCutoff,
                             CursorAffordance cursorAffordance,
                             std::optional<SpectralCursorInspection> cursorInspection,
                             AnnotationAlignment cursorAlignment, FrequencyBandCutoffs provisionalCutoffs,
                             bool isHoveringRespiration)
        : dragTarget_(dragTarget), hoveredCutoff_(hoveredCutoff), cursorAffordance_(cursorAffordance),
          cursorInspection_(std::move(cursorInspection)), cursorAlignment_(cursorAlignment),
          provisionalCutoffs_(provisionalCutoffs), isHoveringRespiration_(isHoveringRespiration) {}

    // At rest with the standard cutoffs.
    static SpectralInteractionState idle() {
        return {DragTarget::none(),
                std::nullopt,
                CursorAffordance::defaultArrow,
                std::nullopt,
                AnnotationAlignment::center,
                FrequencyBandCutoffs::taskForceStandard(),
                false};
    }

    const DragTarget &dragTarget() const { return dragTarget_; }
    const std::optional<BandCutoffBoundary> &hoveredCutoff() const { return hoveredCutoff_; }
    CursorAffordance cursorAffordance() const { return cursorAffordance_; }
    const std::optional<SpectralCursorInspection> &cursorInspection() const { return cursorInspection_; }
    AnnotationAlignment cursorAlignment() const { return cursorAlignment_; }
    // During a drag these move with the pointer and are what the analysis uses.
    const FrequencyBandCutoffs &provisionalCutoffs() const { return provisionalCutoffs_; }
    bool isHoveringRespiration() const { return isHoveringRespiration_; }

    bool isDragging() const { return !dragTarget_.isNone(); }
    bool isDragging(BandCutoffBoundary boundary) const { return dragTarget_.boundary() == boundary; }

    friend bool operator==(const SpectralInteractionState &, const SpectralInteractionState &) = default;

  private:
    DragTarget dragTarget_;
    std::optional<BandCutoffBoundary> hoveredCutoff_;
    CursorAffordance cursorAffordance_;
    std::optional<SpectralCursorInspection> cursorInspection_;
    AnnotationAlignment cursorAlignment_;
    FrequencyBandCutoffs provisionalCutoffs_;
    bool isHoveringRespiration_;
};

size_t qHash(SpectralInteractionState::CursorAffordance affordance, size_t seed = 0) noexcept;
size_t qHash(SpectralInteractionState::AnnotationAlignment alignment, size_t seed = 0) noexcept;

} // namespace rythmora
