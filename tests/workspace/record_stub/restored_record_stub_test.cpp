// Opened records over the session's stand-in engine, which counts the analyses.
#include "platform/bookmark_service.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/support/stub_engine.h"
#include "workspace/opened_record.h"

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Accelerometer breathing at 6 per minute, which is the 0.1 Hz stored beside it, so the two fields
// agree.
RespirationMetrics breathing() {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::accelerometer;
    m.respirationRateCpm = 6;
    m.respirationRateHz = 0.1;
    return m;
}

// Coherence marked present, with its breathing peak at the same 0.1 Hz as breathing().
RespirationCoherence coherence() {
    RespirationCoherence c;
    c.method = RespirationExtractionMethod::accelerometer;
    c.hasCoherence = true;
    c.respirationPeakFrequencyHz = 0.1;
    return c;
}

// A day-long record with breathing results was analysed three times on every start.
TEST(RestoredRecordOverStubEngine, IsAnalysedOnceWhateverBreathingResultsItCarries) {
    // The four cases cover each combination of the two optional breathing results a persisted
    // record can carry.
    const struct {
        const char *name;
        bool metrics;
        bool coherence;
    } cases[] = {
        {"none", false, false},
        {"breathing metrics", true, false},
        {"coherence", false, true},
        {"both", true, true},
    };
    InMemoryAnalysisPreferences prefs;
    PathBookmarkService bookmarks;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroes the stub's counters so analyzeCalls counts only this case's restoration;
        // preferences and bookmarks are shared across cases.
        stub_engine::reset();
        PersistedOpenedRecord stored;
        stored.id = QUuid::createUuid();
        stored.displayName = QStringLiteral("day.txt");
        stored.intervals = {800, 810, 820, 830};
        if (c.metrics) stored.respirationMetrics = breathing();
        if (c.coherence) stored.respirationCoherence = coherence();

        // Restoring must run the engine exactly once, and that run's report and snapshot must
        // already hold the stored breathing results, absent ones included.
        const auto record = OpenedRecord::fromPersisted(stored, prefs, bookmarks);
        EXPECT_EQ(stub_engine::control().analyzeCalls, 1);
        // The one run already carries what the record brought.
        EXPECT_EQ(record->session().report().respiration(), stored.respirationMetrics);
        EXPECT_EQ(record->session().report().respirationCoherence(), stored.respirationCoherence);
        EXPECT_EQ(record->snapshot().respirationMetrics, stored.respirationMetrics);
    }
}

} // namespace
} // namespace rythmora
