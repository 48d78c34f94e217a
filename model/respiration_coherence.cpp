#include "model/respiration_coherence.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>

namespace rythmora {

QString storedText(RespirationSynthesis synthesis) {
    switch (synthesis) {
    case RespirationSynthesis::noRespiratoryInfluence: return QStringLiteral("noRespiratoryInfluence");
    case RespirationSynthesis::respiratoryInfluence: return QStringLiteral("respiratoryInfluence");
    case RespirationSynthesis::energyWithoutLinearLink: return QStringLiteral("energyWithoutLinearLink");
    case RespirationSynthesis::inconclusive: break;
    }
    return QStringLiteral("inconclusive");
}

size_t qHash(const RespirationCoherence &c, size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(c.method), c.segmentSeconds, c.segmentCount, c.coherenceBiasFloor,
                      c.significanceLevel95, c.isDegraded, c.hasCoherence, c.respirationLfPower, c.respirationTotalPower,
                      c.respirationLfPowerRatio, c.coherenceLf, c.coherenceLfMax);
    seed = qHashMulti(seed, c.coherenceLfMaxFrequencyHz, c.respirationPeakFrequencyHz, c.respirationPeakPower, c.analyzedSeconds,
                      c.isStale);
    for (const QList<double> *list : {&c.frequencies, &c.rrPsd, &c.respirationPsd, &c.coherence})
        seed = qHashRange(list->cbegin(), list->cend(), seed);
    return seed;
}

} // namespace rythmora
