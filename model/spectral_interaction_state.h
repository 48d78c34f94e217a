// What the pointer is doing over the power-spectrum chart of one analysis session. The session
// replaces the whole value on every pointer event; the spectrum view only reads it. Never stored.
#pragma once

#include "model/frequency_band_cutoffs.h"
#include "model/spectral_cursor_inspection.h"

#include <cstddef>
#include <optional>

namespace rythmora {

struct SpectralInteractionState {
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

    // Every field left out is as at rest.
    DragTarget dragTarget = DragTarget::none();
    std::optional<BandCutoffBoundary> hoveredCutoff = {};
    CursorAffordance cursorAffordance = CursorAffordance::defaultArrow;
    std::optional<SpectralCursorInspection> cursorInspection = {};
    AnnotationAlignment cursorAlignment = AnnotationAlignment::center;
    // During a drag these move with the pointer and are what the analysis uses.
    FrequencyBandCutoffs provisionalCutoffs = FrequencyBandCutoffs::taskForceStandard();
    bool isHoveringRespiration = false;

    // At rest with the standard cutoffs.
    static SpectralInteractionState idle() { return {}; }

    bool isDragging() const { return !dragTarget.isNone(); }
    bool isDragging(BandCutoffBoundary boundary) const { return dragTarget.boundary() == boundary; }

    friend bool operator==(const SpectralInteractionState &, const SpectralInteractionState &) = default;
};

size_t qHash(SpectralInteractionState::CursorAffordance affordance, size_t seed = 0) noexcept;
size_t qHash(SpectralInteractionState::AnnotationAlignment alignment, size_t seed = 0) noexcept;

} // namespace rythmora
