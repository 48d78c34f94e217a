/*
 * Checks the clinical theme's colour lookups: the default band colours and their agreement with
 * the preferences store, band lookup by name, cutoff colours, parsing of stored colour texts,
 * normative status colours, and reading the store afresh on each call. Colours are compared as hex
 * texts through a local helper.
 */
#include "ui/clinical_theme.h"

#include "model/color_hex.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/platform/collected_notices.h"
#include "ui/system_colors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rythmora {
namespace {

using namespace ClinicalTheme;

// Gives "none" when colorToHex returns no text, so a failed conversion shows up in the
// expectation's message.
QString hex(const QColor &color) { return colorToHex(color).value_or(QStringLiteral("none")); }

// Four distinct colours, so a lookup that returned the wrong band would show as a mismatch.
const Spectral::BandColors kChosen{QColor(0x11, 0x22, 0x33), QColor(0x44, 0x55, 0x66),
                                   QColor(0x77, 0x88, 0x99), QColor(0xAA, 0xBB, 0xCC)};

TEST(ClinicalTheme, DefaultBandColours) {
    // 0.45, 0.55, 0.65 × 255 = 114.75, 140.25, 165.75 → 115, 140, 166.
    EXPECT_EQ(hex(Spectral::defaultVlf()), QStringLiteral("#738CA6"));
    EXPECT_EQ(hex(Spectral::defaultLf()), QStringLiteral("#FF9500"));
    EXPECT_EQ(hex(Spectral::defaultHf()), QStringLiteral("#00C7BE"));
    EXPECT_EQ(hex(Spectral::defaultVhf()), QStringLiteral("#AF52DE"));
    // The same as the preferences store's own defaults.
    EXPECT_EQ(hex(Spectral::defaultVlf()), hex(PreferencesStore::defaultVlfColor()));
    EXPECT_EQ(hex(Spectral::defaultLf()), hex(PreferencesStore::defaultLfColor()));
    EXPECT_EQ(hex(Spectral::defaultHf()), hex(PreferencesStore::defaultHfColor()));
    EXPECT_EQ(hex(Spectral::defaultVhf()), hex(PreferencesStore::defaultVhfColor()));
}

TEST(ClinicalTheme, BandColourByName) {
    const QColor secondary = secondaryForeground();
    // Band names match in any letter case. An unknown name, the empty name and "LFHF" all get
    // secondaryForeground().
    const std::vector<std::pair<const char *, QColor>> cases{
        {"vlf", kChosen.vlf}, {"Vlf", kChosen.vlf}, {"VLF", kChosen.vlf}, {"lf", kChosen.lf},
        {"Hf", kChosen.hf},   {"vhF", kChosen.vhf}, {" VLF", secondary}, // not trimmed
        {"VLF ", secondary},  {"ULF", secondary},   {"", secondary},      {"LFHF", secondary},
    };
    for (const auto &[name, expected] : cases) {
        // The name is streamed so that a failing case says which one it was.
        EXPECT_EQ(Spectral::color(QString::fromUtf8(name), kChosen), expected) << name;
    }
}

TEST(ClinicalTheme, CutoffTakesTheBandBelow) {
    EXPECT_EQ(Spectral::cutoffColor(BandCutoffBoundary::vlfLf, kChosen), kChosen.vlf);
    EXPECT_EQ(Spectral::cutoffColor(BandCutoffBoundary::lfHf, kChosen), kChosen.lf);
    EXPECT_EQ(Spectral::cutoffColor(BandCutoffBoundary::hfVhf, kChosen), kChosen.hf);
}

TEST(ClinicalTheme, BandColoursFromStoredTexts) {
    // The reader accepts " 445566\n" despite the leading space, the missing '#' and the line
    // break. "#GG0000" and the empty text fall back to the HF and VHF defaults.
    const auto colors = Spectral::bandColorsFromTexts(u"#112233", u" 445566\n", u"#GG0000", u"");
    EXPECT_EQ(hex(colors.vlf), QStringLiteral("#112233"));
    EXPECT_EQ(hex(colors.lf), QStringLiteral("#445566"));
    EXPECT_EQ(hex(colors.hf), QStringLiteral("#00C7BE")); // unreadable: the default
    EXPECT_EQ(hex(colors.vhf), QStringLiteral("#AF52DE"));
}

TEST(ClinicalTheme, NormativeColours) {
    EXPECT_EQ(hex(Normative::color(NormativeStatus::belowNormal)), QStringLiteral("#007AFF"));
    EXPECT_EQ(hex(Normative::color(NormativeStatus::normal)), QStringLiteral("#34C759"));
    EXPECT_EQ(hex(Normative::color(NormativeStatus::aboveNormal)), QStringLiteral("#FF9500"));
}

TEST(ClinicalTheme, FollowsThePreferencesAtEveryRead) {
    testsupport::CollectedNotices notices;
    // An in-memory store, so the test starts from the defaults.
    PreferencesStore store(
        std::make_shared<MemoryKeyValueStore>(), [](const QString &) {},
        PreferencesPlatform{std::make_shared<PathBookmarkService>(), std::make_shared<SystemFolderAccess>(),
                            notices});
    EXPECT_EQ(hex(Spectral::color(u"HF", Spectral::currentBandColors(store))), QStringLiteral("#00C7BE"));
    store.setSpectralHfColor(QColor(0x12, 0x34, 0x56));
    // currentBandColors is read again after the change, which shows that the new call sees the
    // stored colour rather than an earlier copy.
    const auto colors = Spectral::currentBandColors(store);
    EXPECT_EQ(hex(Spectral::color(u"HF", colors)), QStringLiteral("#123456"));
    EXPECT_EQ(hex(Spectral::cutoffColor(BandCutoffBoundary::hfVhf, colors)), QStringLiteral("#123456"));
    // Only HF was changed, so the LF/HF cutoff still shows the default LF colour.
    EXPECT_EQ(hex(Spectral::cutoffColor(BandCutoffBoundary::lfHf, colors)), QStringLiteral("#FF9500"));
}

} // namespace
} // namespace rythmora
