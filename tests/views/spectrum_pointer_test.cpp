/*
 * Tests the spectrum pointer layer: the mapping from plot x to frequency, the rule for grabbing
 * the nearest band cutoff, and the calls and cursor changes SpectrumPointerController makes for
 * scripted gestures. FakeTarget logs each session call as text with three decimals and keeps a
 * SpectralInteractionState for the controller to read back. Harness joins a FakeTarget to a
 * controller over a fixed plot. The scripts compare the logs and cursor lists exactly, so an
 * extra, missing or reordered call fails.
 */
#include "views/spectrum_pointer.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

using namespace rythmora;

namespace {

// Records every session call and keeps just enough of the session's rules (grab within 0.025 Hz,
// hover resize within 0.02 Hz, drag state until the end) for the layer to read back.
class FakeTarget final : public SpectralPointerTarget {
  public:
    QStringList calls;

    const SpectralInteractionState &spectralInteraction() const override { return state_; }

    // During a drag the hover is only logged. Otherwise a cutoff counts as hovered only within
    // cutoffHoverTolerance: 0.16 Hz is 0.01 from 0.15 and gives the resize cursor, while 0.173 is
    // 0.023 away and gives the arrow.
    void handleSpectralHover(std::optional<double> f) override {
        calls << (f ? QStringLiteral("hover %1").arg(*f, 0, 'f', 3) : QStringLiteral("hover none"));
        if (state_.isDragging()) return;
        std::optional<BandCutoffBoundary> hovered;
        if (f) {
            const auto near = nearestCutoffBoundary(state_.provisionalCutoffs, *f);
            if (near && distance(*near, *f) <= SpectralInteractionState::cutoffHoverTolerance) hovered = near;
        }
        setState(SpectralInteractionState::DragTarget::none(), hovered);
    }
    void handleSpectralDragStart(double f) override {
        calls << QStringLiteral("start %1").arg(f, 0, 'f', 3);
        // A press grabs whatever boundary nearestCutoffBoundary returns, which reaches 0.025 Hz,
        // and also marks it hovered. When nothing is grabbed, the state stays as it was.
        if (const auto b = nearestCutoffBoundary(state_.provisionalCutoffs, f))
            setState(SpectralInteractionState::DragTarget::cutoff(*b), b);
    }
    // Updates move no cutoff, so later hovers and grabs are measured against the same cutoffs.
    void handleSpectralDragUpdate(double f) override {
        calls << QStringLiteral("update %1").arg(f, 0, 'f', 3);
    }
    void handleSpectralDragEnd(std::optional<double> f) override {
        calls << (f ? QStringLiteral("end %1").arg(*f, 0, 'f', 3) : QStringLiteral("end none"));
        setState(SpectralInteractionState::DragTarget::none(), std::nullopt);
    }

  private:
    // The final branch covers hfVhf, the only boundary left.
    double distance(BandCutoffBoundary b, double f) const {
        const FrequencyBandCutoffs &c = state_.provisionalCutoffs;
        const double at = b == BandCutoffBoundary::vlfLf  ? c.vlfLfCutoff
                          : b == BandCutoffBoundary::lfHf ? c.lfHfCutoff
                                                          : c.hfVhfCutoff;
        return std::fabs(f - at);
    }
    void setState(SpectralInteractionState::DragTarget target, std::optional<BandCutoffBoundary> hovered) {
        state_.dragTarget = target;
        state_.hoveredCutoff = hovered;
        state_.cursorAffordance = hovered ? SpectralInteractionState::CursorAffordance::horizontalResize
                                          : SpectralInteractionState::CursorAffordance::defaultArrow;
    }

    // The scripts press beside this default state's provisional cutoffs, so they rely on those
    // defaults.
    SpectralInteractionState state_;
};

// A plot 500 wide starting at x = 40: one point is 0.001 Hz.
const QRectF kPlot(40, 10, 500, 200);
// 0.25 Hz maps to x = 290, the middle of the plot.
double xAt(double hz) { return 40 + hz * 1000; }
QPointF at(double hz, double y = 100) { return {xAt(hz), y}; }

struct Harness {
    FakeTarget target;
    QStringList cursors;
    // Records each cursor change in order, as "arrow" or "resize".
    SpectrumPointerController controller{target, [this](SpectrumPointerCursor c) {
                                             cursors
                                                 << (c == SpectrumPointerCursor::arrow ? "arrow" : "resize");
                                         }};
    // Without a plot rect, the controller takes the path tested in the last test below.
    Harness() { controller.setPlotRect(kPlot); }
};

} // namespace

