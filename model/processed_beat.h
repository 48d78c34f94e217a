// One beat of an analysed recording after artifact correction, and the classes a beat can have.
#pragma once

#include <QString>
#include <QUuid>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// The case order is the engine's class code.
enum class BeatClassification { normal, ectopic, missed, extra, generalArtifact };

inline constexpr std::array<BeatClassification, 5> kAllBeatClassifications{
    BeatClassification::normal, BeatClassification::ectopic, BeatClassification::missed,
    BeatClassification::extra, BeatClassification::generalArtifact};

QString storedText(BeatClassification classification);
// Exact stored name, or no class.
std::optional<BeatClassification> beatClassificationFromStoredText(const QString &text);
// Fixed French titles; these are not translated.
QString displayTitle(BeatClassification classification);
inline QString description(BeatClassification classification) { return displayTitle(classification); }
bool isArtifact(BeatClassification classification);
// An unknown code reads as `normal`.
BeatClassification beatClassificationFromEngineCode(int32_t code);

size_t qHash(BeatClassification classification, size_t seed = 0) noexcept;

// Equality leaves out `id`: every analysis gives its beats new identifiers, yet two analyses of the
// same data must compare equal.
struct ProcessedBeat {
    QUuid id;
    int64_t index = 0;
    double timeSeconds = 0;
    double rawRRMs = 0; // a split interval's share, or the sum of merged intervals
    double correctedRRMs = 0;
    BeatClassification classification = BeatClassification::normal;

    bool isArtifact() const { return rythmora::isArtifact(classification); }

    friend bool operator==(const ProcessedBeat &a, const ProcessedBeat &b) {
        return a.index == b.index && a.timeSeconds == b.timeSeconds && a.rawRRMs == b.rawRRMs &&
               a.correctedRRMs == b.correctedRRMs && a.classification == b.classification;
    }
};

size_t qHash(const ProcessedBeat &beat, size_t seed = 0) noexcept;

} // namespace rythmora
