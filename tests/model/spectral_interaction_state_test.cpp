/*
 * Tests the value semantics of the spectral view's interaction state. idle() must equal an
 * explicit all-at-rest state, equality must see every field down to one cutoff digit and the
 * readout's optional peak name, and drag queries must answer per band boundary. The helpers fill
 * only a few fields with designated initializers and leave the rest at their defaults.
 */
#include "model/spectral_interaction_state.h"

#include <gtest/gtest.h>

using namespace rythmora;

using State = SpectralInteractionState;

namespace {

// The peak flag follows whether a name is given, so nullopt gives a readout without a peak.
SpectralCursorInspection readout(std::optional<QString> peakName) {
    return {26 / 256.0, 12.5, FrequencyBand{"LF", 0.04, 0.15}, 340.0, peakName.has_value(), peakName};
}

// Only cursorInspection is set. Because hovering(nullopt) equals idle(), the defaults must be the
// resting state.
State hovering(std::optional<SpectralCursorInspection> inspection) {
    return {.cursorInspection = inspection};
}

// The middle provisional cutoff is 0.17 instead of idle's 0.15, so a drag state also differs in
// its cutoffs.
State dragging(BandCutoffBoundary boundary) {
    return {.dragTarget = State::DragTarget::cutoff(boundary),
            .hoveredCutoff = boundary,
            .cursorAffordance = State::CursorAffordance::horizontalResize,
            .provisionalCutoffs = {0.04, 0.17, 0.40}};
}

} // namespace

TEST(SpectralInteractionStateTest, IdleEqualsTheSameFieldsAndDiffersInAnyCutoffDigit) {
    // Spelled out, so that a default drifting from the resting state shows here.
    const State atRest{.dragTarget = State::DragTarget::none(),
                       .hoveredCutoff = std::nullopt,
                       .cursorAffordance = State::CursorAffordance::defaultArrow,
                       .cursorInspection = std::nullopt,
                       .cursorAlignment = State::AnnotationAlignment::center,
                       .provisionalCutoffs = {0.04, 0.15, 0.40},
                       .isHoveringRespiration = false};
    EXPECT_EQ(State::idle(), atRest);
    EXPECT_EQ(State::idle(), hovering(std::nullopt));
    // A change of 1e-7 in the last cutoff breaks equality, so the cutoffs are compared exactly,
    // without tolerance.
    const State shifted{.provisionalCutoffs = {0.04, 0.15, 0.4000001}};
    EXPECT_NE(State::idle(), shifted);
}

TEST(SpectralInteractionStateTest, DraggingIsPerBoundary) {
    const State drag = dragging(BandCutoffBoundary::hfVhf);
    EXPECT_TRUE(drag.isDragging());
    // Without an argument, isDragging is true for any drag target; with a boundary, it is true
    // only for that boundary.
    EXPECT_TRUE(drag.isDragging(BandCutoffBoundary::hfVhf));
    EXPECT_FALSE(drag.isDragging(BandCutoffBoundary::lfHf));
    EXPECT_FALSE(State::idle().isDragging());
    EXPECT_FALSE(State::idle().isDragging(BandCutoffBoundary::lfHf));
    // Drag states that differ only in the boundary being dragged are unequal.
    EXPECT_NE(dragging(BandCutoffBoundary::lfHf), drag);
    EXPECT_NE(State::DragTarget::none(), State::DragTarget::cutoff(BandCutoffBoundary::vlfLf));
}

TEST(SpectralInteractionStateTest, ReadOutsWithDifferentPeakNamesDiffer) {
    EXPECT_NE(readout(QStringLiteral("LF")), readout(QStringLiteral("HF")));
    EXPECT_NE(readout(QStringLiteral("LF")), readout(std::nullopt));
    EXPECT_NE(hovering(readout(QStringLiteral("LF"))), hovering(readout(QStringLiteral("HF"))));
    EXPECT_NE(hovering(readout(std::nullopt)), hovering(std::nullopt));
    EXPECT_EQ(hovering(readout(QStringLiteral("LF"))), hovering(readout(QStringLiteral("LF"))));
}
