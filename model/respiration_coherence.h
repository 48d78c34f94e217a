// Breathing–R-R coherence of a record and the verdict drawn from it.
#pragma once

#include "model/respiration_metrics.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

enum class RespirationSynthesis {
    noRespiratoryInfluence,
    respiratoryInfluence,
    energyWithoutLinearLink,
    inconclusive
};

inline constexpr std::array<RespirationSynthesis, 4> kAllRespirationSyntheses = {
    RespirationSynthesis::noRespiratoryInfluence, RespirationSynthesis::respiratoryInfluence,
    RespirationSynthesis::energyWithoutLinearLink, RespirationSynthesis::inconclusive};

// The case name, such as "respiratoryInfluence".
QString storedText(RespirationSynthesis synthesis);

// Equality compares every field (IEEE for reals, lists element by element).
struct RespirationCoherence {
    // Below this LF share the breathing is taken to leave the LF band alone.
    static constexpr double lfEnergyPresenceThreshold = 0.1;
    // The LF band the coherence figures are measured in, fixed whatever the record's band cutoffs.
    static constexpr double coherenceLfLowHz = 0.04;
    static constexpr double coherenceLfHighHz = 0.15;
    static constexpr int64_t algorithmVersion = 1;
    static constexpr int64_t spectrumFormatVersion = 1;

    RespirationExtractionMethod method = RespirationExtractionMethod::none;
    double segmentSeconds = 0;
    int64_t segmentCount = 0;
    double coherenceBiasFloor = 0;
    double significanceLevel95 = 0;
    bool isDegraded = false;
    bool hasCoherence = false;
    double respirationLfPower = 0;
    double respirationTotalPower = 0;
    double respirationLfPowerRatio = 0;
    double coherenceLf = 0;
    double coherenceLfMax = 0;
    double coherenceLfMaxFrequencyHz = 0;
    double respirationPeakFrequencyHz = 0;
    double respirationPeakPower = 0;
    double analyzedSeconds = 0;
    bool isStale = false; // read from a header of another (or no) algorithm version
    QList<double> frequencies;
    QList<double> rrPsd;
    QList<double> respirationPsd;
    QList<double> coherence; // empty without a coherence measurement

    RespirationSynthesis synthesis() const;
    // Frequency resolution of the averaging, Hz: 2 / segmentSeconds, or 0.
    double resolutionHz() const;
    // Localised "Welch %lld s · %lld segment(s)".
    QString segmentLabel() const;

    bool operator==(const RespirationCoherence &) const = default;
};

size_t qHash(const RespirationCoherence &value, size_t seed = 0) noexcept;

// R-R file header: six summary lines, then the spectrum block when there are frequencies.
QStringList formattedHeaderLines(const RespirationCoherence &value);
// From all lines of an R-R file; absent unless ratio, LF coherence, threshold and segment count are readable.
std::optional<RespirationCoherence> parseRespirationCoherenceFromHeader(const QStringList &lines);

// All twenty-one keys, written and required. Decoder throws json::JsonError on any fault.
QJsonObject toJson(const RespirationCoherence &value);
RespirationCoherence respirationCoherenceFromJson(const QJsonValue &value);

} // namespace rythmora
