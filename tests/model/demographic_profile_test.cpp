/*
 * Exercises the demographic model from its small helpers up to the two storage paths: age bracket
 * texts, representative ages and the bracket chosen for an age, lenient and strict readers for
 * sex, and profiles whose age is clamped and whose bracket always follows from it. The later tests
 * check that equality and hashing leave out the identifier. They then check the header path, which
 * drops the identifier and an explicit age. The JSON path keeps every field exactly, identifier
 * included. A fixed identifier, kId, is used wherever a test checks whether identity survives.
 */
#include "model/demographic_profile.h"

#include "model/json_support.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// A fixed identifier, so the JSON test can compare it as text and the header test can check that
// parsing gives a different one.
const QUuid kId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

TEST(AgeBracketTest, TextsAgesAndTitles) {
    // Both arrays are indexed by the same i as kAllAgeBrackets, so they must stay in that order
    // and have the same length.
    const char *texts[] = {"18-24", "25-34", "35-44", "45-54", "55-64", "65-74", "75+"};
    const int64_t ages[] = {21, 30, 40, 50, 60, 70, 80};
    for (size_t i = 0; i < kAllAgeBrackets.size(); ++i) {
        EXPECT_EQ(storedText(kAllAgeBrackets[i]), texts[i]);
        EXPECT_EQ(ageBracketFromStoredText(texts[i]), kAllAgeBrackets[i]);
        EXPECT_EQ(representativeAge(kAllAgeBrackets[i]), ages[i]);
    }
    // Stored text is matched exactly: neither an inner space nor a trailing blank is accepted.
    EXPECT_EQ(ageBracketFromStoredText("75 +"), std::nullopt);
    EXPECT_EQ(ageBracketFromStoredText("35-44 "), std::nullopt);
    // The description puts an en dash between the bounds, which is why the expected text is built
    // from UTF-8.
    EXPECT_EQ(description(AgeBracket::age18_24), QString::fromUtf8("18 – 24 years"));
    EXPECT_EQ(description(AgeBracket::age75Plus), "75+ years");
    EXPECT_EQ(displayTitle(BiologicalSex::female), "Female");
}

TEST(AgeBracketTest, BracketForAgeBoundaries) {
    // Each pair sits on one side of a bracket edge; an age below 18, such as -5, still lands in
    // the youngest bracket.
    const std::pair<int64_t, AgeBracket> cases[] = {
        {-5, AgeBracket::age18_24}, {24, AgeBracket::age18_24}, {25, AgeBracket::age25_34},
        {34, AgeBracket::age25_34}, {35, AgeBracket::age35_44}, {45, AgeBracket::age45_54},
        {54, AgeBracket::age45_54}, {55, AgeBracket::age55_64}, {64, AgeBracket::age55_64},
        {65, AgeBracket::age65_74}, {74, AgeBracket::age65_74}, {75, AgeBracket::age75Plus},
    };
    for (const auto &[age, bracket] : cases)
        EXPECT_EQ(ageBracketForAge(age), bracket) << age;
}

TEST(BiologicalSexTest, LenientNames) {
    // The lenient reader trims white space, ignores case and accepts English or French words and
    // their first letters; other words and split words give nothing.
    const std::pair<const char *, std::optional<BiologicalSex>> cases[] = {
        {"male", BiologicalSex::male},     {" HOMME\n", BiologicalSex::male},
        {"h", BiologicalSex::male},        {"M", BiologicalSex::male},
        {"female", BiologicalSex::female}, {"Femme", BiologicalSex::female},
        {"F", BiologicalSex::female},      {"", std::nullopt},
        {"woman", std::nullopt},           {"fe male", std::nullopt},
    };
    for (const auto &[text, sex] : cases)
        EXPECT_EQ(biologicalSexFromName(text), sex) << text;
    // The stored-text reader is strict: a capitalised name that the lenient reader would take is
    // refused here.
    EXPECT_EQ(biologicalSexFromStoredText("Male"), std::nullopt);
}

TEST(DemographicProfileTest, AgeInitialiserClampsAndDerivesTheBracket) {
    // The given age is clamped to 18..99 before the bracket is derived, so 10 becomes 18 (18-24)
    // and 150 becomes 99 (75+).
    const struct {
        int64_t given, age;
        AgeBracket bracket;
    } cases[] = {{10, 18, AgeBracket::age18_24},
                 {150, 99, AgeBracket::age75Plus},
                 {64, 64, AgeBracket::age55_64},
                 {65, 65, AgeBracket::age65_74}};
    for (const auto &c : cases) {
        const DemographicProfile p(kId, c.given, BiologicalSex::male);
        EXPECT_EQ(p.age(), c.age) << c.given;
        EXPECT_EQ(p.ageBracket(), c.bracket) << c.given;
    }
}

