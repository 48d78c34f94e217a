// The live view and what a recording collects, on their own: the window the history keeps, the
// beat a live time falls on, the markers kept for the recording, and the preferences a running
// recording holds back.
#include "workspace/live_recording.h"

#include <gtest/gtest.h>

#include <vector>

namespace rythmora {
namespace {

// Each call draws a fresh random identifier, so two markers with the same time and label still
// differ.
ChronogramMarker markerAt(double seconds, const char *label) {
    return ChronogramMarker{QUuid::createUuid(), seconds, std::nullopt, QString::fromUtf8(label)};
}

QList<double> times(const QList<RRPoint> &history) {
    QList<double> result;
    for (const RRPoint &point : history)
        result << point.time;
    return result;
}

TEST(LiveRecording, TheHistoryKeepsTheLastFortyFiveSecondsAndAFrozenViewOnlyTheHeartRate) {
    LiveRecording live(QUrl(), 5);
    // 40 beats of 1 s: everything still inside the window.
    live.takeIntervals(QList<double>(40, 1000), false);
    ASSERT_EQ(live.rrHistory().size(), 40);
    live.appendMarker(markerAt(2.5, "early"));
    live.appendMarker(markerAt(20, "late"));

    // Ten more: the axis reaches 50 s, the window starts at 5 s.
    live.takeIntervals(QList<double>(10, 1000), false);
    EXPECT_DOUBLE_EQ(live.cumulativeTimeSeconds(), 50);
    ASSERT_EQ(live.rrHistory().size(), 46); // 5 s … 50 s
    EXPECT_DOUBLE_EQ(live.rrHistory().first().time, 5);
    ASSERT_EQ(live.liveMarkers().size(), 1);
    EXPECT_EQ(live.liveMarkers()[0].label, QStringLiteral("late"));
    EXPECT_EQ(live.instantaneousBPM(), 60);

    // Frozen: the heart rate follows (60000 / 750 = 80), nothing else moves.
    const QList<double> before = times(live.rrHistory());
    // When frozen, only the heart rate takes the last interval. History, markers and the axis stay
    // as they were.
    live.takeIntervals({900, 750}, true);
    EXPECT_EQ(live.instantaneousBPM(), 80);
    EXPECT_EQ(times(live.rrHistory()), before);
    EXPECT_DOUBLE_EQ(live.cumulativeTimeSeconds(), 50);

    // Clearing also resets the cumulative axis to zero, not just the lists.
    live.clearLiveView();
    EXPECT_TRUE(live.rrHistory().isEmpty());
    EXPECT_TRUE(live.liveMarkers().isEmpty());
    EXPECT_DOUBLE_EQ(live.cumulativeTimeSeconds(), 0);
}

TEST(LiveRecording, ALiveTimeFallsOnTheRecordedBeatEndingAtOrBeforeIt) {
    LiveRecording live(QUrl(), 5);
    live.takeIntervals(QList<double>(10, 1000), false); // the axis ends at 10 s
    const QList<double> recorded{1000, 800, 600};
    // Not recording: none.
    EXPECT_EQ(live.beatIndex(9.5, recorded), std::nullopt);

    live.setIsRecording(true);
    // Beat 2 ends at 10 s, beat 1 at 10 - 0.6 = 9.4 s, beat 0 before that.
    struct Case {
        double at;
        std::optional<int64_t> beat;
    };
    const Case cases[] = {{12, 2}, {10, 2}, {9.99, 1}, {9.4, 1}, {9.39, 0}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(live.beatIndex(c.at, recorded), c.beat);
    }
    // An empty recording gives no beat. A single interval gives beat 0 for any time.
    EXPECT_EQ(live.beatIndex(3, {}), std::nullopt);
    EXPECT_EQ(live.beatIndex(3, {700}), 0);
}

TEST(LiveRecording, ARunningRecordingKeepsItsMarkersAndSamples) {
    LiveRecording live(QUrl(), 5);
    const ChronogramMarker before = markerAt(1, "before");
    live.appendMarker(before);
    live.appendSamples(QList<AccSample>{AccSample{}});
    live.appendSamples(QList<EcgSample>{EcgSample{}});
    // Before recording starts, markers reach only the live list, and samples are dropped rather
    // than kept.
    EXPECT_TRUE(live.recordingMarkers().isEmpty());
    EXPECT_TRUE(live.accSamples().isEmpty());
    EXPECT_TRUE(live.ecgSamples().isEmpty());

    live.setIsRecording(true);
    const ChronogramMarker during = markerAt(2, "during");
    live.appendMarker(during);
    live.appendSamples(QList<AccSample>{AccSample{}, AccSample{}});
    live.appendSamples(QList<EcgSample>{EcgSample{}});
    ASSERT_EQ(live.recordingMarkers().size(), 1);
    EXPECT_EQ(live.accSamples().size(), 2);
    EXPECT_EQ(live.ecgSamples().size(), 1);

    // Renaming and removing reach both lists.
    live.renameMarker(during.id, QStringLiteral("renamed"));
    EXPECT_EQ(live.recordingMarkers()[0].label, QStringLiteral("renamed"));
    // Index 1 because the marker placed before recording sits first in the live list.
    EXPECT_EQ(live.liveMarkers()[1].label, QStringLiteral("renamed"));
    live.removeMarker(during.id);
    EXPECT_TRUE(live.recordingMarkers().isEmpty());
    EXPECT_EQ(live.liveMarkers(), QList<ChronogramMarker>{before});

    live.clearSamples();
    EXPECT_TRUE(live.accSamples().isEmpty());
    EXPECT_TRUE(live.ecgSamples().isEmpty());
}

TEST(LiveRecording, ARunningRecordingHoldsItsPreferencesBackAndEveryChangeIsAnnouncedOnceStored) {
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/first"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/second"));
    LiveRecording live(first, 5);
    std::vector<ViewModelProperty> announced;
    QObject::connect(&live, &LiveRecording::changed, [&](ViewModelProperty property) {
        announced.push_back(property);
        if (property == ViewModelProperty::recordingFolderURL) {
            EXPECT_EQ(live.recordingFolderURL(), second);
        }
    });

    // While not recording, a preference applies at once and take returns false. Nothing is held
    // back, so there is nothing to flag.
    EXPECT_FALSE(live.takeRecordingDurationPreference(10));
    EXPECT_EQ(live.recordingDurationMinutes(), 10);
    EXPECT_FALSE(live.takeRecordingPreferencesChanged());

    live.setIsRecording(true);
    announced.clear();
    // While recording, each take returns true. The shown folder and duration keep their earlier
    // values, nothing is announced, and the pending flag is set.
    EXPECT_TRUE(live.takeRecordingFolderPreference(second));
    EXPECT_TRUE(live.takeRecordingDurationPreference(20));
    EXPECT_EQ(live.recordingFolderURL(), first);
    EXPECT_EQ(live.recordingDurationMinutes(), 10);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(live.takeRecordingPreferencesChanged());
    EXPECT_FALSE(live.takeRecordingPreferencesChanged()) << "asking clears it";

    // After the recording ends, taking the same folder returns false. The announcements are
    // exactly isRecording then recordingFolderURL, each once, and the handler checks that the new
    // folder is already stored when it is announced.
    live.setIsRecording(false);
    EXPECT_FALSE(live.takeRecordingFolderPreference(second));
    EXPECT_EQ(announced, (std::vector<ViewModelProperty>{ViewModelProperty::isRecording,
                                                         ViewModelProperty::recordingFolderURL}));
}

} // namespace
} // namespace rythmora
