// Breathing: the strap's raw samples, the extraction method and the breathing metrics of a record.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// Case order is the engine's method code 0 … 2.
enum class RespirationExtractionMethod { none, accelerometer, edr };

inline constexpr std::array<RespirationExtractionMethod, 3> kAllRespirationExtractionMethods = {
    RespirationExtractionMethod::none, RespirationExtractionMethod::accelerometer,
    RespirationExtractionMethod::edr};

// "none", "accelerometer", "edr".
QString storedText(RespirationExtractionMethod method);
// Exact, case-sensitive.
std::optional<RespirationExtractionMethod> respirationExtractionMethodFromStoredText(const QString &text);
// Localised "None", "Mechanical (Accelerometer)", "Electrical (EDR)".
QString displayName(RespirationExtractionMethod method);

// One accelerometer sample as the strap sends it (twin of hrv_core_acc_sample). Memory only.
struct AccSample {
    uint64_t timestampNs = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;

    bool operator==(const AccSample &) const = default;
};

// One ECG sample (twin of hrv_core_ecg_sample). Memory only.
struct EcgSample {
    uint64_t timestampNs = 0;
    int32_t microvolts = 0;

    bool operator==(const EcgSample &) const = default;
};

// One point of the filtered breathing waveform; identified by its time.
struct RespirationWaveformPoint {
    double timeSeconds = 0;
    double value = 0;

    bool operator==(const RespirationWaveformPoint &) const = default;
};

// The breathing analysis of a record. Equality compares every field (IEEE for reals).
struct RespirationMetrics {
    RespirationExtractionMethod method = RespirationExtractionMethod::none;
    double respirationRateCpm = 0;
    double respirationRateHz = 0;
    double peakToPeakAmplitude = 0;
    bool isSlowBreathingBias = false;
    bool apneaDetected = false;
    bool sighDetected = false;
    QList<RespirationWaveformPoint> waveformPoints;
    double temporalRateCpm = 0;
    double spectralTemporalDeltaCpm = -1; // −1: no temporal rate
    int64_t selectedAxis = -1;            // 0, 1, 2 for x, y, z; −1: none
    double peakPower = 0;
    double peakProminence = 0;
    double bandPower = 0;
    double snrDb = 0;
    double analyzedSeconds = 0;
    bool truncated = false;

    bool operator==(const RespirationMetrics &) const = default;
};

size_t qHash(const AccSample &sample, size_t seed = 0) noexcept;
size_t qHash(const EcgSample &sample, size_t seed = 0) noexcept;
size_t qHash(const RespirationWaveformPoint &point, size_t seed = 0) noexcept;
size_t qHash(const RespirationMetrics &metrics, size_t seed = 0) noexcept;

// R-R file header: the seven Respiration… summary lines (method, rates, amplitude, three flags).
QStringList formattedHeaderLines(const RespirationMetrics &metrics);
// From all lines of an R-R file; absent unless both rates are readable. Unwritten fields neutral.
std::optional<RespirationMetrics> parseRespirationMetricsFromHeader(const QStringList &lines);

// JSON forms. Decoders throw json::JsonError on any fault.
QJsonValue toJson(RespirationExtractionMethod method);
RespirationExtractionMethod respirationExtractionMethodFromJson(const QJsonValue &value);
QJsonObject toJson(const RespirationWaveformPoint &point);
RespirationWaveformPoint respirationWaveformPointFromJson(const QJsonValue &value);
QJsonObject toJson(const RespirationMetrics &metrics);
RespirationMetrics respirationMetricsFromJson(const QJsonValue &value);

} // namespace rythmora
