/*
 * Maps each artifact correction level to its stored name, its localised title and description, the
 * integer code the analysis engine uses, its JSON form and a hash. The stored name is the single
 * key for text, JSON and hashing. Parsing searches kAllArtifactCorrectionLevels for the name that
 * storedText gives, so the two must stay in step. The engine code is the enum's own value, and the
 * static_asserts below tie that value to the engine's constants.
 */
#include "model/artifact_correction_level.h"

#include "engine/hrv_core.h"
#include "model/json_support.h"
#include "model/text_format.h"

#include <QHashFunctions>

namespace rythmora {

// Each check fails the build if the enum order and the engine's level constants drift apart.
// engineCode and artifactCorrectionLevelFromEngineCode rely on the conversion being a plain cast
// and an index.
static_assert(static_cast<int>(ArtifactCorrectionLevel::none) == HRV_CORE_LEVEL_NONE);
static_assert(static_cast<int>(ArtifactCorrectionLevel::automatic) == HRV_CORE_LEVEL_AUTOMATIC);
static_assert(static_cast<int>(ArtifactCorrectionLevel::low) == HRV_CORE_LEVEL_LOW);
static_assert(static_cast<int>(ArtifactCorrectionLevel::medium) == HRV_CORE_LEVEL_MEDIUM);
static_assert(static_cast<int>(ArtifactCorrectionLevel::strong) == HRV_CORE_LEVEL_STRONG);
static_assert(static_cast<int>(ArtifactCorrectionLevel::veryStrong) == HRV_CORE_LEVEL_VERY_STRONG);

QString storedText(ArtifactCorrectionLevel level) {
    switch (level) {
    case ArtifactCorrectionLevel::none:
        return QStringLiteral("none");
    case ArtifactCorrectionLevel::automatic:
        return QStringLiteral("automatic");
    case ArtifactCorrectionLevel::low:
        return QStringLiteral("low");
    case ArtifactCorrectionLevel::medium:
        return QStringLiteral("medium");
    case ArtifactCorrectionLevel::strong:
        return QStringLiteral("strong");
    case ArtifactCorrectionLevel::veryStrong:
        return QStringLiteral("veryStrong");
    }
    // Only reached for a value outside the named cases, such as one cast from an out-of-range
    // integer; it reads as none.
    return QStringLiteral("none");
}

std::optional<ArtifactCorrectionLevel> artifactCorrectionLevelFromStoredText(const QString &text) {
    // Tries every level in turn, so a name matches only when it equals a stored name exactly;
    // "Medium" or " medium" give nullopt.
    for (ArtifactCorrectionLevel level : kAllArtifactCorrectionLevels)
        if (storedText(level) == text) return level;
    return std::nullopt;
}

QString displayTitle(ArtifactCorrectionLevel level) {
    switch (level) {
    case ArtifactCorrectionLevel::none:
        return localizedText("None");
    case ArtifactCorrectionLevel::automatic:
        return localizedText("Automatic");
    case ArtifactCorrectionLevel::low:
        return localizedText("Low");
    case ArtifactCorrectionLevel::medium:
        return localizedText("Medium");
    case ArtifactCorrectionLevel::strong:
        return localizedText("Strong");
    case ArtifactCorrectionLevel::veryStrong:
        return localizedText("Very strong");
    }
    return {};
}

QString detailedDescription(ArtifactCorrectionLevel level) {
    switch (level) {
    case ArtifactCorrectionLevel::none:
        return localizedText("No correction: raw R-R interval series preserved unmodified.");
    case ArtifactCorrectionLevel::automatic:
        return localizedText(
            "Automatic adaptive correction: dynamic quartile thresholding and 2D ectopic classification.");
    case ArtifactCorrectionLevel::low:
        return localizedText("Low correction (350 ms base threshold): removes only extreme outliers "
                             "without over-correction risk.");
    case ArtifactCorrectionLevel::medium:
        return localizedText("Standard correction (250 ms base threshold): recommended compromise for "
                             "resting and light activity recordings.");
    case ArtifactCorrectionLevel::strong:
        return localizedText("Strong correction (150 ms base threshold): high sensitivity for noisy "
                             "recordings or dynamic activities.");
    case ArtifactCorrectionLevel::veryStrong:
        return localizedText("Maximum correction (50 ms base threshold): removes minor variations for "
                             "strict smoothing.");
    }
    return {};
}

ArtifactCorrectionLevel sanitizedForUI(ArtifactCorrectionLevel level) {
    // Automatic becomes none, since automatic is the only level missing from
    // kSelectableArtifactCorrectionLevels; every other level passes through unchanged.
    return level == ArtifactCorrectionLevel::automatic ? ArtifactCorrectionLevel::none : level;
}

int32_t engineCode(ArtifactCorrectionLevel level) { return static_cast<int32_t>(level); }

ArtifactCorrectionLevel artifactCorrectionLevelFromEngineCode(int32_t code) {
    // Indexing kAllArtifactCorrectionLevels works because its order is the enum order. Code 3
    // gives medium, while -1 or 6 fall back to none rather than reading past the array.
    if (code < 0 || code >= static_cast<int32_t>(kAllArtifactCorrectionLevels.size()))
        return ArtifactCorrectionLevel::none;
    return kAllArtifactCorrectionLevels[static_cast<size_t>(code)];
}

QJsonValue toJson(ArtifactCorrectionLevel level) { return storedText(level); }

ArtifactCorrectionLevel artifactCorrectionLevelFromJson(const QJsonValue &value) {
    // An unknown name is an error here, unlike the engine-code path, which falls back to none; a
    // value that is not a string is left to json::toString.
    const auto level =
        artifactCorrectionLevelFromStoredText(json::toString(value, "artifact correction level"));
    if (!level) throw json::JsonError("artifact correction level: unknown name");
    return *level;
}

// Hashes the stored name, so a level's hash follows the same text that its JSON and stored forms
// use.
size_t qHash(ArtifactCorrectionLevel level, size_t seed) noexcept { return qHash(storedText(level), seed); }

} // namespace rythmora
