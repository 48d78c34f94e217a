/*
 * Tests the main window's plain decisions, each a pure function over a few values. These cover:
 * what the detail column shows for five flags, which strap the monitoring screen names, the texts,
 * symbol and action of each placeholder, how columns toggle and which are shown, where a compact
 * window goes after a selection, and the window and command titles. The parameterized tables turn
 * each case's `name` into its test name, so every row reports alone. Fixed UUIDs keep the
 * identifier checks repeatable.
 */
#include "app/root_view_model.h"
#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// ---- Detail column ------------------------------------------------------------------------------

struct DetailCase {
    const char *name;
    DetailState state;
    DetailContent expected;
};

class DetailDecision : public ::testing::TestWithParam<DetailCase> {};

// An analysis session wins over every other flag. Bluetooth off wins over a connected strap. A
// connected strap is live even during a scan. Scanning shows the searching placeholder only while
// nothing is listed.
TEST_P(DetailDecision, FirstMatchingRowWins) {
    EXPECT_EQ(detailContent(GetParam().state), GetParam().expected);
}

// Fields: analysis session, Bluetooth on, connected strap, scanning, straps listed.
INSTANTIATE_TEST_SUITE_P(
    Table, DetailDecision,
    ::testing::Values(
        DetailCase{"AnalysisWithBluetoothOff", {true, false, false, false, false}, DetailContent::analysis},
        DetailCase{"AnalysisWhileAStrapIsConnected", {true, true, true, true, true}, DetailContent::analysis},
        DetailCase{"BluetoothOffBeforeTheConnectedStrap",
                   {false, false, true, false, false},
                   DetailContent::bluetoothPlaceholder},
        DetailCase{"ConnectedStrapIsLive", {false, true, true, false, false}, DetailContent::live},
        DetailCase{"ConnectedStrapWhileScanning", {false, true, true, true, false}, DetailContent::live},
        DetailCase{"ScanningWithNothingListed",
                   {false, true, false, true, false},
                   DetailContent::searchingPlaceholder},
        // A scan that has listed straps asks the user to pick one, not to wait.
        DetailCase{
            "ScanningWithStrapsListed", {false, true, false, true, true}, DetailContent::noStrapPlaceholder},
        DetailCase{"NotScanningNothingListed",
                   {false, true, false, false, false},
                   DetailContent::noStrapPlaceholder},
        DetailCase{
            "NotScanningStrapsListed", {false, true, false, false, true}, DetailContent::noStrapPlaceholder}),
    [](const auto &info) { return std::string(info.param.name); });

// Only these two contents go to the monitoring screen. Each placeholder shows its own content
// instead.
TEST(DetailDecision, OnlyTheAnalysisAndTheLiveStrapShowTheMonitoringScreen) {
    EXPECT_TRUE(showsMonitoring(DetailContent::analysis));
    EXPECT_TRUE(showsMonitoring(DetailContent::live));
    EXPECT_FALSE(showsMonitoring(DetailContent::bluetoothPlaceholder));
    EXPECT_FALSE(showsMonitoring(DetailContent::searchingPlaceholder));
    EXPECT_FALSE(showsMonitoring(DetailContent::noStrapPlaceholder));
}

// ---- Strap descriptors ---------------------------------------------------------------------------

const QUuid kStrapA = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
// `kRecord` stands for a record's identifier, kept distinct from both strap identifiers so that
// the source of an id can be told apart.
const QUuid kStrapB = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
const QUuid kRecord = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000cc}"));

