#include "charts/marker_presentations.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Waits, within a bound, until the emphasis at rest is reached.
bool settles(const MarkerEmphasisAnimation &emphasis, const QUuid &id, double expected) {
    for (int i = 0; i < 200 && emphasis.of(id) != expected; ++i)
        QTest::qWait(5);
    return emphasis.of(id) == expected;
}

TEST(MarkerEmphasisAnimation, TheFollowedMarkerGrowsWhileTheOneBeforeShrinks) {
    QWidget chart;
    MarkerEmphasisAnimation emphasis(&chart, 1);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(emphasis.of(a), 0.0);

    emphasis.follow(a);
    EXPECT_EQ(emphasis.of(a), 0.0) << "starts from rest";
    ASSERT_TRUE(settles(emphasis, a, 1.0));
    EXPECT_EQ(emphasis.of(b), 0.0);

    emphasis.follow(b);
    EXPECT_EQ(emphasis.of(a), 1.0) << "the previous one starts fully emphasised";
    EXPECT_EQ(emphasis.of(b), 0.0);
    ASSERT_TRUE(settles(emphasis, b, 1.0));
    EXPECT_EQ(emphasis.of(a), 0.0);

    // Following the same marker again starts nothing over.
    emphasis.follow(b);
    EXPECT_EQ(emphasis.of(b), 1.0);
    emphasis.follow(std::nullopt);
    EXPECT_EQ(emphasis.of(b), 1.0);
    ASSERT_TRUE(settles(emphasis, b, 0.0));
}

} // namespace
} // namespace rythmora
