// How aggressively artifact beats are corrected before an analysis.
#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// The case order is the engine's level code.
enum class ArtifactCorrectionLevel { none, automatic, low, medium, strong, veryStrong };

inline constexpr std::array<ArtifactCorrectionLevel, 6> kAllArtifactCorrectionLevels{
    ArtifactCorrectionLevel::none,   ArtifactCorrectionLevel::automatic, ArtifactCorrectionLevel::low,
    ArtifactCorrectionLevel::medium, ArtifactCorrectionLevel::strong,    ArtifactCorrectionLevel::veryStrong};

// What the filter bar and the preferences offer: the automatic level is never chosen by hand.
inline constexpr std::array<ArtifactCorrectionLevel, 5> kSelectableArtifactCorrectionLevels{
    ArtifactCorrectionLevel::none, ArtifactCorrectionLevel::low, ArtifactCorrectionLevel::medium,
    ArtifactCorrectionLevel::strong, ArtifactCorrectionLevel::veryStrong};

QString storedText(ArtifactCorrectionLevel level);
// Exact, case-sensitive stored name; anything else gives no level.
std::optional<ArtifactCorrectionLevel> artifactCorrectionLevelFromStoredText(const QString &text);

QString displayTitle(ArtifactCorrectionLevel level);
inline QString description(ArtifactCorrectionLevel level) { return displayTitle(level); }
QString detailedDescription(ArtifactCorrectionLevel level);

// Keeps the automatic level out of the user interface.
ArtifactCorrectionLevel sanitizedForUI(ArtifactCorrectionLevel level);

int32_t engineCode(ArtifactCorrectionLevel level);
// An unknown code reads as `none`.
ArtifactCorrectionLevel artifactCorrectionLevelFromEngineCode(int32_t code);

QJsonValue toJson(ArtifactCorrectionLevel level);
ArtifactCorrectionLevel artifactCorrectionLevelFromJson(const QJsonValue &value);

size_t qHash(ArtifactCorrectionLevel level, size_t seed = 0) noexcept;

} // namespace rythmora