// The connected strap is found in the list by identifier, not by position: A is second here, and
// its own name and signal are used.
TEST(ConnectedStrapEntry, TheListedStrapWithItsNameAndSignal) {
    const QList<DiscoveredStrap> listed{{kStrapB, QStringLiteral("Polar H10 B"), -70},
                                        {kStrapA, QStringLiteral("Polar H10 A"), -60}};
    const auto entry = connectedStrapEntry(kStrapA, listed, QStringLiteral("Connected"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, kStrapA);
    EXPECT_EQ(entry->name, QStringLiteral("Polar H10 A"));
    EXPECT_EQ(entry->rssi, -60);
}

// When the connected strap is not listed, the status line becomes its name and the signal reads 0.
TEST(ConnectedStrapEntry, AStrapMissingFromTheListIsNamedByTheStatusLine) {
    const auto entry = connectedStrapEntry(kStrapA, {{kStrapB, QStringLiteral("B"), -50}},
                                           QStringLiteral("Connected to Polar H10 1234"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, kStrapA);
    EXPECT_EQ(entry->name, QStringLiteral("Connected to Polar H10 1234"));
    EXPECT_EQ(entry->rssi, 0);
}

// Without a connected identifier there is no entry, whatever the list holds.
TEST(ConnectedStrapEntry, NoneWithoutAConnectedStrap) {
    EXPECT_FALSE(
        connectedStrapEntry(std::nullopt, {{kStrapA, QStringLiteral("A"), -50}}, QStringLiteral("x")));
}

// A displayed record wins over a connected strap. Its identifier and file name are used, with a
// signal of 0.
TEST(MonitoringStrap, TheSelectedRecordComesFirst) {
    const auto strap = monitoringStrap(DisplayedRecord{kRecord, QStringLiteral("RR_2024-05-01.txt")},
                                       DiscoveredStrap{kStrapA, QStringLiteral("Polar"), -40});
    EXPECT_EQ(strap.id, kRecord);
    EXPECT_EQ(strap.name, QStringLiteral("RR_2024-05-01.txt"));
    EXPECT_EQ(strap.rssi, 0);
}

// With no record displayed, the connected strap's identifier, name and signal pass through
// unchanged.
TEST(MonitoringStrap, ThenTheConnectedStrap) {
    const auto strap = monitoringStrap(std::nullopt, DiscoveredStrap{kStrapA, QStringLiteral("Polar"), -40});
    EXPECT_EQ(strap.id, kStrapA);
    EXPECT_EQ(strap.name, QStringLiteral("Polar"));
    EXPECT_EQ(strap.rssi, -40);
}

// With neither, the application name is used with a signal of 0, and each call makes a fresh
// non-null identifier, so two calls never match.
TEST(MonitoringStrap, OtherwiseTheApplicationUnderANewIdentifierEachTime) {
    const auto first = monitoringStrap(std::nullopt, std::nullopt);
    const auto second = monitoringStrap(std::nullopt, std::nullopt);
    EXPECT_EQ(first.name, QStringLiteral("Rythmora"));
    EXPECT_EQ(first.rssi, 0);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
}

// ---- Placeholders -------------------------------------------------------------------------------

struct PlaceholderCase {
    const char *name;
    DetailContent content;
    const char *title;
    // A symbol name, compared as text.
    const char *symbol;
    const char *description;
    PlaceholderAction action;
};

class Placeholder : public ::testing::TestWithParam<PlaceholderCase> {};

// Each placeholder is checked on all four parts: title, symbol, description and action.
TEST_P(Placeholder, ShowsItsTextsSymbolAndAction) {
    const PlaceholderCase &c = GetParam();
    const PlaceholderContent content = placeholderContent(c.content);
    EXPECT_EQ(content.title, QString::fromUtf8(c.title));
    EXPECT_EQ(content.symbol, QString::fromUtf8(c.symbol));
    EXPECT_EQ(content.description, QString::fromUtf8(c.description));
    EXPECT_EQ(content.action, c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Placeholder,
    ::testing::Values(PlaceholderCase{"Bluetooth", DetailContent::bluetoothPlaceholder, "Bluetooth disabled",
                                      "antenna.radiowaves.left.and.right.slash",
                                      "Enable Bluetooth to search for and connect to a heart rate strap.",
                                      PlaceholderAction::none},
                      PlaceholderCase{"Searching", DetailContent::searchingPlaceholder,
                                      "Searching for straps…", "waveform.path.ecg",
                                      "Make sure your Polar strap is worn and the electrodes are moistened.",
                                      PlaceholderAction::openInspector},
                      PlaceholderCase{
                          "NoStrap", DetailContent::noStrapPlaceholder, "No Strap Connected",
                          "heart.text.square",
                          "Select or connect a heart rate strap from the inspector to start monitoring.",
                          PlaceholderAction::openInspectorProminent}),
    [](const auto &info) { return std::string(info.param.name); });

// The inspector button shows only while the inspector is closed. The Bluetooth placeholder has no
// action, so its button never shows even then.
TEST(Placeholder, TheInspectorButtonShowsOnlyWhileTheInspectorIsClosed) {
    for (const DetailContent content :
         {DetailContent::searchingPlaceholder, DetailContent::noStrapPlaceholder}) {
        EXPECT_TRUE(showsPlaceholderAction(placeholderContent(content), false));
        EXPECT_FALSE(showsPlaceholderAction(placeholderContent(content), true));
    }
    EXPECT_FALSE(showsPlaceholderAction(placeholderContent(DetailContent::bluetoothPlaceholder), false));
}

// ---- Columns and titles -------------------------------------------------------------------------

TEST(ColumnVisibility, ToggleSwitchesBetweenBothColumnsAndDetailOnly) {
    // A two-state toggle: applying it twice returns to the start.
    EXPECT_EQ(toggledColumnVisibility(ColumnVisibility::all), ColumnVisibility::detailOnly);
    EXPECT_EQ(toggledColumnVisibility(ColumnVisibility::detailOnly), ColumnVisibility::all);
    EXPECT_EQ(toggledColumnVisibility(toggledColumnVisibility(ColumnVisibility::all)), ColumnVisibility::all);
}

struct CompactCase {
    const char *name;
    SplitColumn current;
    bool selects;
    std::optional<SizeClass> sizeClass;
    SplitColumn expected;
};

class CompactNavigation : public ::testing::TestWithParam<CompactCase> {};

// Only a selection in a compact window moves to the detail column. A regular window, or no size
// class at all, stays on the current column.
TEST_P(CompactNavigation, OnlyASelectionInACompactWindowShowsTheDetail) {
    const CompactCase &c = GetParam();
    const std::optional<QUuid> selection = c.selects ? std::optional<QUuid>(kRecord) : std::nullopt;
    EXPECT_EQ(preferredCompactColumnAfterSelection(c.current, selection, c.sizeClass), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CompactNavigation,
                         ::testing::Values(CompactCase{"CompactSelection", SplitColumn::sidebar, true,
                                                       SizeClass::compact, SplitColumn::detail},
                                           CompactCase{"CompactDeselection", SplitColumn::sidebar, false,
                                                       SizeClass::compact, SplitColumn::sidebar},
                                           CompactCase{"RegularSelection", SplitColumn::sidebar, true,
                                                       SizeClass::regular, SplitColumn::sidebar},
                                           CompactCase{"NoSizeClass", SplitColumn::sidebar, true,
                                                       std::nullopt, SplitColumn::sidebar}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WindowTitle, NamesWhatTheDetailShows) {
    EXPECT_EQ(windowTitleText(std::nullopt), QStringLiteral("Rythmora"));
    EXPECT_EQ(windowTitleText(QStringLiteral("RR_2024.txt")), QStringLiteral("RR_2024.txt — Rythmora"));
    // The application's own fallback name is not repeated, nor is an empty name shown.
    EXPECT_EQ(windowTitleText(QStringLiteral("Rythmora")), QStringLiteral("Rythmora"));
    // An empty name falls back to the bare application name, the same as no name at all.
    EXPECT_EQ(windowTitleText(QString()), QStringLiteral("Rythmora"));
    // A record named with a placeholder is shown as it is, not formatted again.
    EXPECT_EQ(windowTitleText(QStringLiteral("50%@rest.txt")), QStringLiteral("50%@rest.txt — Rythmora"));
}

TEST(CommandTitles, SayWhatTheCommandWillDo) {
    EXPECT_EQ(inspectorCommandTitle(true), QStringLiteral("Hide Inspector"));
    EXPECT_EQ(inspectorCommandTitle(false), QStringLiteral("Show Inspector"));
}

// In two columns the visibility decides and the preferred column is kept for later; in one column
// the preferred column is what is on screen, whatever the visibility kept for two.
TEST(CommandTitles, TheSidebarCommandSaysWhatItWillDoToTheColumnsOnScreen) {
    // Regular windows, and windows with no size class, follow the visibility: all columns gives
    // "Hide", detail only gives "Show". Compact windows follow the preferred column: detail gives
    // "Show", sidebar gives "Hide".
    const QString hide = QStringLiteral("Hide Sidebar");
    const QString show = QStringLiteral("Show Sidebar");
    const struct {
        std::optional<SizeClass> sizeClass;
        ColumnVisibility visibility;
        SplitColumn preferred;
        QString expected;
    } cases[] = {
        {SizeClass::regular, ColumnVisibility::all, SplitColumn::detail, hide},
        {SizeClass::regular, ColumnVisibility::all, SplitColumn::sidebar, hide},
        {SizeClass::regular, ColumnVisibility::detailOnly, SplitColumn::detail, show},
        {SizeClass::regular, ColumnVisibility::detailOnly, SplitColumn::sidebar, show},
        {std::nullopt, ColumnVisibility::all, SplitColumn::detail, hide},
        {std::nullopt, ColumnVisibility::detailOnly, SplitColumn::sidebar, show},
        {SizeClass::compact, ColumnVisibility::all, SplitColumn::detail, show},
        {SizeClass::compact, ColumnVisibility::all, SplitColumn::sidebar, hide},
        {SizeClass::compact, ColumnVisibility::detailOnly, SplitColumn::detail, show},
        {SizeClass::compact, ColumnVisibility::detailOnly, SplitColumn::sidebar, hide},
    };
    // The failure message spells out each case, since the rows have no names.
    for (const auto &c : cases)
        EXPECT_EQ(sidebarCommandTitle(c.visibility, c.preferred, c.sizeClass), c.expected)
            << (c.sizeClass ? (isCompactLayout(c.sizeClass) ? "compact" : "regular") : "no class") << ", "
            << (c.visibility == ColumnVisibility::all ? "all columns" : "detail only") << ", "
            << (c.preferred == SplitColumn::sidebar ? "sidebar" : "detail") << " preferred";
}

// The export action needs both conditions; either one false removes it.
TEST(ExportAction, ExistsOnlyWithAnAnalysisOfASelectedRecord) {
    EXPECT_TRUE(hasExportAction(true, true));
    EXPECT_FALSE(hasExportAction(true, false));
    EXPECT_FALSE(hasExportAction(false, true));
    EXPECT_FALSE(hasExportAction(false, false));
}

// The expected pair is sidebar then detail. A regular window follows the visibility, while a
// compact one shows just its preferred column, whatever the visibility.
TEST(ShownColumns, ACompactWindowShowsOnlyItsPreferredColumn) {
    struct Case {
        const char *name;
        ColumnVisibility visibility;
        SplitColumn preferred;
        std::optional<SizeClass> sizeClass;
        ShownColumns expected;
    };
    const Case cases[] = {
        {"regular, all columns",
         ColumnVisibility::all,
         SplitColumn::sidebar,
         SizeClass::regular,
         {true, true}},
        {"regular, detail only",
         ColumnVisibility::detailOnly,
         SplitColumn::sidebar,
         SizeClass::regular,
         {false, true}},
        {"no class reads as regular", ColumnVisibility::all, SplitColumn::detail, std::nullopt, {true, true}},
        {"compact, detail preferred",
         ColumnVisibility::all,
         SplitColumn::detail,
         SizeClass::compact,
         {false, true}},
        {"compact, sidebar preferred",
         ColumnVisibility::detailOnly,
         SplitColumn::sidebar,
         SizeClass::compact,
         {true, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownColumns(c.visibility, c.preferred, c.sizeClass), c.expected) << c.name;
}

} // namespace
} // namespace rythmora
