// The engine's quality judgement of a raw recording, taken at a fixed medium sensitivity.
#pragma once

#include "model/artifact_correction_level.h"

#include <cstddef>
#include <cstdint>

namespace rythmora {

struct SignalDiagnosticSummary {
    int64_t totalBeats = 0;
    int64_t artifactBeatsCount = 0;
    double artifactPercentage = 0;
    int64_t extremeDropoutCount = 0; // intervals longer than 2500 ms
    double maxIntervalMs = 0;
    int64_t ectopicCount = 0;
    int64_t missedCount = 0;
    int64_t extraCount = 0;
    int64_t unclassifiedCount = 0;
    ArtifactCorrectionLevel suggestedFilterLevel = ArtifactCorrectionLevel::none;

    // What a session shows before its first analysis.
    static SignalDiagnosticSummary zero() { return {}; }

    bool hasAnomalies() const { return artifactBeatsCount > 0 || extremeDropoutCount > 0; }
    bool isSevere() const { return extremeDropoutCount > 0 || artifactPercentage > 5; }

    friend bool operator==(const SignalDiagnosticSummary &, const SignalDiagnosticSummary &) = default;
};

size_t qHash(const SignalDiagnosticSummary &summary, size_t seed = 0) noexcept;

} // namespace rythmora
