/*
 * Tests the text helpers: fixedText and the rounding and truncating helpers for single numbers,
 * formatText and formatKey for printf-style templates, and the date, percent and decimal helpers
 * that take a FormatLocale. Values that cannot be shown, such as NaN, infinities, out-of-range
 * numbers and invalid dates, are expected to give the em dash kDash. The formatKey tests install a
 * QTranslator on the application and remove it before they end, so later tests see untranslated
 * keys. The locale cases pin both a locale id and a zone id, so the expected strings do not depend
 * on the machine.
 */
#include "ui/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace rythmora {
namespace {

// NaN and the infinities are the non-finite inputs, and kDash is the text expected wherever a
// value cannot be shown.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const QString kDash = QStringLiteral("\u2014");

struct FixedCase {
    double value;
    int decimals;
    const char *expected;
};

// Expected texts are those of C printf("%.*f"): the exact binary value, ties to even.
TEST(FixedText, FollowsPrintf) {
    // The list mixes exact binary ties such as 0.5, 0.125 and 0.375, which go to the even digit,
    // with values such as 1234.49 whose stored double lies just off the written decimal and rounds
    // by its true binary value.
    const std::vector<FixedCase> cases{
        {0.5, 0, "0"},          // exact tie: to even, not away from zero
        {1.5, 0, "2"},          //
        {2.5, 0, "2"},          //
        {812.5, 0, "812"},      //
        {1234.49, 0, "1234"},   //
        {1234.49, 1, "1234.5"}, // 1234.490000000000009…
        {-0.5, 0, "-0"},        // printf keeps the sign of a negative value rounded to zero
        {-2.5, 0, "-2"},        //
        {0.125, 2, "0.12"},     // exact tie
        {0.375, 2, "0.38"},     // exact tie, to even upwards
        {2.675, 2, "2.67"},     // 2.67499999999999982…: naive decimal rounding would give 2.68
        {1.005, 2, "1.00"},     // 1.00499999999999989…
        {123.456, 2, "123.46"}, //
        {0.0, 2, "0.00"},       //
        {-1234.5678, 3, "-1234.568"},
        {1e21, 0, "1000000000000000000000"}, // no exponent, no grouping
        {5.0, -1, "5"},                      // a negative count of decimals is none
        {kNaN, 2, "\u2014"},
        {kInf, 0, "\u2014"},
        {-kInf, 1, "\u2014"},
    };
    // Each failure message carries the value and the count of decimals, because every row runs
    // inside one test.
    for (const auto &c : cases) {
        EXPECT_EQ(fixedText(c.value, c.decimals), QString::fromUtf8(c.expected))
            << c.value << " with " << c.decimals << " decimals";
    }
}

// The French run (CTest's ui.formatting.fr_FR) must really switch the C library, or it tests nothing.
TEST(FixedText, IgnoresTheProcessLocale) {
    // The test runs only when LC_ALL starts with fr_FR. snprintf must then print a comma, which
    // proves the C library switched, and fixedText and formatKey must still print a point. 0.25 is
    // an exact tie at one decimal and goes to the even 0.2.
    const char *requested = std::getenv("LC_ALL");
    if (!requested || std::strncmp(requested, "fr_FR", 5) != 0) GTEST_SKIP() << "not the French run";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 15.0);
    EXPECT_STREQ(printed, "15,00");
    EXPECT_EQ(fixedText(15.0, 2), QStringLiteral("15.00"));
    EXPECT_EQ(formatKey("%.1f Hz", 0.25), QStringLiteral("0.2 Hz"));
}

// An expected nullopt marks a value that has no int64_t result.
struct RoundedCase {
    double value;
    std::optional<int64_t> expected;
};

