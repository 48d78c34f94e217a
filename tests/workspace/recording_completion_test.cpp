// What a completed recording is made of, as plain functions: the intervals as the file holds them,
// when and over what the breathing is analysed, the markers on the recording's own axis, and the
// comparison of breathing results at the precision of the file's header.
#include "tests/workspace/workspace_samples.h"
#include "workspace/recording_completion.h"
#include "workspace/rr_text_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rythmora {
namespace {

// Non-finite values, which the file body cannot hold as whole milliseconds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// writtenIntervals gives what the file body will hold: each value rounded halves away from zero
// (812.5 to 813, 812.49 to 812), NaN, infinity and 1e300 dropped, and the order of the rest kept;
// an empty list stays empty.
TEST(RecordingCompletion, WrittenIntervalsAreTheWholeMillisecondsOfTheBody) {
    struct Case {
        const char *name;
        QList<double> recorded;
        QList<double> written;
    };
    const Case cases[] = {
        {"halves away from zero", {812.4, 812.5, 812.49, 1000.0}, {812, 813, 812, 1000}},
        {"already whole", {800, 1200}, {800, 1200}},
        // A value the body cannot hold is not in the file, so not in the record either.
        {"no whole-millisecond form", {kNaN, 900, kInf, 1e300}, {900}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writtenIntervals(c.recorded), c.written);
    }
}

// Accelerometer samples 40 ms apart, 25 per second, from firstNs, with a still z reading of 1000
// and nothing on the other axes.
QList<AccSample> accSamples(qsizetype count, uint64_t firstNs) {
    QList<AccSample> samples;
    for (qsizetype i = 0; i < count; ++i)
        samples.append({firstNs + static_cast<uint64_t>(i) * 40'000'000ull, 0, 0, 1000});
    return samples;
}

// ECG samples 7'692'308 ns apart, about 1/130 s, all at the same value of 100.
QList<EcgSample> ecgSamples(qsizetype count, uint64_t firstNs) {
    QList<EcgSample> samples;
    for (qsizetype i = 0; i < count; ++i)
        samples.append({firstNs + static_cast<uint64_t>(i) * 7'692'308ull, 100});
    return samples;
}

// A request needs at least 250 accelerometer or 1300 ECG samples, ten seconds at 25 Hz or 130 Hz,
// so 249 and 1299 fall one short. Its duration is the intervals' sum in seconds, 300 × 1000 ms =
// 300 s, raised to 30 s when shorter: 25 × 800 ms = 20 s becomes 30, and no interval gives 30.
TEST(RecordingCompletion, BreathingIsAnalysedFromTenSecondsOfEitherStreamOverAtLeastThirtySeconds) {
    // Strap clocks run in nanoseconds from their own epoch, far from zero.
    constexpr uint64_t accStart = 750'000'000'125'000'000ull;
    // Start seconds are the first sample's nanoseconds over 1e9: the accelerometer start reads
    // 750'000'000.125 s and this ECG start 750'000'000.5 s.
    constexpr uint64_t ecgStart = 750'000'000'500'000'000ull;
    const QList<double> twentySeconds(25, 800.0);
    const QList<double> fiveMinutes(300, 1000.0);
    struct Case {
        const char *name;
        qsizetype acc;
        qsizetype ecg;
        QList<double> intervals;
        std::optional<BreathingAnalysisRequest> expected;
    };
    const Case cases[] = {
        {"249 accelerometer and 1299 ECG samples", 249, 1299, fiveMinutes, std::nullopt},
        {"no samples", 0, 0, fiveMinutes, std::nullopt},
        {"250 accelerometer samples alone: their first one starts", 250, 0, fiveMinutes,
         BreathingAnalysisRequest{300, 750'000'000.125}},
        {"1300 ECG samples alone: their first one starts", 0, 1300, fiveMinutes,
         BreathingAnalysisRequest{300, 750'000'000.5}},
        // Too few to analyse on their own, the accelerometer samples still give the start.
        {"ECG enough, some accelerometer samples", 10, 1300, fiveMinutes,
         BreathingAnalysisRequest{300, 750'000'000.125}},
        {"a 20-second recording: 30 s", 250, 0, twentySeconds, BreathingAnalysisRequest{30, 750'000'000.125}},
        {"no interval: 30 s", 250, 1300, {}, BreathingAnalysisRequest{30, 750'000'000.125}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request =
            breathingAnalysisRequest(accSamples(c.acc, accStart), ecgSamples(c.ecg, ecgStart), c.intervals);
        // Checked first, so the fields below are read only when both sides hold a request; cases
        // expecting none stop at the continue.
        ASSERT_EQ(request.has_value(), c.expected.has_value());
        if (!request) continue;
        EXPECT_DOUBLE_EQ(request->durationSeconds, c.expected->durationSeconds);
        EXPECT_DOUBLE_EQ(request->startSeconds, c.expected->startSeconds);
    }
}

// Each stream one sample short of its ten seconds gives neither metrics nor coherence, though 100
// intervals of 900 ms are there.
TEST(RecordingCompletion, TooFewSamplesGiveNoBreathingResults) {
    const BreathingResults results =
        analyseBreathing(accSamples(249, 0), ecgSamples(1299, 0), QList<double>(100, 900.0));
    EXPECT_FALSE(results.metrics);
    EXPECT_FALSE(results.coherence);
}

// Chest motion breathing at 0.25 Hz on the z axis, as the strap streams it at `rateHz`.
QList<AccSample> breathingAcc(double rateHz, double seconds, uint64_t firstNs) {
    QList<AccSample> samples;
    // count is seconds × rate, 240 × 25 = 6000 samples; sample i sits at i / rate seconds, its
    // timestamp rounded to whole nanoseconds, and z swings 40 around 1000 once every 4 s while x
    // and y stay at 12 and -30.
    const auto count = static_cast<qsizetype>(seconds * rateHz);
    for (qsizetype i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        samples.append({firstNs + static_cast<uint64_t>(std::llround(t * 1e9)), 12, -30,
                        static_cast<int16_t>(std::lround(1000 + 40 * std::sin(2 * M_PI * 0.25 * t)))});
    }
    return samples;
}

// A 130 Hz ECG with one spike a second whose height swings with 0.25 Hz breathing.
QList<EcgSample> breathingEcg(double seconds, uint64_t firstNs) {
    constexpr double rateHz = 130;
    const auto count = static_cast<qsizetype>(seconds * rateHz);
    QList<int32_t> values(count, 0);
    // A spike every 130 samples from sample 65, one per second halfway into each second; beat + 1
    // < count keeps the negative follower, a fifth of the spike's height, inside the list. Heights
    // run from 800 to 1200 with the breathing.
    for (qsizetype beat = 65; beat + 1 < count; beat += 130) {
        const double t = static_cast<double>(beat) / rateHz;
        const double height = 1000 + 200 * std::sin(2 * M_PI * 0.25 * t);
        values[beat] = static_cast<int32_t>(std::lround(height));
        values[beat + 1] = static_cast<int32_t>(std::lround(-height / 5));
    }
    QList<EcgSample> samples;
    for (qsizetype i = 0; i < count; ++i)
        samples.append({firstNs + static_cast<uint64_t>(std::llround(static_cast<double>(i) * 1e9 / rateHz)),
                        values[i]});
    return samples;
}

// The engine reads accelerometer samples at the 25 Hz the strap is started with, whatever their
// timestamps say; a stream at another rate moves the peak by 25 / rate.
TEST(RecordingCompletion, BreathingAtFifteenPerMinuteIsMeasuredFromEitherStream) {
    // Breathing at 0.25 Hz is 15 per minute. The 50 Hz stream, read as 25 Hz, stretches to twice
    // its length, so its peak lands at 0.125 Hz, 7.5 per minute, which is 15 × 25 / 50.
    constexpr uint64_t start = 750'000'000'125'000'000ull;
    constexpr double seconds = 240;
    // 240 intervals of 1000 ms span the same 240 s as the generated streams.
    const QList<double> intervals(240, 1000.0);
    struct Case {
        const char *name;
        QList<AccSample> acc;
        QList<EcgSample> ecg;
        RespirationExtractionMethod method;
        double rateCpm;
    };
    const Case cases[] = {
        {"accelerometer at 25 Hz",
         breathingAcc(25, seconds, start),
         {},
         RespirationExtractionMethod::accelerometer,
         15},
        {"accelerometer at 50 Hz",
         breathingAcc(50, seconds, start),
         {},
         RespirationExtractionMethod::accelerometer,
         15 * 25.0 / 50},
        {"ECG at 130 Hz", {}, breathingEcg(seconds, start), RespirationExtractionMethod::edr, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only one stream is filled per case, so the reported method names that stream:
        // accelerometer for motion, edr for the ECG.
        const BreathingResults results = analyseBreathing(c.acc, c.ecg, intervals);
        ASSERT_TRUE(results.metrics);
        EXPECT_EQ(results.metrics->method, c.method);
        // Within one bin of the transform (25 Hz / 8192 or 10 Hz / 4096: under 0.19 per minute).
        EXPECT_NEAR(results.metrics->respirationRateCpm, c.rateCpm, 0.19);
    }
}

// A marker's time is the sum of the intervals up to and including its beat: beat 2 of 800, 50, 900
// gives 0.8 + 0.1 + 0.9 = 1.8 s, beat 0 gives 0.8, a beat past the end sums them all, and no beat
// or no interval gives 0.
TEST(RecordingCompletion, MarkersAreTimedByTheBeatTheyAreTiedTo) {
    const QUuid id = QUuid::createUuid();
    struct Case {
        const char *name;
        QList<double> intervals;
        std::optional<int64_t> beat;
        double time;
    };
    const Case cases[] = {
        // 50 ms counts as 100 ms, as on the record's own time axis.
        {"beat 2 of 800, 50, 900 ms", {800, 50, 900}, 2, 0.8 + 0.1 + 0.9},
        {"beat 1", {800, 50, 900}, 1, 0.9},
        {"beat 0", {800, 50, 900}, 0, 0.8},
        {"past the end: every interval", {800, 50, 900}, 7, 1.8},
        {"no beat", {800, 50, 900}, std::nullopt, 0},
        {"no interval", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The placed time 42.0 is never kept: every case expects a time from the beats, while id,
        // beat and label pass through unchanged.
        const ChronogramMarker placed{id, 42.0, c.beat, QStringLiteral("Rest")};
        const QList<ChronogramMarker> timed = markersOnRecording({placed}, c.intervals);
        ASSERT_EQ(timed.size(), 1);
        EXPECT_DOUBLE_EQ(timed[0].timeSeconds, c.time);
        EXPECT_EQ(timed[0].id, id);
        EXPECT_EQ(timed[0].beatIndex, c.beat);
        EXPECT_EQ(timed[0].label, QStringLiteral("Rest"));
    }
}

// A marker line carries three decimals: the time of a beat of whole milliseconds must read back
// as the same double, or the record differs from its own file.
TEST(RecordingCompletion, MarkerTimesReadBackFromTheirLineUnchanged) {
    // 400 whole-millisecond intervals between 760 and 840 ms, with a marker on every seventh beat
    // from 0 to 399, 58 markers whose times run to about 320 s.
    QList<double> intervals;
    for (int i = 0; i < 400; ++i)
        intervals.append(std::round(800 + 40 * std::sin(i * 0.3)));
    QList<ChronogramMarker> placed;
    for (int64_t beat = 0; beat < intervals.size(); beat += 7)
        placed.append({QUuid::createUuid(), 0, beat, QStringLiteral("m")});
    const QList<ChronogramMarker> timed = markersOnRecording(placed, intervals);
    // The times go through the header's marker lines and back; hasSameContent must hold for every
    // one, so three decimals must recover each summed time.
    const QList<ChronogramMarker> readBack = parseChronogramMarkersFromHeader(formattedHeaderLines(timed));
    ASSERT_EQ(readBack.size(), timed.size());
    for (qsizetype i = 0; i < timed.size(); ++i)
        ASSERT_TRUE(readBack[i].hasSameContent(timed[i])) << "marker " << i;
}

// The shared sample coherence with two spectrum bins set to fixed values.
RespirationCoherence finiteCoherence() {
    RespirationCoherence c = testsupport::sampleRespirationCoherence();
    // A 32-bit float carries every value of the spectrum.
    c.rrPsd[1] = 12.5;
    c.rrPsd[2] = 900.0;
    return c;
}

// sameInHeader compares metrics only as far as the header writes them: the waveform is ignored and
// the rate counts to two decimals, so +0.001 matches and +0.01 does not, while flags and method
// must agree. Absent against present differs, and two absent match.
TEST(RecordingCompletion, BreathingResultsCompareAtTheHeadersPrecision) {
    const RespirationMetrics metrics = testsupport::sampleRespirationMetrics();
    const auto readBack = [](const RespirationMetrics &m) {
        return parseRespirationMetricsFromHeader(formattedHeaderLines(m));
    };
    const auto changed = [&metrics](auto edit) {
        RespirationMetrics m = metrics;
        edit(m);
        return m;
    };
    struct Case {
        const char *name;
        std::optional<RespirationMetrics> other;
        bool same;
    };
    const Case cases[] = {
        // Without the waveform and with two and four decimals, yet what the record wrote.
        {"its own lines read back", readBack(metrics), true},
        {"no waveform", changed([](RespirationMetrics &m) { m.waveformPoints.clear(); }), true},
        {"a rate differing below the second decimal",
         changed([](RespirationMetrics &m) { m.respirationRateCpm += 0.001; }), true},
        {"a rate differing in the second decimal",
         changed([](RespirationMetrics &m) { m.respirationRateCpm += 0.01; }), false},
        {"another flag", changed([](RespirationMetrics &m) { m.apneaDetected = !m.apneaDetected; }), false},
        {"another method",
         changed([](RespirationMetrics &m) { m.method = RespirationExtractionMethod::edr; }), false},
        {"absent", std::nullopt, false},
    };
    // A header round trip differs from the metrics under plain ==, which is why the cases go
    // through sameInHeader.
    ASSERT_NE(readBack(metrics), std::optional<RespirationMetrics>(metrics)); // what plain equality says
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both argument orders must give the same answer.
        EXPECT_EQ(sameInHeader(std::optional<RespirationMetrics>(metrics), c.other), c.same);
        EXPECT_EQ(sameInHeader(c.other, std::optional<RespirationMetrics>(metrics)), c.same);
    }
    EXPECT_TRUE(sameInHeader(std::optional<RespirationMetrics>(), std::optional<RespirationMetrics>()));
}

// The header leaves out LF power, coherenceLfMax and analyzed seconds, writes spectra at float
// precision, a relative 1e-12 change matching and 0.1% not, and coherenceLf to four decimals,
// +0.00001 matching and +0.0002 not. Dropping the whole spectrum differs.
TEST(RecordingCompletion, CoherenceComparesAtTheHeadersPrecision) {
    const RespirationCoherence coherence = finiteCoherence();
    const auto changed = [&coherence](auto edit) {
        RespirationCoherence c = coherence;
        edit(c);
        return c;
    };
    struct Case {
        const char *name;
        std::optional<RespirationCoherence> other;
        bool same;
    };
    const Case cases[] = {
        {"its own lines read back", parseRespirationCoherenceFromHeader(formattedHeaderLines(coherence)),
         true},
        {"values the header leaves out", changed([](RespirationCoherence &c) {
             c.respirationLfPower = 0;
             c.coherenceLfMax = 0;
             c.analyzedSeconds = 0;
         }),
         true},
        {"a spectrum value beyond a float's precision",
         changed([](RespirationCoherence &c) { c.rrPsd[10] *= 1 + 1e-12; }), true},
        {"a spectrum value a float tells apart",
         changed([](RespirationCoherence &c) { c.rrPsd[10] *= 1.001; }), false},
        {"coherence differing below the fourth decimal",
         changed([](RespirationCoherence &c) { c.coherenceLf += 0.00001; }), true},
        {"coherence differing in the fourth decimal",
         changed([](RespirationCoherence &c) { c.coherenceLf += 0.0002; }), false},
        {"no spectrum", changed([](RespirationCoherence &c) {
             c.frequencies.clear();
             c.rrPsd.clear();
             c.respirationPsd.clear();
             c.coherence.clear();
         }),
         false},
        {"absent", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameInHeader(std::optional<RespirationCoherence>(coherence), c.other), c.same);
    }
    EXPECT_TRUE(sameInHeader(std::optional<RespirationCoherence>(), std::optional<RespirationCoherence>()));
}

} // namespace
} // namespace rythmora
