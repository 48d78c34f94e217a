/*
 * Tests the pure helpers behind readouts: markerTimeText, which shows marker times as minutes and
 * seconds, and the battery helpers, which pick a symbol, a low flag, a locale percent text and a
 * colour from a reported level. batteryReadout bundles symbol, text and low flag into one value
 * and is empty when no level is known. The tests check each helper alone, then check the bundle
 * and the colour against the same rows.
 */
#include "ui/readout_texts.h"

#include "ui/symbols.h"
#include "ui/system_colors.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rythmora {
namespace {

// Seconds are cut toward zero and then split into whole minutes and two-digit seconds, so 3725
// gives 62 minutes and 5 seconds. Values with no int64_t second count, such as 1e300, give kDash.
TEST(MarkerTimeText, MinutesAndSecondsOfTruncatedTime) {
    const std::vector<std::pair<double, const char *>> cases{
        {75, "01:15"},
        {3725, "62:05"},
        {0, "00:00"},
        {59.999, "00:59"}, // cut, not rounded
        {60, "01:00"},
        {5999.9, "99:59"},
        {6000, "100:00"}, // minutes are not limited to two digits
        {-0.5, "00:00"},  // cut toward zero: no sign on zero
        {-75.9, "-01:15"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {std::numeric_limits<double>::infinity(), "\u2014"},
        {1e300, "\u2014"},
    };
    for (const auto &[seconds, expected] : cases) {
        EXPECT_EQ(markerTimeText(seconds), QString::fromUtf8(expected)) << seconds;
    }
    // The most negative whole second count still has a magnitude to print.
    EXPECT_EQ(markerTimeText(-9223372036854775808.0), QStringLiteral("-153722867280912930:08"));
}

// Levels below 20 get the empty symbol, 20 to 49 the quarter, 50 to 79 the half, and 80 or more
// the full one. Negative, over-100 and missing levels fall to the nearest end. Each chosen name
// must also exist as a symbol.
TEST(BatteryReadout, SymbolByLevel) {
    const std::vector<std::pair<std::optional<int64_t>, const char *>> cases{
        {std::nullopt, "battery.0"}, {-5, "battery.0"},    {0, "battery.0"},     {19, "battery.0"},
        {20, "battery.25"},          {49, "battery.25"},   {50, "battery.50"},   {79, "battery.50"},
        {80, "battery.100"},         {100, "battery.100"}, {250, "battery.100"},
    };
    for (const auto &[level, expected] : cases) {
        EXPECT_EQ(batterySymbolName(level), QString::fromLatin1(expected)) << level.value_or(-999);
        EXPECT_TRUE(hasSymbol(batterySymbolName(level)));
    }
}

// A level counts as low at 19 or less, negative levels included.
TEST(BatteryReadout, LowAtNineteenOrLess) {
    const std::vector<std::pair<int64_t, bool>> cases{
        {-1, true}, {0, true}, {19, true}, {20, false}, {100, false}};
    for (const auto &[level, low] : cases)
        EXPECT_EQ(batteryIsLow(level), low) << level;
}

TEST(BatteryReadout, PercentInTheLocale) {
    const FormatLocale english{"en_US", {}};
    EXPECT_EQ(batteryPercentText(85, english), QStringLiteral("85%"));
    EXPECT_EQ(batteryPercentText(7, english), QStringLiteral("7%"));
    EXPECT_EQ(batteryPercentText(100, english), QStringLiteral("100%"));
    EXPECT_EQ(batteryPercentText(0, english), QStringLiteral("0%"));
    EXPECT_EQ(batteryPercentText(85, FormatLocale{"fr_FR", {}}), QStringLiteral("85\u00A0%"));
}

// Each row gives the symbol, text and low flag the separate helpers yield. The readout's colour is
// system red when low and the secondary foreground otherwise.
TEST(BatteryReadout, WholeReadoutByLevel) {
    const FormatLocale english{"en_US", {}};
    struct Row {
        int64_t level;
        const char *symbol;
        const char *text;
        bool low;
    };
    const Row rows[] = {
        {0, "battery.0", "0%", true},      {19, "battery.0", "19%", true},
        {20, "battery.25", "20%", false},  {49, "battery.25", "49%", false},
        {50, "battery.50", "50%", false},  {79, "battery.50", "79%", false},
        {80, "battery.100", "80%", false}, {100, "battery.100", "100%", false},
    };
    for (const Row &row : rows) {
        const auto readout = batteryReadout(row.level, english);
        ASSERT_TRUE(readout) << row.level;
        EXPECT_EQ(*readout, (BatteryReadout{row.symbol, row.text, row.low})) << row.level;
        EXPECT_EQ(batteryReadoutColor(readout->isLow),
                  row.low ? systemColor(SystemColor::red) : secondaryForeground())
            << row.level;
    }
    // A level not reported yet shows nothing at all.
    EXPECT_FALSE(batteryReadout(std::nullopt, english));
    EXPECT_EQ(batteryReadout(85, FormatLocale{"fr_FR", {}})->text, QStringLiteral("85\u00A0%"));
}

} // namespace
} // namespace rythmora
