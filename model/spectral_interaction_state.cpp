/*
 * Hashes the two pointer enums of the spectrum interaction state by their integer value, so they
 * can key Qt hash containers.
 */
#include "model/spectral_interaction_state.h"

#include <QHashFunctions>

namespace rythmora {

size_t qHash(SpectralInteractionState::CursorAffordance affordance, size_t seed) noexcept {
    return ::qHash(static_cast<int>(affordance), seed);
}

size_t qHash(SpectralInteractionState::AnnotationAlignment alignment, size_t seed) noexcept {
    return ::qHash(static_cast<int>(alignment), seed);
}

} // namespace rythmora
