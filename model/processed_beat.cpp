/*
 * Maps each beat class to and from its stored name, a fixed French title and the engine's integer
 * code, and hashes classes and beats for Qt containers. The static checks tie the enum's order to
 * the engine's codes, which lets a code index kAllBeatClassifications directly.
 */
#include "model/processed_beat.h"

#include "engine/hrv_core.h"

#include <QHashFunctions>

namespace rythmora {

// Each case's value must equal the engine's constant, so reordering either side stops the build
// instead of silently mislabelling beats.
static_assert(static_cast<int>(BeatClassification::normal) == HRV_CORE_BEAT_NORMAL);
static_assert(static_cast<int>(BeatClassification::ectopic) == HRV_CORE_BEAT_ECTOPIC);
static_assert(static_cast<int>(BeatClassification::missed) == HRV_CORE_BEAT_MISSED);
static_assert(static_cast<int>(BeatClassification::extra) == HRV_CORE_BEAT_EXTRA);
static_assert(static_cast<int>(BeatClassification::generalArtifact) == HRV_CORE_BEAT_GENERAL_ARTIFACT);

QString storedText(BeatClassification classification) {
    switch (classification) {
    case BeatClassification::normal:
        return QStringLiteral("normal");
    case BeatClassification::ectopic:
        return QStringLiteral("ectopic");
    case BeatClassification::missed:
        return QStringLiteral("missed");
    case BeatClassification::extra:
        return QStringLiteral("extra");
    case BeatClassification::generalArtifact:
        return QStringLiteral("generalArtifact");
    }
    // Reached only for a value outside the named cases; such a value is stored as "normal".
    return QStringLiteral("normal");
}

// Linear search over the five classes by exact, case-sensitive text: "Normal" or " normal" gives
// no class.
std::optional<BeatClassification> beatClassificationFromStoredText(const QString &text) {
    for (BeatClassification classification : kAllBeatClassifications)
        if (storedText(classification) == text) return classification;
    return std::nullopt;
}

QString displayTitle(BeatClassification classification) {
    switch (classification) {
    case BeatClassification::normal:
        return QStringLiteral("Normal");
    case BeatClassification::ectopic:
        return QStringLiteral("Ectopique");
    case BeatClassification::missed:
        return QStringLiteral("Manqu\u00e9");
    case BeatClassification::extra:
        return QStringLiteral("Extra");
    case BeatClassification::generalArtifact:
        return QStringLiteral("Artefact");
    }
    return {};
}

bool isArtifact(BeatClassification classification) { return classification != BeatClassification::normal; }

// Any code outside 0 to 4 reads as normal. For example, code 2 gives kAllBeatClassifications[2],
// which is missed, while -1 or 7 gives normal.
BeatClassification beatClassificationFromEngineCode(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kAllBeatClassifications.size()))
        return BeatClassification::normal;
    return kAllBeatClassifications[static_cast<size_t>(code)];
}

// Hashes the stored name rather than the enum's integer value, so equal classes always hash alike.
size_t qHash(BeatClassification classification, size_t seed) noexcept {
    return qHash(storedText(classification), seed);
}

// Leaves out `id` just as operator== does, so beats that compare equal also hash equal.
size_t qHash(const ProcessedBeat &beat, size_t seed) noexcept {
    return qHashMulti(seed, beat.index, beat.timeSeconds, beat.rawRRMs, beat.correctedRRMs,
                      beat.classification);
}

} // namespace rythmora