TEST(SpectrumChartFrequencyTest, LinearOverThePlotAndClampedOutside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        std::optional<QRectF> plot;
        double x;
        std::optional<double> hz;
    };
    // Inside the plot, x = 290 gives (290 − 40) / 500 × 0.5 = 0.25 Hz. Points outside are clamped
    // to 0 or 0.5 Hz. With no plot, a plot of zero or negative width, or a NaN x, there is no
    // frequency.
    const Row rows[] = {
        {"left edge", kPlot, 40, 0.0},
        {"right edge", kPlot, 540, 0.5},
        {"middle", kPlot, 290, 0.25},
        {"left of the plot", kPlot, -30, 0.0},
        {"right of the plot", kPlot, 900, 0.5},
        {"no plot yet", std::nullopt, 290, std::nullopt},
        {"plot without width", QRectF(40, 10, 0, 200), 40, std::nullopt},
        {"plot of negative width", QRectF(40, 10, -5, 200), 40, std::nullopt},
        {"position not a number", kPlot, nan, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<double> hz = spectrumChartFrequency(row.plot, row.x);
        ASSERT_EQ(hz.has_value(), row.hz.has_value()) << row.name;
        if (hz) {
            EXPECT_NEAR(*hz, *row.hz, 1e-12) << row.name;
        }
    }
}

