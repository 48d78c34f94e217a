/*
 * Tests NormativeOverrides, which holds normal bounds for mean HR, RMSSD, SDNN and HF power in
 * that brace order. derived() rescales each bound by target/seed of a reference pair, and a ratio
 * that cannot be used leaves that bound as it was. The tests also cover validity rules, the JSON
 * forms of overrides, bounds and the demographic seed, and the seed's conversion to a profile with
 * a fresh id.
 */
#include "model/json_support.h"
#include "model/normative_overrides.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Gives the same bounds to all four metrics.
NormativeOverrides uniform(NormativeBounds b) { return {b, b, b, b}; }

TEST(NormativeOverrides, DerivedScalesEachBoundByTheReferenceRatio) {
    NormativeOverrides overrides{{55, 80}, {20, 60}, {30, 90}, {100, 900}};
    const NormativeOverrides seed{{60, 75}, {25, 50}, {40, 80}, {200, 800}};
    const NormativeOverrides target{{66, 90}, {30, 75}, {20, 120}, {100, 1600}};
    const NormativeOverrides d = overrides.derived(seed, target);
    // Each bound is multiplied by the target/seed ratio of the same metric and the same end.
    EXPECT_DOUBLE_EQ(d.rmssd.lower, 24); // 30/25 × 20
    EXPECT_DOUBLE_EQ(d.rmssd.upper, 90); // 75/50 × 60
    // 66/60 × 55 = 60.5 and 90/75 × 80 = 96.
    EXPECT_DOUBLE_EQ(d.meanHR.lower, 60.5);
    EXPECT_DOUBLE_EQ(d.meanHR.upper, 96);
    EXPECT_DOUBLE_EQ(d.sdnn.lower, 15);
    EXPECT_DOUBLE_EQ(d.sdnn.upper, 135);
    // 100/200 × 100 = 50 and 1600/800 × 900 = 1800.
    EXPECT_DOUBLE_EQ(d.hfPower.lower, 50);
    EXPECT_DOUBLE_EQ(d.hfPower.upper, 1800);
    // The same reference on both sides changes nothing.
    EXPECT_EQ(overrides.derived(seed, seed), overrides);
}

TEST(NormativeOverrides, UnusableRatiosLeaveThatBoundAlone) {
    const NormativeOverrides overrides = uniform({10, 20});
    const struct {
        const char *name;
        double seed, target;
    } cases[] = {{"zero seed", 0, 5},  {"negative seed", -2, 5},    {"infinite seed", inf, 5},
                 {"NaN seed", nan, 5}, {"infinite target", 5, inf}, {"NaN target", 5, nan}};
    // Only sdnn.upper gets the bad seed or target. Every other bound has ratio 4/2 = 2, so 10
    // becomes 20 and 20 becomes 40, while sdnn.upper keeps its 20. Zero, negative or non-finite
    // seeds and non-finite targets all leave it alone.
    for (const auto &c : cases) {
        NormativeOverrides seed = uniform({2, 2});
        NormativeOverrides target = uniform({4, 4});
        seed.sdnn.upper = c.seed;
        target.sdnn.upper = c.target;
        const NormativeOverrides d = overrides.derived(seed, target);
        EXPECT_DOUBLE_EQ(d.sdnn.upper, 20) << c.name;
        EXPECT_DOUBLE_EQ(d.sdnn.lower, 20) << c.name; // the other seven are still scaled
        EXPECT_DOUBLE_EQ(d.hfPower.upper, 40) << c.name;
    }
}

TEST(NormativeOverrides, Validity) {
    // Brace order is meanHR, rmssd, sdnn, hfPower, so here RMSSD has the zero lower bound.
    const NormativeOverrides good{{50, 90}, {0, 500}, {20, 100}, {100, 1000}};
    EXPECT_TRUE(good.isValid()); // a zero lower bound is fine except for HF power
    NormativeOverrides zeroHf = good;
    zeroHf.hfPower = {0, 500};
    EXPECT_FALSE(zeroHf.isValid());
    NormativeOverrides equal = good;
    equal.sdnn = {40, 40};
    // Lower must be strictly below upper; equal bounds are invalid.
    EXPECT_FALSE(equal.isValid());
    NormativeOverrides withNan = good;
    withNan.meanHR.upper = nan;
    EXPECT_FALSE(withNan.isValid());
    NormativeOverrides negative = good;
    negative.rmssd = {-1, 30};
    EXPECT_FALSE(negative.isValid());
}

TEST(NormativeOverrides, JsonRoundTripsAndRejectsFaults) {
    const NormativeOverrides overrides{{50.5, 90}, {12, 60}, {20, 100}, {100, 1000}};
    // The round trip goes through text, as a saved file would.
    const QByteArray text = QJsonDocument(toJson(overrides)).toJson();
    EXPECT_EQ(normativeOverridesFromJson(QJsonDocument::fromJson(text).object()), overrides);

    const NormativeOverrideSeed seed{AgeBracket::age65_74, BiologicalSex::female};
    EXPECT_EQ(normativeOverrideSeedFromJson(toJson(seed)), seed);
    // The age bracket is stored as its range text.
    EXPECT_EQ(toJson(seed).value("ageBracket").toString(), "65-74");

    // Refused, in order: sex with a capital letter, an unknown bracket, and a missing bracket.
    const char *bad[] = {
        R"({"ageBracket":"65-74","sex":"Female"})", // texts are exact
        R"({"ageBracket":"65-75","sex":"female"})",
        R"({"sex":"female"})",
    };
    for (const char *b : bad)
        EXPECT_THROW(normativeOverrideSeedFromJson(QJsonDocument::fromJson(b).object()), json::JsonError)
            << b;
    // An object giving only meanHR is refused; all four metrics are required.
    EXPECT_THROW(
        normativeOverridesFromJson(QJsonDocument::fromJson(R"({"meanHR":{"lower":1,"upper":2}})").object()),
        json::JsonError);
    // The string "1" is not taken as a number.
    EXPECT_THROW(normativeBoundsFromJson(QJsonDocument::fromJson(R"({"lower":"1","upper":2})").object()),
                 json::JsonError);
    // The writer refuses a NaN bound rather than saving it.
    EXPECT_THROW(toJson(NormativeOverrides{{nan, 1}, {}, {}, {}}), json::JsonError);
    // Unknown keys are ignored.
    EXPECT_EQ(normativeBoundsFromJson(QJsonDocument::fromJson(R"({"lower":1,"upper":2,"x":3})").object()),
              (NormativeBounds{1, 2}));
}

TEST(NormativeOverrideSeed, AsProfileGivesFreshIdentifiersAndTheBracketAge) {
    const NormativeOverrideSeed seed{AgeBracket::age25_34, BiologicalSex::female};
    // Each asProfile() call draws a new id. Equality ignores the id, and the 25–34 bracket yields
    // age 30. from() recovers the same seed.
    const DemographicProfile a = seed.asProfile();
    const DemographicProfile b = seed.asProfile();
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.age(), 30);
    EXPECT_EQ(a.ageBracket(), AgeBracket::age25_34);
    EXPECT_EQ(a.sex(), BiologicalSex::female);
    EXPECT_EQ(NormativeOverrideSeed::from(a), seed);
}

} // namespace
