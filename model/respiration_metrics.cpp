#include "model/respiration_metrics.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonArray>

namespace rythmora {

QString storedText(RespirationExtractionMethod method) {
    switch (method) {
    case RespirationExtractionMethod::accelerometer: return QStringLiteral("accelerometer");
    case RespirationExtractionMethod::edr: return QStringLiteral("edr");
    case RespirationExtractionMethod::none: break;
    }
    return QStringLiteral("none");
}

std::optional<RespirationExtractionMethod> respirationExtractionMethodFromStoredText(const QString &text) {
    for (RespirationExtractionMethod method : kAllRespirationExtractionMethods)
        if (text == storedText(method)) return method;
    return std::nullopt;
}

QString displayName(RespirationExtractionMethod method) {
    switch (method) {
    case RespirationExtractionMethod::accelerometer: return QCoreApplication::translate("Rythmora", "Mechanical (Accelerometer)");
    case RespirationExtractionMethod::edr: return QCoreApplication::translate("Rythmora", "Electrical (EDR)");
    case RespirationExtractionMethod::none: break;
    }
    return QCoreApplication::translate("Rythmora", "None");
}

size_t qHash(const AccSample &s, size_t seed) noexcept { return qHashMulti(seed, s.timestampNs, s.x, s.y, s.z); }

size_t qHash(const EcgSample &s, size_t seed) noexcept { return qHashMulti(seed, s.timestampNs, s.microvolts); }

size_t qHash(const RespirationWaveformPoint &p, size_t seed) noexcept { return qHashMulti(seed, p.timeSeconds, p.value); }

size_t qHash(const RespirationMetrics &m, size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(m.method), m.respirationRateCpm, m.respirationRateHz, m.peakToPeakAmplitude,
                      m.isSlowBreathingBias, m.apneaDetected, m.sighDetected);
    seed = qHashRange(m.waveformPoints.cbegin(), m.waveformPoints.cend(), seed);
    return qHashMulti(seed, m.temporalRateCpm, m.spectralTemporalDeltaCpm, m.selectedAxis, m.peakPower, m.peakProminence,
                      m.bandPower, m.snrDb, m.analyzedSeconds, m.truncated);
}

} // namespace rythmora
