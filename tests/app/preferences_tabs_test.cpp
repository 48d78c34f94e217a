#include "app/preferences_tabs.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

TEST(PreferencesTabTest, RawValuesTitlesAndSymbolsInTabBarOrder) {
    struct Row {
        PreferencesTab tab;
        const char *raw;
        const char *title;
        const char *symbol;
    };
    const Row rows[] = {
        {PreferencesTab::general, "general", "General", "gearshape"},
        {PreferencesTab::filters, "filters", "Filters", "slider.horizontal.3"},
        {PreferencesTab::customization, "customization", "Customization", "paintpalette"},
        {PreferencesTab::advanced, "advanced", "Advanced", "wrench.and.screwdriver"},
    };
    ASSERT_EQ(kAllPreferencesTabs.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(kAllPreferencesTabs[i], row.tab);
        EXPECT_EQ(rawValue(row.tab), QString::fromLatin1(row.raw));
        EXPECT_EQ(id(row.tab), QString::fromLatin1(row.raw));
        EXPECT_EQ(title(row.tab), QString::fromLatin1(row.title));
        EXPECT_EQ(symbolName(row.tab), QString::fromLatin1(row.symbol));
        EXPECT_EQ(preferencesTabFromRawValue(QString::fromLatin1(row.raw)), row.tab);
    }
}

TEST(PreferencesTabTest, OnlyAnExactRawValueNamesATab) {
    for (const char *text : {"General", "GENERAL", " general", "general ", "", "gearshape", "advanced\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(preferencesTabFromRawValue(QString::fromLatin1(text)), std::nullopt);
    }
}

TEST(PreferencesTabTest, HashesApartByRawValue) {
    const QSet<PreferencesTab> tabs{PreferencesTab::general, PreferencesTab::filters,
                                    PreferencesTab::customization, PreferencesTab::advanced,
                                    PreferencesTab::general};
    EXPECT_EQ(tabs.size(), 4);
    EXPECT_EQ(qHash(PreferencesTab::filters, 7), qHash(QStringLiteral("filters"), 7));
}

TEST(DurationValueTextTest, MinutesInPlainDigits) {
    const std::pair<int, const char *> cases[] = {{1, "1 min"}, {5, "5 min"}, {30, "30 min"}, {12, "12 min"}};
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(durationValueText(minutes), QString::fromLatin1(text));
}

TEST(FolderDisplayNameTest, LastComponentOrThePathItself) {
    const std::pair<const char *, const char *> cases[] = {
        {"/home/ann/Recordings", "Recordings"},
        {"/home/ann/Recordings/", "Recordings"}, // a trailing separator names the same folder
        {"/home/ann/./HRV data", "HRV data"},
        {"/", "/"}, // the root has no last component
    };
    for (const auto &[path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(folderDisplayName(QString::fromUtf8(path)), QString::fromUtf8(name));
    }
}

} // namespace
