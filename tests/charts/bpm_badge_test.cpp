// The beats-per-minute badge: its texts, dimming and pulse.
#include "charts/bpm_badge.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;

// Each case checks every helper for one rate: the number text, the icon opacity, the scale at the
// pulse peak and at rest, and the swing time. Rates of zero or below give the placeholder text,
// 0.45 opacity and no swing, even when animated. A positive rate swings only when animated. For
// example, 75 bpm gives 60 / 75 × 0.4 = 0.32 s, and 1 bpm gives 24 s.
TEST(BPMBadge, TextOpacityScaleAndPulse) {
    struct Case {
        int64_t bpm;
        bool animated;
        const char *text;
        double opacity;
        double peakScale; // while pulsing
        std::optional<double> swing;
    };
    // One swing is 60 / bpm × 0.4 s.
    const Case cases[] = {
        {0, true, "- bpm", 0.45, 1.0, std::nullopt},   {-5, false, "- bpm", 0.45, 1.0, std::nullopt},
        {72, false, "72 bpm", 1.0, 1.0, std::nullopt}, {60, true, "60 bpm", 1.0, 1.15, 0.4},
        {75, true, "75 bpm", 1.0, 1.15, 0.32},         {150, true, "150 bpm", 1.0, 1.15, 0.16},
        {1, true, "1 bpm", 1.0, 1.15, 24.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bpmBadgeNumberText(c.bpm), QString(c.text)) << c.bpm;
        EXPECT_EQ(bpmBadgeIconOpacity(c.bpm), c.opacity) << c.bpm;
        EXPECT_DOUBLE_EQ(bpmBadgeIconScale(c.bpm, true, c.animated), c.peakScale) << c.bpm;
        // With the second argument false the icon is at rest, so the scale is 1.0 whatever the
        // rate or animation flag.
        EXPECT_EQ(bpmBadgeIconScale(c.bpm, false, c.animated), 1.0) << c.bpm;
        const auto swing = bpmBadgePulseSwingSeconds(c.bpm, c.animated);
        // This is an ASSERT so that the dereference below never reads an empty optional.
        ASSERT_EQ(swing.has_value(), c.swing.has_value()) << c.bpm;
        if (swing) {
            EXPECT_NEAR(*swing, *c.swing, 1e-12) << c.bpm;
        }
    }
}

TEST(BPMBadge, LayoutPaddingAndSpacing) {
    const BPMBadgeLayout layout = layoutBPMBadge("72 bpm", "Instant", "waveform.path.ecg");
    EXPECT_DOUBLE_EQ(layout.icon.left(), 10);
    EXPECT_DOUBLE_EQ(layout.number.left(), layout.icon.right() + 6);
    EXPECT_DOUBLE_EQ(layout.caption.left(), layout.number.left());
    EXPECT_DOUBLE_EQ(layout.caption.top(), layout.number.bottom() + 1);
    EXPECT_DOUBLE_EQ(layout.size.width(), std::max(layout.number.right(), layout.caption.right()) + 10);
    EXPECT_DOUBLE_EQ(layout.size.height(), layout.caption.bottom() + 5);
}

// The pulse starts only after the widget is exposed. At 60 bpm one swing is 60 / 60 × 0.4 s = 400
// ms. The scale is only bounded, not compared exactly, because the animation may be anywhere in
// its swing.
TEST(BPMBadge, PulsesOnlyOnceOnScreenAndOnlyWhenAsked) {
    BPMBadge badge;
    badge.setInput({60, "Instant", "waveform.path.ecg", Qt::red, true});
    EXPECT_FALSE(badge.isPulsing());
    EXPECT_FALSE(badge.isPulseRunning());
    badge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
    EXPECT_TRUE(badge.isPulsing());
    EXPECT_TRUE(badge.isPulseRunning());
    EXPECT_EQ(badge.pulseSwingMilliseconds(), 400);
    const double scale = badge.iconScale();
    EXPECT_GE(scale, 1.0);
    EXPECT_LE(scale, 1.15);

    // A rate of 0, or a rate with animation off, stops the pulse and puts the scale back to
    // exactly 1.0.
    badge.setInput({0, "Instant", "waveform.path.ecg", Qt::red, true});
    EXPECT_FALSE(badge.isPulseRunning());
    EXPECT_EQ(badge.iconScale(), 1.0);
    badge.setInput({90, "Instant", "waveform.path.ecg", Qt::red, false});
    EXPECT_FALSE(badge.isPulseRunning());
    EXPECT_EQ(badge.iconScale(), 1.0);
}

TEST(BPMBadge, ANewRateRollsTheNumberUpwards) {
    BPMBadge badge;
    badge.setInput({71, "Instant", "waveform.path.ecg", Qt::red, false});
    badge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
    // A new rate while the badge is shown starts a transition from the old text to the new one,
    // unfinished at first. qWaitFor polls for up to 2000 ms until its progress reaches 1.
    badge.setInput({72, "Instant", "waveform.path.ecg", Qt::red, false});
    EXPECT_EQ(badge.numberTransition().from, "71 bpm");
    EXPECT_EQ(badge.numberTransition().to, "72 bpm");
    EXPECT_LT(badge.numberTransition().progress, 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return badge.numberTransition().progress >= 1.0; }, 2000));
}
