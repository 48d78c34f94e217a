/*
 * Hashes a diagnostic summary over all ten fields that its defaulted equality compares, so
 * summaries that compare equal also hash alike.
 */
#include "model/signal_diagnostic_summary.h"

#include <QHashFunctions>

namespace rythmora {

size_t qHash(const SignalDiagnosticSummary &s, size_t seed) noexcept {
    return qHashMulti(seed, s.totalBeats, s.artifactBeatsCount, s.artifactPercentage, s.extremeDropoutCount,
                      s.maxIntervalMs, s.ectopicCount, s.missedCount, s.extraCount, s.unclassifiedCount,
                      s.suggestedFilterLevel);
}

} // namespace rythmora
