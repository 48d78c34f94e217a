// Stored workspace values with every field filled, breathing spectra included, for round trips.
#pragma once

#include "workspace/persisted_workspace.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace rythmora::testsupport {

// Builds the moment in UTC, so a stored value and the value read back compare equal on any machine
// whatever its local zone; the milliseconds default to zero.
inline QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

inline RespirationMetrics sampleRespirationMetrics() {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::accelerometer;
    m.respirationRateCpm = 6.2;
    // The rate in Hz is derived from the rate per minute: 6.2 / 60 ≈ 0.103333, a value with no
    // exact binary form.
    m.respirationRateHz = 6.2 / 60.0;
    m.peakToPeakAmplitude = 0.0371;
    m.isSlowBreathingBias = true;
    m.sighDetected = true;
    // A 0.1 Hz waveform at 4 Hz: values that print with many digits must read back exactly.
    for (int i = 0; i < 240; ++i)
        m.waveformPoints.append({i * 0.25, std::sin(2 * M_PI * 0.1 * i * 0.25) * 0.0185});
    // These follow the waveform loop: its 240 points at 0.25 s steps span 0 to 59.75 s, within
    // analyzedSeconds of 60.
    m.temporalRateCpm = 6.1;
    m.spectralTemporalDeltaCpm = 0.1;
    m.selectedAxis = 2;
    m.peakPower = 1.25e-4;
    m.peakProminence = 7.5;
    m.bandPower = 3.3e-4;
    m.snrDb = 12.75;
    m.analyzedSeconds = 60;
    return m;
}

inline RespirationCoherence sampleRespirationCoherence() {
    RespirationCoherence c;
    c.method = RespirationExtractionMethod::edr;
    c.segmentSeconds = 64;
    c.segmentCount = 7;
    // One over the segment count: with 7 segments ≈ 0.142857, a repeating binary fraction.
    c.coherenceBiasFloor = 1.0 / 7.0;
    // 1 − 0.05^(1 / (segments − 1)) with 7 segments: 0.05^(1/6) ≈ 0.6070, so the level is ≈ 0.393.
    c.significanceLevel95 = 1 - std::pow(0.05, 1.0 / 6.0);
    c.hasCoherence = true;
    c.respirationLfPower = 0.42;
    c.respirationTotalPower = 1.7;
    // Kept equal to the two powers above: 0.42 / 1.7 ≈ 0.247059.
    c.respirationLfPowerRatio = 0.42 / 1.7;
    c.coherenceLf = 0.81;
    c.coherenceLfMax = 0.97;
    c.coherenceLfMaxFrequencyHz = 0.1;
    c.respirationPeakFrequencyHz = 0.103;
    c.respirationPeakPower = 2.5e3;
    c.analyzedSeconds = 300;
    // Builds 65 bins from 0 to 0.5 Hz in steps of 1/128 (i = 64 gives 0.5). The R-R spectrum peaks
    // at 1000 where f = 0.1. The respiration spectrum decays with f. The coherence changes formula
    // at 0.2, where it drops to ≈ 0.1667.
    for (int i = 0; i <= 64; ++i) {
        const double f = i / 128.0;
        c.frequencies.append(f);
        c.rrPsd.append(1000.0 / (1.0 + 400.0 * (f - 0.1) * (f - 0.1)));
        c.respirationPsd.append(std::exp(-f * 10.0) * 1e-3);
        c.coherence.append(f < 0.2 ? 0.9 - f : 0.1 + f / 3.0);
    }
    // Extremes of the double range.
    c.rrPsd[1] = std::numeric_limits<double>::denorm_min();
    // Set after the loop, so both lists keep their 65 entries. Only these two values are replaced.
    c.rrPsd[2] = std::numeric_limits<double>::max();
    return c;
}

// Every optional field present, with values that are easy to get wrong in a text form.
inline PersistedOpenedRecord fullRecord() {
    PersistedOpenedRecord r;
    // This identifier is given without braces and the profile's with them, so both text forms are
    // parsed.
    r.id = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    // Holds an accented letter, double quotes, a slash and a newline, all of which a text form has
    // to escape or keep.
    r.displayName = QStringLiteral("Séance \"repos\" / 2024\n2");
    r.origin = RecordOrigin::recorded;
    // 0.1 + 0.2 is not exactly 0.3, and 1000 / 3 repeats. 1e-300 is near the bottom of the range,
    // and 1234.000000001 needs 13 significant digits to read back unchanged.
    r.intervals = {812.5, 0.1 + 0.2, 1000.0 / 3.0, 1e-300, 1234.000000001};
    r.filterLevel = ArtifactCorrectionLevel::automatic;
    r.profile =
        DemographicProfile(QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")),
                           int64_t{52}, BiologicalSex::female);
    // The five flags alternate, so a shifted or swapped flag fails the comparison.
    r.confoundingFactors = ConfoundingFactors{false, true, false, true, false};
    r.bandCutoffs = FrequencyBandCutoffs{0.05, 0.16, 0.38};
    r.respirationMetrics = sampleRespirationMetrics();
    r.respirationCoherence = sampleRespirationCoherence();
    // The first marker has its number set and a plain ASCII literal. The second leaves that
    // optional field empty and uses an accented text with a semicolon.
    r.markers =
        QList<ChronogramMarker>{{QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")),
                                 12.75, int64_t{17}, "Start"},
                                {QUuid::fromString(QStringLiteral("a8098c1a-f86e-11da-bd1a-00112444be1e")),
                                 200.125, std::nullopt, QStringLiteral("Apnée ; toux")}};
    // A space, an accent, '#' and '%' all need escaping in a file URL.
    r.fileURL = QUrl::fromLocalFile(QStringLiteral("/home/someone/R-R files/séance #1 100%.txt"));
    // The explicit length of 8 keeps the leading zero byte, where the constructor would otherwise
    // stop.
    r.bookmarkData = QByteArray("\x00\xff\x10 path", 8);
    r.dateAdded = utc(2024, 3, 9, 17, 45, 12, 250);
    // The last millisecond of a year, so a carry into the next day, month or year shows as a
    // failure.
    r.fileCreationDate = utc(1999, 12, 31, 23, 59, 59, 999);
    r.recordingProvenance =
        RecordingProvenance{QStringLiteral("2024-03-09T17:45:12Z"), QStringLiteral("Polar H10 7A1B2C3D")};
    return r;
}

// Only the required fields.
inline PersistedOpenedRecord bareRecord() {
    // Only the required fields are set; every optional field keeps its default, so the missing
    // fields must read back as absent.
    PersistedOpenedRecord r;
    r.id = QUuid::fromString(QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da"));
    r.displayName = QStringLiteral("imported.txt");
    r.origin = RecordOrigin::imported;
    r.intervals = {900, 910, 905};
    return r;
}

inline PersistedWorkspaceState sampleState() {
    PersistedWorkspaceState state;
    // The full record comes first and the bare one second, so the order of records is checked as
    // well.
    state.records = {fullRecord(), bareRecord()};
    // A second call to bareRecord gives the same fixed id, so this selects the second stored
    // record.
    state.selectedRecordID = bareRecord().id;
    state.sortOption = RecordSortOption::fileCreationDate;
    state.sortAscending = false;
    return state;
}

} // namespace rythmora::testsupport