// Unlike fixedText, roundedInteger rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
// On both sides 9.3e18 lies past 2^63 (about 9.22e18), so it has no result.
TEST(RoundedText, HalvesAwayFromZeroAndGuardsTheRange) {
    const std::vector<RoundedCase> cases{
        {0.5, 1},
        {1.5, 2},
        {2.5, 3},
        {812.5, 813},
        {1234.49, 1234},
        {-0.5, -1},
        {-2.5, -3},
        {0.49999999999999994, 0},               // floor(x + 0.5) would give 1 here
        {4503599627370497.0, 4503599627370497}, // 2^52 + 1: no precision lost on the way
        {-9223372036854775808.0, std::numeric_limits<int64_t>::min()}, // -2^63 fits
        {9223372036854775808.0, std::nullopt},                         // 2^63 does not
        {9.3e18, std::nullopt},
        {-9.3e18, std::nullopt},
        {kNaN, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
    };
    // Both helpers are checked on each row, so roundedText must be QString::number of
    // roundedInteger's result, or kDash when there is none.
    for (const auto &c : cases) {
        EXPECT_EQ(roundedInteger(c.value), c.expected) << c.value;
        EXPECT_EQ(roundedText(c.value), c.expected ? QString::number(*c.expected) : kDash) << c.value;
    }
}

// truncatedInteger cuts toward zero, so -0.5 gives 0 and not -1. It uses the same range guard, so
// 1e19, which lies above 2^63, gives nullopt.
TEST(RoundedText, TruncationGuardsTheSameRange) {
    EXPECT_EQ(truncatedInteger(75.9), 75);
    EXPECT_EQ(truncatedInteger(-75.9), -75);
    EXPECT_EQ(truncatedInteger(-0.5), 0);
    EXPECT_EQ(truncatedInteger(kNaN), std::nullopt);
    EXPECT_EQ(truncatedInteger(-kInf), std::nullopt);
    EXPECT_EQ(truncatedInteger(1e19), std::nullopt);
}

// The name labels a failure. The arguments are FormatArgument values built from ints, doubles,
// 64-bit integers, QStrings and C strings by brace initialisation.
struct TemplateCase {
    const char *name;
    const char *format;
    std::vector<FormatArgument> arguments;
    const char *expected;
};

// The cases pin where formatText differs from printf. %@ prints any argument. %d of a double
// rounds halves away from zero, so 2.5 gives 3. Non-finite numbers give kDash. n$ picks an
// argument by position. A placeholder with no argument, or with an unknown conversion, is left as
// written. Zero padding goes after the sign, so %03d of -5 gives -05, while %02d is already filled
// by the sign and one digit.
TEST(FormatText, FillsPlaceholdersLikePrintf) {
    const std::vector<TemplateCase> cases{
        {"integer and text", "%d artifact(s) (%@)", {3, QStringLiteral("2.5%")}, "3 artifact(s) (2.5%)"},
        {"fixed", "%.2f ms", {15.0}, "15.00 ms"},
        {"fixed rounds the binary value", "%.1f", {0.05}, "0.1"},
        {"fixed without precision", "%f", {1.5}, "1.500000"},
        {"percent sign", "%.0f %%", {812.5}, "812 %"},
        {"long long", "%lld beats", {int64_t{1234567890123}}, "1234567890123 beats"},
        {"zero padded", "%02d:%02d", {1, 5}, "01:05"},
        {"zero padding after the sign", "%03d", {-5}, "-05"},
        {"width wider than zero padding", "%02d", {-5}, "-5"},
        {"width", "%5d|", {42}, "   42|"},
        {"left aligned", "%-5d|", {42}, "42   |"},
        {"plus sign", "%+d", {5}, "+5"},
        {"fixed with width", "%5.1f|", {3.14159}, "  3.1|"},
        {"fixed zero padded", "%06.1f", {-3.14159}, "-003.1"},
        {"general", "%.6g", {1.5e-7}, "1.5e-07"},
        {"hexadecimal", "%02X%02x", {10, 255}, "0Aff"},
        {"positions", "%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
        {"rounded integer from a double", "%d", {2.5}, "3"},
        {"negative half from a double", "%d", {-2.5}, "-3"},
        {"non-finite integer", "%d", {kNaN}, "\u2014"},
        {"non-finite fixed", "%.2f", {kInf}, "\u2014"},
        {"integer as fixed", "%.2f", {3}, "3.00"},
        {"unsigned", "%u", {uint64_t{18446744073709551615u}}, "18446744073709551615"},
        {"number as object", "%@ and %@", {0.1, 3}, "0.1 and 3"},
        {"text as %s", "%s!", {"Rest"}, "Rest!"},
        {"missing argument stays", "%d %d", {7}, "7 %d"},
        {"unknown conversion stays", "%y %d", {7}, "%y 7"},
        {"lone percent at the end", "100%", {1}, "100%"},
        {"unicode text",
         "Subject: %@ \u2022 %@",
         {QStringLiteral("35\u201344"), QStringLiteral("Male")},
         "Subject: 35\u201344 \u2022 Male"},
    };
    // The format and the expected text go through fromUtf8 because some cases hold a bullet or an
    // en dash.
    for (const auto &c : cases) {
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.name;
    }
}

// Maps keys of the application's context to French texts, as a loaded catalogue would.
class FrenchCatalogue : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    // Only kTranslationContext is answered, and the second key's translation swaps the arguments
    // with %2$@ and %1$@. An empty result for any other source lets the lookup fall back to the
    // key itself.
    QString translate(const char *context, const char *source, const char *, int) const override {
        if (qstrcmp(context, kTranslationContext) != 0) return {};
        if (qstrcmp(source, "%d min (default)") == 0) return QStringLiteral("%d min (par défaut)");
        if (qstrcmp(source, "Subject: %@ \u2022 %@") == 0) return QStringLiteral("Sujet : %2$@, %1$@");
        return {};
    }
};

// formatKey looks up the key first and then fills the text it gets back, so a translation's
// positional placeholders reorder the arguments. The catalogue must be removed before the test
// ends, or later tests in the process would get French.
TEST(FormatKey, LooksUpTheKeyThenFillsIt) {
    EXPECT_EQ(formatKey("%d min", 5), QStringLiteral("5 min")); // no catalogue: the key itself
    FrenchCatalogue catalogue;
    QCoreApplication::installTranslator(&catalogue);
    EXPECT_EQ(formatKey("%d min (default)", 4), QStringLiteral("4 min (par défaut)"));
    // A translation may reorder its placeholders.
    EXPECT_EQ(formatKey("Subject: %@ \u2022 %@", QStringLiteral("35-44"), QStringLiteral("Homme")),
              QStringLiteral("Sujet : Homme, 35-44"));
    // The QString overload takes the same path, and "%d min" has no French entry, so the key
    // itself is filled.
    EXPECT_EQ(formatKey(QStringLiteral("%d min"), 5), QStringLiteral("5 min"));
    QCoreApplication::removeTranslator(&catalogue);
    // Once the catalogue is removed, the same key comes back untranslated.
    EXPECT_EQ(formatKey("%d min (default)", 4), QStringLiteral("4 min (default)"));
}

TEST(FormatKey, PlainLookupLeavesPercentSignsAlone) {
    // localizedText only looks the key up and fills nothing, so both "100%" and "%d" stay literal.
    EXPECT_EQ(localizedText("Duration < 4 min: 100% %d"), QStringLiteral("Duration < 4 min: 100% %d"));
}

// ---- Locale styles ----

const FormatLocale kEnglish{"en_US", "UTC"};
// Each FormatLocale pairs a locale id with a time zone id. All three fix the zone to UTC, so only
// the language varies.
const FormatLocale kFrench{"fr_FR", "UTC"};
const FormatLocale kGerman{"de_DE", "UTC"};

// Moments are built in UTC, so the day shown depends only on the zone of the FormatLocale.
QDateTime utc(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The three expected texts are the long date, the medium date and the short date-and-time style.
struct DateCase {
    const char *name;
    FormatLocale locale;
    QDateTime moment;
    const char *longText;
    const char *mediumText;
    const char *shortDateTime;
};

// The patterns are CLDR's for these locales; recent CLDR puts a narrow no-break space before
// the English day period.
TEST(LocaleStyles, DatesFollowTheLocaleAndZone) {
    // The moments are 15:07 UTC on 5 January 2024, and 23:30 UTC for the zone rows. Tokyo at +9 h
    // gives 08:30 on the 6th. New York at -5 h in January gives 18:30 on the 5th.
    const QDateTime friday = utc(2024, 1, 5, 15, 7);
    const std::vector<DateCase> cases{
        {"English", kEnglish, friday, "January 5, 2024", "Jan 5, 2024", "1/5/24, 3:07\u202FPM"},
        {"French", kFrench, friday, "5 janvier 2024", "5 janv. 2024", "05/01/2024 15:07"},
        {"German", kGerman, friday, "5. Januar 2024", "05.01.2024", "05.01.24, 15:07"},
        // 23:30 UTC is already the next day in Tokyo and still the same in New York.
        {"Tokyo",
         {"en_US", "Asia/Tokyo"},
         utc(2024, 1, 5, 23, 30),
         "January 6, 2024",
         "Jan 6, 2024",
         "1/6/24, 8:30\u202FAM"},
        {"New York",
         {"en_US", "America/New_York"},
         utc(2024, 1, 5, 23, 30),
         "January 5, 2024",
         "Jan 5, 2024",
         "1/5/24, 6:30\u202FPM"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(longDateText(c.moment, c.locale), QString::fromUtf8(c.longText)) << c.name;
        EXPECT_EQ(mediumDateText(c.moment, c.locale), QString::fromUtf8(c.mediumText)) << c.name;
        EXPECT_EQ(shortDateTimeText(c.moment, c.locale), QString::fromUtf8(c.shortDateTime)) << c.name;
    }
}

// An invalid QDateTime gives kDash in both styles.
TEST(LocaleStyles, InvalidDateIsADash) {
    EXPECT_EQ(longDateText(QDateTime(), kEnglish), kDash);
    EXPECT_EQ(shortDateTimeText(QDateTime(), kEnglish), kDash);
}

struct NumberCase {
    const char *name;
    FormatLocale locale;
    double value;
    const char *expected;
};

// percentText is given a fraction, so 0.85 shows as 85%. 0.125 is an exact binary tie at 12.5 and
// goes to the even 12. French and German put a no-break space before the sign.
TEST(LocaleStyles, PercentWithDefaultPrecision) {
    const std::vector<NumberCase> cases{
        {"battery", kEnglish, 0.85, "85%"},
        {"full", kEnglish, 1.0, "100%"},
        {"empty", kEnglish, 0.0, "0%"},
        {"tie to even", kEnglish, 0.125, "12%"},
        {"above the tie", kEnglish, 0.135, "14%"},
        {"French spacing", kFrench, 0.85, "85\u00A0%"},
        {"German spacing", kGerman, 0.85, "85\u00A0%"},
        {"not finite", kEnglish, kNaN, "\u2014"},
        {"infinite", kEnglish, kInf, "\u2014"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(percentText(c.value, c.locale), QString::fromUtf8(c.expected)) << c.name;
}

// Exactly one decimal is shown, even for zero, which gives 0.0%. 0.0125 ties at 1.25 and goes to
// 1.2.
TEST(LocaleStyles, PercentWithOneDecimal) {
    const std::vector<NumberCase> cases{
        {"artifacts", kEnglish, 0.03456, "3.5%"},         {"report example", kEnglish, 0.025, "2.5%"},
        {"always one digit", kEnglish, 0.0, "0.0%"},      {"tie to even", kEnglish, 0.0125, "1.2%"},
        {"French comma", kFrench, 0.03456, "3,5\u00A0%"}, {"not finite", kEnglish, -kInf, "\u2014"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(percentTextOneDecimal(c.value, c.locale), QString::fromUtf8(c.expected)) << c.name;
    }
}

// Grouping follows the locale: a comma in English, a point in German and a narrow no-break space
// in French. The count is a maximum, so 2.5 with two decimals keeps one digit.
TEST(LocaleStyles, DecimalWithGrouping) {
    EXPECT_EQ(decimalText(12345.6, 0, kEnglish), QStringLiteral("12,346"));
    EXPECT_EQ(decimalText(12345.6, 0, kGerman), QStringLiteral("12.346"));
    EXPECT_EQ(decimalText(12345.6, 0, kFrench), QStringLiteral("12\u202F346"));
    EXPECT_EQ(decimalText(1234567.891, 2, kEnglish), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(decimalText(2.5, 2, kEnglish), QStringLiteral("2.5")); // at most, not exactly
    EXPECT_EQ(decimalText(kNaN, 0, kEnglish), kDash);
}

// The helpers called without a FormatLocale read FormatLocale::current(), which follows QLocale's
// default at the time of the call. The C locale maps to en_US_POSIX with an empty zone id. The
// default-constructed saved locale is the previous default, and it is restored at the end.
TEST(LocaleStyles, CurrentLocaleIsReadAtEveryCall) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(FormatLocale::current().localeId, QByteArray("fr_FR"));
    EXPECT_EQ(percentText(0.85), QStringLiteral("85\u00A0%"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(percentText(0.85), QStringLiteral("85%"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatLocale::current().localeId, QByteArray("en_US_POSIX"));
    EXPECT_TRUE(FormatLocale::current().timeZoneId.isEmpty());
    QLocale::setDefault(saved);
}

} // namespace
} // namespace rythmora