TEST(NearestCutoffBoundaryTest, GrabDistanceIsInclusiveAndTiesGoLow) {
    const FrequencyBandCutoffs standard{0.04, 0.15, 0.40};
    // 0.06 is 0.02 from both 0.04 and 0.08, and the tie goes to VLF/LF. 0.0601 is 0.0199 from
    // 0.08, so it goes to LF/HF.
    const FrequencyBandCutoffs close{0.04, 0.08, 0.40}; // VLF/LF and LF/HF 0.04 apart
    struct Row {
        const char *name;
        FrequencyBandCutoffs cutoffs;
        double f;
        std::optional<BandCutoffBoundary> grabbed;
    };
    const Row rows[] = {
        {"on LF/HF", standard, 0.15, BandCutoffBoundary::lfHf},
        {"0.01 right of LF/HF", standard, 0.16, BandCutoffBoundary::lfHf},
        {"0.024 from LF/HF", standard, 0.174, BandCutoffBoundary::lfHf},
        {"0.025 exactly (inclusive)", standard, 0.125, BandCutoffBoundary::lfHf},
        {"0.026 from LF/HF", standard, 0.176, std::nullopt},
        {"far from every cutoff", standard, 0.28, std::nullopt},
        {"HF/VHF", standard, 0.41, BandCutoffBoundary::hfVhf},
        {"tie between VLF/LF and LF/HF goes low", close, 0.06, BandCutoffBoundary::vlfLf},
        {"just nearer LF/HF", close, 0.0601, BandCutoffBoundary::lfHf},
        {"not a number", standard, std::nan(""), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(nearestCutoffBoundary(row.cutoffs, row.f), row.grabbed) << row.name;
}

TEST(SpectrumPointerControllerTest, SessionCallOrderForScriptedGestures) {
    struct Step {
        enum Kind { press, move, release, hover, leave } kind;
        double hz;
        double y = 100;
    };
    struct Script {
        const char *name;
        std::vector<Step> steps;
        QStringList calls;
        QStringList cursors;
    };
    // In these scripts, a press that grabs nothing is sent as hovers. A drag's frequency is
    // clamped to 0–0.5 Hz, and only x counts for it. A release away from the plot area sends
    // "hover none". Leaving during a drag is ignored until the release.
    const Script scripts[] = {
        {"press beside a cutoff grabs it, drags and commits",
         {{Step::hover, 0.16}, {Step::press, 0.16}, {Step::move, 0.20}, {Step::release, 0.20}},
         {"hover 0.160", "start 0.160", "update 0.160", "update 0.200", "end 0.200", "hover 0.200"},
         {"resize", "arrow"}},
        {"press between 0.02 and 0.025 Hz grabs though the cursor was the arrow",
         {{Step::hover, 0.173}, {Step::press, 0.173}, {Step::release, 0.173}},
         {"hover 0.173", "start 0.173", "update 0.173", "end 0.173", "hover 0.173"},
         {"arrow", "arrow"}},
        {"press away from cutoffs follows as a hover",
         {{Step::press, 0.30}, {Step::move, 0.31}, {Step::release, 0.31}},
         {"hover 0.300", "hover 0.310", "hover 0.310", "hover 0.310"},
         {"arrow"}},
        {"drag past the right edge passes 0.5 Hz, release outside clears the read-out",
         {{Step::press, 0.40}, {Step::move, 0.9}, {Step::release, 0.9}},
         {"start 0.400", "update 0.400", "update 0.500", "end 0.500", "hover none"},
         {"arrow"}},
        {"drag past the left edge passes 0 Hz",
         {{Step::press, 0.04}, {Step::move, -0.2}, {Step::release, 0.095}},
         {"start 0.040", "update 0.040", "update 0.000", "end 0.095", "hover 0.095"},
         {"arrow"}},
        {"press on the axis labels under a cutoff grabs it (only x counts)",
         {{Step::press, 0.15, 230}, {Step::release, 0.15, 230}},
         {"start 0.150", "update 0.150", "end 0.150", "hover none"},
         {"arrow"}},
        {"hovering over the axis labels clears the read-out",
         {{Step::hover, 0.15, 230}},
         {"hover none"},
         {"arrow"}},
        {"leaving while dragging changes nothing until the release",
         {{Step::press, 0.15}, {Step::leave, 0}, {Step::hover, 0.3}, {Step::release, 0.165}},
         {"start 0.150", "update 0.150", "end 0.165", "hover 0.165"},
         {"resize"}},
        {"leaving outside a drag clears the hover and sets the arrow",
         {{Step::hover, 0.2}, {Step::leave, 0}},
         {"hover 0.200", "hover none"},
         {"arrow", "arrow"}},
    };
    for (const Script &script : scripts) {
        Harness h;
        // The press point is kept across steps, so each move reports the original press together
        // with the current point.
        QPointF pressAt;
        for (const Step &step : script.steps) {
            const QPointF p = at(step.hz, step.y);
            switch (step.kind) {
            case Step::press:
                pressAt = p;
                // A press is sent as a drag change whose start and current points are the same.
                h.controller.handleSpectrumDragChanged(pressAt, p);
                break;
            case Step::move:
                h.controller.handleSpectrumDragChanged(pressAt, p);
                break;
            case Step::release:
                h.controller.handleSpectrumDragEnded(p);
                break;
            case Step::hover:
                h.controller.handleSpectrumHoverActive(p);
                break;
            case Step::leave:
                h.controller.handleSpectrumHoverEnded();
                break;
            }
        }
        EXPECT_EQ(h.target.calls, script.calls) << script.name;
        EXPECT_EQ(h.cursors, script.cursors) << script.name;
    }
}

TEST(SpectrumPointerControllerTest, BeforeLayoutOnlyTheReleaseReachesTheSession) {
    FakeTarget target;
    int cursorChanges = 0;
    SpectrumPointerController controller(target, [&](SpectrumPointerCursor) { ++cursorChanges; });
    controller.handleSpectrumDragChanged(at(0.15), at(0.2));
    controller.handleSpectrumHoverActive(at(0.2));
    controller.updateSpectrumHover(at(0.2));
    EXPECT_TRUE(target.calls.isEmpty());
    // Before a plot rect is set, positions map to no frequency, so the drag and hovers above reach
    // nothing. Only the release reaches the target, as "hover none", and the cursor callback never
    // runs.
    controller.handleSpectrumDragEnded(at(0.2));
    EXPECT_EQ(target.calls, QStringList{"hover none"});
    EXPECT_EQ(cursorChanges, 0);
}
