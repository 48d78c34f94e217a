/*
 * Checks the conversions of ArtifactCorrectionLevel. Stored names read back only on an exact
 * match, and automatic is turned into none before it reaches the interface. Engine codes map to
 * levels, with any unknown code reading as none, and JSON carries the stored name as a string.
 * Each test calls free functions only, so the tests share no state and may run in any order.
 */
#include "model/artifact_correction_level.h"

#include "engine/hrv_core.h"
#include "model/json_support.h"

#include <QJsonValue>
#include <gtest/gtest.h>

using namespace rythmora;

// Each row pairs an input text with the level it must give, or with nullopt where the parse must
// refuse it. The second loop then checks that every level's stored text reads back as that same
// level.
TEST(ArtifactCorrectionLevelTest, StoredNamesParseStrictly) {
    struct Row {
        const char *text;
        std::optional<ArtifactCorrectionLevel> expected;
    };
    const Row rows[] = {
        {"veryStrong", ArtifactCorrectionLevel::veryStrong},
        {"automatic", ArtifactCorrectionLevel::automatic},
        {"VeryStrong", std::nullopt},  // capitalised first letter
        {"Very strong", std::nullopt}, // the title is not the stored name
        {"", std::nullopt},
        {"medium ", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(artifactCorrectionLevelFromStoredText(QString::fromUtf8(row.text)), row.expected)
            << row.text;
    for (ArtifactCorrectionLevel level : kAllArtifactCorrectionLevels)
        EXPECT_EQ(artifactCorrectionLevelFromStoredText(storedText(level)), level);
}

// automatic maps to none, while a level the user can pick, such as strong, passes through
// unchanged.
TEST(ArtifactCorrectionLevelTest, AutomaticNeverReachesTheInterface) {
    EXPECT_EQ(sanitizedForUI(ArtifactCorrectionLevel::automatic), ArtifactCorrectionLevel::none);
    EXPECT_EQ(sanitizedForUI(ArtifactCorrectionLevel::strong), ArtifactCorrectionLevel::strong);
    // The selectable list holds five levels and automatic is not among them, so a picker built
    // from it cannot offer that level.
    EXPECT_EQ(kSelectableArtifactCorrectionLevels.size(), 5u);
    for (ArtifactCorrectionLevel level : kSelectableArtifactCorrectionLevels)
        EXPECT_NE(level, ArtifactCorrectionLevel::automatic);
}

TEST(ArtifactCorrectionLevelTest, EngineCodesFollowCasePositionAndUnknownReadsAsNone) {
    EXPECT_EQ(engineCode(ArtifactCorrectionLevel::medium), HRV_CORE_LEVEL_MEDIUM);
    EXPECT_EQ(artifactCorrectionLevelFromEngineCode(HRV_CORE_LEVEL_VERY_STRONG),
              ArtifactCorrectionLevel::veryStrong);
    // Out-of-range codes on both sides, down to the int32 extremes, must fall back to none rather
    // than fail.
    for (int32_t code : {-1, 6, INT32_MIN, INT32_MAX})
        EXPECT_EQ(artifactCorrectionLevelFromEngineCode(code), ArtifactCorrectionLevel::none) << code;
}

TEST(ArtifactCorrectionLevelTest, TitlesAreTheEnglishKeys) {
    EXPECT_EQ(displayTitle(ArtifactCorrectionLevel::veryStrong), QStringLiteral("Very strong"));
    EXPECT_TRUE(detailedDescription(ArtifactCorrectionLevel::low)
                    .startsWith(QStringLiteral("Low correction (350 ms")));
}

TEST(ArtifactCorrectionLevelTest, JsonIsTheStoredName) {
    EXPECT_EQ(toJson(ArtifactCorrectionLevel::medium), QJsonValue(QStringLiteral("medium")));
    for (ArtifactCorrectionLevel level : kAllArtifactCorrectionLevels)
        EXPECT_EQ(artifactCorrectionLevelFromJson(toJson(level)), level);
    // A string outside the stored names, a number that might pass for an engine code, and a null
    // value must each throw JsonError.
    EXPECT_THROW(artifactCorrectionLevelFromJson(QJsonValue(QStringLiteral("extreme"))), json::JsonError);
    EXPECT_THROW(artifactCorrectionLevelFromJson(QJsonValue(3)), json::JsonError); // a code is not a name
    EXPECT_THROW(artifactCorrectionLevelFromJson(QJsonValue()), json::JsonError);
}

// Equal levels hashed with the same seed must match, and low and strong must differ under seed 7.
TEST(ArtifactCorrectionLevelTest, HashFollowsEquality) {
    EXPECT_EQ(qHash(ArtifactCorrectionLevel::low, 7), qHash(ArtifactCorrectionLevel::low, 7));
    EXPECT_NE(qHash(ArtifactCorrectionLevel::low, 7), qHash(ArtifactCorrectionLevel::strong, 7));
}
