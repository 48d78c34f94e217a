// Time-domain metrics of one analysis, as the engine computed them.
#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <cstdint>

namespace rythmora {

struct TimeDomainMetrics {
    double meanRR = 0; // ms
    double meanHR = 0; // beats per minute
    double sdnn = 0;   // ms
    double rmssd = 0;  // ms
    double pNN50 = 0;  // 0–100
    int64_t nn50 = 0;
    int64_t totalBeats = 0;

    static TimeDomainMetrics zero() { return {}; }

    friend bool operator==(const TimeDomainMetrics &, const TimeDomainMetrics &) = default;
};

inline size_t qHash(const TimeDomainMetrics &m, size_t seed = 0) noexcept {
    return qHashMulti(seed, m.meanRR, m.meanHR, m.sdnn, m.rmssd, m.pNN50, m.nn50, m.totalBeats);
}

} // namespace rythmora
