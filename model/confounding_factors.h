// Five yes/no circumstances of a measurement that can bias HRV; metadata only, never analysed.
#pragma once

#include <QJsonObject>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace rythmora {

struct ConfoundingFactors {
    bool priorRest = false;
    bool caffeineOrMeal = false;
    bool alcohol = false;
    bool smoking = false;
    bool recentTraining = false;

    bool operator==(const ConfoundingFactors &) const = default;
};

size_t qHash(const ConfoundingFactors &factors, size_t seed = 0) noexcept;

// Five "# Confounding…: true|false" lines.
QStringList formattedHeaderLines(const ConfoundingFactors &factors);
// Absent when no confounder key appears; unseen flags default to prior rest true, the others false.
std::optional<ConfoundingFactors> parseConfoundingFactorsFromHeader(const QStringList &lines);

// All five keys, booleans, written and required. Decoder throws json::JsonError.
QJsonObject toJson(const ConfoundingFactors &factors);
ConfoundingFactors confoundingFactorsFromJson(const QJsonValue &value);

} // namespace rythmora
