/*
 * Writes and reads the five confounding-factor flags as R-R file header lines and as JSON. One
 * table lists, for each flag, its long header key, short header key, JSON key and member. Every
 * function walks that table, so a flag is added with one table row and a larger array size.
 */
#include "model/confounding_factors.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QHashFunctions>

#include <array>

namespace rythmora {

namespace {

struct FlagKeys {
    const char16_t *key;
    const char16_t *shortKey;
    const char *jsonKey;
    bool ConfoundingFactors::*flag;
};

constexpr std::array<FlagKeys, 5> kFlags = {{
    {u"ConfoundingPriorRest", u"PriorRest", "priorRest", &ConfoundingFactors::priorRest},
    {u"ConfoundingCaffeineOrMeal", u"CaffeineOrMeal", "caffeineOrMeal", &ConfoundingFactors::caffeineOrMeal},
    {u"ConfoundingAlcohol", u"Alcohol", "alcohol", &ConfoundingFactors::alcohol},
    {u"ConfoundingSmoking", u"Smoking", "smoking", &ConfoundingFactors::smoking},
    {u"ConfoundingRecentTraining", u"RecentTraining", "recentTraining", &ConfoundingFactors::recentTraining},
}};

// The value is lowered before comparing, so matching ignores case; any other value reads as false.
bool meansTrue(const QString &value) {
    const QString lower = value.toLower();
    return lower == u"true" || lower == u"1" || lower == u"yes" || lower == u"oui";
}

} // namespace

size_t qHash(const ConfoundingFactors &f, size_t seed) noexcept {
    return qHashMulti(seed, f.priorRest, f.caffeineOrMeal, f.alcohol, f.smoking, f.recentTraining);
}

QStringList formattedHeaderLines(const ConfoundingFactors &factors) {
    QStringList lines;
    for (const FlagKeys &k : kFlags)
        lines.append(header::headerLine(k.key, header::formatFlag(factors.*k.flag)));
    return lines;
}

std::optional<ConfoundingFactors> parseConfoundingFactorsFromHeader(const QStringList &lines) {
    std::array<std::optional<bool>, kFlags.size()> read;
    bool anySeen = false;
    for (const QString &line : lines) {
        const auto field = header::splitHeaderLine(line);
        if (!field) continue;
        for (size_t i = 0; i < kFlags.size(); ++i) {
            // Both the long and the short key are accepted, and a later line for the same flag
            // overwrites an earlier one.
            if (field->key == kFlags[i].key || field->key == kFlags[i].shortKey) {
                read[i] = meansTrue(field->value);
                anySeen = true;
                break;
            }
        }
    }
    // With no flag line at all, the header states no factors, which is distinct from all flags
    // being false.
    if (!anySeen) return std::nullopt;
    // New recordings are written with prior rest set, so that is what an unnamed flag stands for.
    ConfoundingFactors factors;
    factors.priorRest = true;
    for (size_t i = 0; i < kFlags.size(); ++i)
        if (read[i]) factors.*kFlags[i].flag = *read[i];
    return factors;
}

QJsonObject toJson(const ConfoundingFactors &factors) {
    QJsonObject object;
    for (const FlagKeys &k : kFlags)
        object.insert(QLatin1String(k.jsonKey), factors.*k.flag);
    return object;
}

ConfoundingFactors confoundingFactorsFromJson(const QJsonValue &value) {
    const QJsonObject object = json::object(value, "ConfoundingFactors");
    ConfoundingFactors factors;
    for (const FlagKeys &k : kFlags)
        factors.*k.flag = json::readBool(object, QLatin1String(k.jsonKey));
    return factors;
}

} // namespace rythmora