TEST(DemographicProfileTest, BracketAssignmentAndCopiesKeepTheInvariant) {
    DemographicProfile p(kId, 37, BiologicalSex::male);
    // Assigning a bracket replaces the age with that bracket's representative age: 55-64 gives 60.
    p.setAgeBracket(AgeBracket::age55_64);
    EXPECT_EQ(p.age(), 60);

    const DemographicProfile aged37(kId, 37, BiologicalSex::male);
    // Changing only the sex still rebuilds the profile from the bracket, so age 37 falls to 35-44
    // and comes back as the representative 40.
    const DemographicProfile onlySex = aged37.with(std::nullopt, std::nullopt, BiologicalSex::female);
    EXPECT_EQ(onlySex.id(), kId);
    EXPECT_EQ(onlySex.sex(), BiologicalSex::female);
    EXPECT_EQ(onlySex.ageBracket(), AgeBracket::age35_44);
    EXPECT_EQ(onlySex.age(), 40);

    // A given bracket wins over a given age.
    const DemographicProfile both = aged37.with(AgeBracket::age65_74, 20);
    // Bracket 65-74 overrides the given age 20, so the age becomes that bracket's 70.
    EXPECT_EQ(both.age(), 70);
    EXPECT_EQ(both.sex(), BiologicalSex::male);
    const DemographicProfile onlyAge = aged37.with(std::nullopt, 200);
    // An age given alone is clamped like the constructor does: 200 becomes 99, in 75+.
    EXPECT_EQ(onlyAge.age(), 99);
    EXPECT_EQ(onlyAge.ageBracket(), AgeBracket::age75Plus);

    // The default profile is 35-44, age 40, male, with an identifier that is the same on every
    // call and the same as a default-constructed profile's.
    const DemographicProfile d = DemographicProfile::defaultProfile();
    EXPECT_EQ(d.ageBracket(), AgeBracket::age35_44);
    EXPECT_EQ(d.age(), 40);
    EXPECT_EQ(d.sex(), BiologicalSex::male);
    EXPECT_EQ(d.id(), DemographicProfile::defaultProfile().id());
    EXPECT_EQ(DemographicProfile().id(), d.id());
    EXPECT_EQ(DemographicProfile(), d);
}

TEST(DemographicProfileTest, EqualityAndHashIgnoreTheIdentifier) {
    // Two random identifiers differ, yet the profiles compare equal, hash alike and collapse to
    // one entry in a set.
    const DemographicProfile a(QUuid::createUuid(), 52, BiologicalSex::female);
    const DemographicProfile b(QUuid::createUuid(), 52, BiologicalSex::female);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ((QSet<DemographicProfile>{a, b}).size(), 1);
    // Age 53 differs from 52 even within the same bracket, so equality compares the age itself,
    // not just the bracket.
    EXPECT_NE(a, DemographicProfile(QUuid::createUuid(), 53, BiologicalSex::female));
    EXPECT_NE(a, DemographicProfile(QUuid::createUuid(), 52, BiologicalSex::male));
}

struct HeaderCase {
    const char *name;
    QStringList lines;
    // An empty expected value means the parser must return no profile at all.
    std::optional<std::tuple<AgeBracket, int64_t, BiologicalSex>> expected;
};

TEST(DemographicProfileHeader, ReadsTheLinesItKnows) {
    using T = std::tuple<AgeBracket, int64_t, BiologicalSex>;
    // Recognised keys are DemographicAge, Age, DemographicSex, Sex, DemographicAgeBracket and
    // AgeBracket. A field that is missing takes the default (35-44, 40, male). A later unreadable
    // bracket erases an earlier one, so only the age 30 (25-34) remains. Unreadable fields alone
    // yield nothing.
    const HeaderCase cases[] = {
        {"age only", {"# DemographicAge: 52"}, T{AgeBracket::age45_54, 52, BiologicalSex::male}},
        {"short sex key only, French", {"# Sex: Femme"}, T{AgeBracket::age35_44, 40, BiologicalSex::female}},
        {"nothing demographic", {"# Title: x", "812", "# ConfoundingSmoking: true"}, std::nullopt},
        {"later unreadable bracket clears it",
         {"# DemographicAgeBracket: 35-44", "# DemographicAge: 30", "# DemographicAgeBracket: 40-49"},
         T{AgeBracket::age25_34, 30, BiologicalSex::male}},
        {"later unreadable bracket, nothing else",
         {"# DemographicAgeBracket: 35-44", "# DemographicAgeBracket: 40-49"},
         std::nullopt},
        {"sex letter", {"# DemographicSex: F"}, T{AgeBracket::age35_44, 40, BiologicalSex::female}},
        {"padded French sex", {"# Sex:  homme "}, T{AgeBracket::age35_44, 40, BiologicalSex::male}},
        {"unreadable sex alone", {"# Sex: other"}, std::nullopt},
        {"bracket wins over age",
         {"# DemographicAge: 37", "# AgeBracket: 65-74"},
         T{AgeBracket::age65_74, 70, BiologicalSex::male}},
        {"age clamped",
         {"# Age: 7", "# DemographicSex: female"},
         T{AgeBracket::age18_24, 18, BiologicalSex::female}},
        {"age not an integer", {"# DemographicAge: 52.0"}, std::nullopt},
        {"lines after intervals still count",
         {"812", "790", "# DemographicAge: 70"},
         T{AgeBracket::age65_74, 70, BiologicalSex::male}},
        {"keys are case-sensitive", {"# demographicage: 52"}, std::nullopt},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = parseDemographicProfileFromHeader(c.lines);
        // The assertion stops a case before a missing profile would be dereferenced below.
        ASSERT_EQ(profile.has_value(), c.expected.has_value());
        if (!profile) continue;
        EXPECT_EQ(profile->ageBracket(), std::get<0>(*c.expected));
        EXPECT_EQ(profile->age(), std::get<1>(*c.expected));
        EXPECT_EQ(profile->sex(), std::get<2>(*c.expected));
        // A parsed profile receives a new, non-null identifier.
        EXPECT_FALSE(profile->id().isNull());
    }
}

