/*
 * Tests SegmentedPicker. An index outside its segments clears the choice. A click or the Space key
 * emits activated without changing which segment is checked. A disabled picker reports nothing.
 * All segments share the width of the widest title.
 */
#include "views/segmented_picker.h"

#include "tests/views/widget_driving.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;

TEST(SegmentedPicker, IndexOutsideTheSegmentsChoosesNone) {
    SegmentedPicker picker({"A", "B", "C"});
    // 1 and 2 are in range. 3 is one past the last segment, so it and the negative or large
    // indices give -1 with no segment checked.
    for (const auto &[given, shown] : {std::pair{1, 1}, {3, -1}, {-1, -1}, {-7, -1}, {2, 2}, {100, -1}}) {
        picker.setCurrentIndex(given);
        EXPECT_EQ(picker.currentIndex(), shown) << given;
        QList<bool> expected(3, false);
        if (shown >= 0) expected[shown] = true;
        EXPECT_EQ(viewtest::checkedSegments(&picker), expected) << given;
    }
}

TEST(SegmentedPicker, AClickReportsTheSegmentAndLeavesTheChoiceToTheHost) {
    SegmentedPicker picker({"A", "B", "C"});
    picker.setCurrentIndex(1);
    picker.show();
    QSignalSpy activated(&picker, &SegmentedPicker::activated);
    // The chosen segment: reported, and still chosen (a toggle would have cleared it).
    viewtest::clickSegment(&picker, 1);
    // Another one: reported, shown only once the host says so.
    viewtest::clickSegment(&picker, 2);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].toInt(), 1);
    EXPECT_EQ(activated[1][0].toInt(), 2);
    // Segment 1 is still the only one checked after segment 2 was clicked, because nothing here
    // called setCurrentIndex in answer to the signal.
    EXPECT_EQ(viewtest::checkedSegments(&picker), QList<bool>({false, true, false}));
    // The keyboard reaches the segments too.
    picker.button(0)->setFocus();
    QTest::keyClick(picker.button(0), Qt::Key_Space);
    ASSERT_EQ(activated.size(), 3);
    EXPECT_EQ(activated[2][0].toInt(), 0);
    // Disabled, nothing is reported.
    picker.setEnabled(false);
    viewtest::clickSegment(&picker, 0);
    EXPECT_EQ(activated.size(), 3);
}

TEST(SegmentedPicker, SegmentsAreEqualAndAsWideAsTheWidestTitle) {
    SegmentedPicker picker({"RR", "FC"});
    SegmentedPicker wide({"None", "Very strong"});
    EXPECT_EQ(picker.button(0)->width(), picker.button(1)->width());
    EXPECT_EQ(wide.button(0)->width(), wide.button(1)->width());
    EXPECT_GT(wide.button(0)->width(), picker.button(0)->width());
    // The hint is exactly two segment widths, so it adds no gap or margin between segments.
    EXPECT_EQ(wide.sizeHint().width(), 2 * wide.button(0)->width());
}
