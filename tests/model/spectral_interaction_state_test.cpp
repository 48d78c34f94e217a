#include "model/spectral_interaction_state.h"

#include <gtest/gtest.h>

using namespace rythmora;

using State = SpectralInteractionState;

namespace {

SpectralCursorInspection readout(std::optional<QString> peakName) {
    return {26 / 256.0, 12.5, FrequencyBand{"LF", 0.04, 0.15}, 340.0, peakName.has_value(), peakName};
}

State hovering(std::optional<SpectralCursorInspection> inspection) {
    return {State::DragTarget::none(),
            std::nullopt,
            State::CursorAffordance::defaultArrow,
            inspection,
            State::AnnotationAlignment::center,
            FrequencyBandCutoffs::taskForceStandard(),
            false};
}

State dragging(BandCutoffBoundary boundary) {
    return {State::DragTarget::cutoff(boundary),
            boundary,
            State::CursorAffordance::horizontalResize,
            std::nullopt,
            State::AnnotationAlignment::center,
            {0.04, 0.17, 0.40},
            false};
}

} // namespace

TEST(SpectralInteractionStateTest, IdleEqualsTheSameFieldsAndDiffersInAnyCutoffDigit) {
    EXPECT_EQ(State::idle(), hovering(std::nullopt));
    const State shifted(State::DragTarget::none(), std::nullopt, State::CursorAffordance::defaultArrow,
                        std::nullopt, State::AnnotationAlignment::center, {0.04, 0.15, 0.4000001}, false);
    EXPECT_NE(State::idle(), shifted);
}

TEST(SpectralInteractionStateTest, DraggingIsPerBoundary) {
    const State drag = dragging(BandCutoffBoundary::hfVhf);
    EXPECT_TRUE(drag.isDragging());
    EXPECT_TRUE(drag.isDragging(BandCutoffBoundary::hfVhf));
    EXPECT_FALSE(drag.isDragging(BandCutoffBoundary::lfHf));
    EXPECT_FALSE(State::idle().isDragging());
    EXPECT_FALSE(State::idle().isDragging(BandCutoffBoundary::lfHf));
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
