/*
 * Checks ConfoundingFactors in its header-line and JSON forms. The writer emits five Confounding
 * lines in a fixed order. The reader accepts those long keys or short ones and reads each value
 * against a set of yes-words. Flags that are not seen keep their defaults: true for prior rest and
 * false for the others, going by the cases below. The reader returns nullopt when no key appears
 * at all, and JSON needs all five boolean keys.
 */
#include "model/confounding_factors.h"

#include "model/json_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Bit 0 maps to the first field, prior rest, through bit 4 for recent training, so 0..31 covers
// every combination.
ConfoundingFactors fromBits(int bits) {
    return {bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
}

TEST(ConfoundingFactorsHeader, WritesFiveLinesInOrder) {
    EXPECT_EQ(formattedHeaderLines(ConfoundingFactors{true, false, true, false, false}),
              (QStringList{"# ConfoundingPriorRest: true", "# ConfoundingCaffeineOrMeal: false",
                           "# ConfoundingAlcohol: true", "# ConfoundingSmoking: false",
                           "# ConfoundingRecentTraining: false"}));
}

TEST(ConfoundingFactorsHeader, EveryCombinationRoundTrips) {
    for (int bits = 0; bits < 32; ++bits)
        EXPECT_EQ(parseConfoundingFactorsFromHeader(formattedHeaderLines(fromBits(bits))), fromBits(bits))
            << bits;
}

struct ReadCase {
    const char *name;
    QStringList lines;
    std::optional<ConfoundingFactors> expected;
};

TEST(ConfoundingFactorsHeader, ReadsFlagsWithDefaultsForUnseenOnes) {
    // The last of repeated keys wins, even across a data line, so the later short Alcohol key sets
    // alcohol false. A key with an empty value counts as no header line.
    const ReadCase cases[] = {
        {"no confounder key", {"# DemographicAge: 40", "812"}, std::nullopt},
        {"no lines", {}, std::nullopt},
        {"smoking in French",
         {"# ConfoundingSmoking: Oui"},
         ConfoundingFactors{true, false, false, true, false}},
        {"prior rest no", {"# PriorRest: no"}, ConfoundingFactors{false, false, false, false, false}},
        {"empty value is no header line", {"# ConfoundingAlcohol:"}, std::nullopt},
        {"short key overrides",
         {"# ConfoundingAlcohol: true", "812", "# Alcohol: false"},
         ConfoundingFactors{true, false, false, false, false}},
        {"keys are case-sensitive", {"# confoundingalcohol: true"}, std::nullopt},
        {"short keys",
         {"# CaffeineOrMeal: 1", "# RecentTraining: YES"},
         ConfoundingFactors{true, true, false, false, true}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseConfoundingFactorsFromHeader(c.lines), c.expected);
    }
}

TEST(ConfoundingFactorsHeader, WordsThatMeanTrue) {
    // Yes-words match regardless of case. Anything else, near misses such as truee or y included,
    // reads as false.
    for (const char *word : {"TRUE", "Yes", "1", "OUI", "true"})
        EXPECT_TRUE(parseConfoundingFactorsFromHeader({QString("# Alcohol: ") + word})->alcohol) << word;
    for (const char *word : {"false", "no", "0", "non", "y", "2", "truee", "true false"})
        EXPECT_FALSE(parseConfoundingFactorsFromHeader({QString("# Alcohol: ") + word})->alcohol) << word;
}

TEST(ConfoundingFactorsJson, RoundTripAndRequiredKeys) {
    for (int bits = 0; bits < 32; ++bits) {
        const QJsonObject object = toJson(fromBits(bits));
        EXPECT_EQ(object.size(), 5);
        EXPECT_EQ(
            confoundingFactorsFromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object()),
            fromBits(bits));
    }
    // Bits 5 set prior rest and alcohol. Each key is then either removed or given an integer, and
    // both must throw.
    const QJsonObject good = toJson(fromBits(5));
    for (const char *key : {"priorRest", "caffeineOrMeal", "alcohol", "smoking", "recentTraining"}) {
        QJsonObject missing = good;
        missing.remove(key);
        EXPECT_THROW(confoundingFactorsFromJson(missing), json::JsonError) << key;
        QJsonObject mistyped = good;
        mistyped.insert(key, 1);
        EXPECT_THROW(confoundingFactorsFromJson(mistyped), json::JsonError) << key;
    }
}

} // namespace