TEST(DemographicProfileHeader, RoundTripKeepsTheBracketAndLosesAnExplicitAge) {
    const DemographicProfile profile(kId, 37, BiologicalSex::female);
    const QStringList lines = formattedHeaderLines(profile);
    // The writer emits bracket, age and sex in that order, each on a "# Key: value" line.
    EXPECT_EQ(lines, (QStringList{"# DemographicAgeBracket: 35-44", "# DemographicAge: 37",
                                  "# DemographicSex: female"}));
    const auto back = parseDemographicProfileFromHeader(lines);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ageBracket(), AgeBracket::age35_44);
    // The bracket line wins over the age line on reading, so the written 37 comes back as 40.
    EXPECT_EQ(back->age(), 40);
    EXPECT_EQ(back->sex(), BiologicalSex::female);
    // No identifier is written to the header, so the parsed profile gets a fresh one.
    EXPECT_NE(back->id(), kId);

    for (AgeBracket bracket : kAllAgeBrackets)
        for (BiologicalSex sex : kAllBiologicalSexes) {
            // A profile built from a bracket carries its representative age, and equality ignores
            // the identifier, so each bracket and sex combination reads back equal.
            const DemographicProfile p(kId, bracket, sex);
            EXPECT_EQ(parseDemographicProfileFromHeader(formattedHeaderLines(p)), p);
        }
}

TEST(DemographicProfileJson, RoundTripIsExactIdentifierIncluded) {
    // Out of the invariant on purpose: JSON takes a value as stored.
    const DemographicProfile stored =
        DemographicProfile::stored(kId, AgeBracket::age75Plus, 30, BiologicalSex::female);
    const QJsonObject object = toJson(stored);
    EXPECT_EQ(object.value("id").toString(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(object.value("ageBracket").toString(), "75+");
    EXPECT_EQ(object.value("age").toInteger(), 30);
    EXPECT_EQ(object.value("sex").toString(), "female");
    // The object goes through serialised text and back, as a saved file would.
    const QByteArray text = QJsonDocument(object).toJson();
    const DemographicProfile back = demographicProfileFromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(back, stored);
    EXPECT_EQ(back.id(), kId);
    EXPECT_EQ(back.age(), 30);
}

TEST(DemographicProfileJson, AnyFaultFailsTheDecoding) {
    const QJsonObject good = toJson(DemographicProfile(kId, 52, BiologicalSex::male));
    // Each edit breaks a single field: an unknown bracket, the en dash form of the description, a
    // number for a bracket, a capitalised sex, a fractional or textual age, an unreadable or null
    // identifier.
    const std::pair<const char *, QJsonValue> edits[] = {
        {"ageBracket", QJsonValue("40-49")}, {"ageBracket", QJsonValue("35–44")},
        {"ageBracket", QJsonValue(3)},       {"sex", QJsonValue("Male")},
        {"age", QJsonValue(52.5)},           {"age", QJsonValue("52")},
        {"id", QJsonValue("not-a-uuid")},    {"id", QJsonValue()},
    };
    for (const auto &[key, value] : edits) {
        QJsonObject bad = good;
        bad.insert(key, value);
        EXPECT_THROW(demographicProfileFromJson(bad), json::JsonError) << key;
    }
    // Each of the four keys is required; removing any one throws.
    for (const char *key : {"id", "ageBracket", "age", "sex"}) {
        QJsonObject bad = good;
        bad.remove(key);
        EXPECT_THROW(demographicProfileFromJson(bad), json::JsonError) << key;
    }
    // A value that is not an object is refused as well.
    EXPECT_THROW(demographicProfileFromJson(QJsonValue(3)), json::JsonError);
    QJsonObject extra = good;
    // Keys the decoder does not know are ignored rather than refused.
    extra.insert("unknown", 1);
    EXPECT_NO_THROW(demographicProfileFromJson(extra));
}

} // namespace
