/*
 * Tests the filter bar's status badge as a pure decision function, the locale-aware artifact
 * percentage and the rule that picks the layout tier from the offered width. It then tests the
 * widget. The bar keeps one row per tier and shows only the chosen one. Every row's level picker
 * (segments or a menu) mirrors the session's filter level, and writes the session only on a real
 * change. Without a session the pickers are disabled on the default level. The metric picker
 * always writes the chart metric preference.
 */
#include "views/workspace_filter_bar.h"

#include "tests/preferences/memory_preferences.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "tests/views/widget_driving.h"
#include "ui/system_colors.h"
#include "views/segmented_picker.h"
#include "views/status_badge_view.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace rythmora;
using Bar = WorkspaceFilterBar;
using Tier = FilterBarTier;
using Mark = BadgeMark;
using P = ClinicalAnalysisSession::Property;
using L = ArtifactCorrectionLevel;

namespace {

// An English locale with an empty time zone, used for the badge and percent texts.
const FormatLocale kEnglish{"en_US", ""};

// Builds an artifact summary from the level, the corrected count and percentage, and the
// raw-signal diagnostic (detected beats, their percentage and extreme dropouts).
ArtifactSummary summary(L level, int64_t corrected, double correctedPercent, int64_t detected,
                        double detectedPercent, int64_t dropouts) {
    ArtifactSummary s;
    s.filterLevel = level;
    s.correctedCount = corrected;
    s.correctedPercentage = correctedPercent;
    s.diagnostic.artifactBeatsCount = detected;
    s.diagnostic.artifactPercentage = detectedPercent;
    s.diagnostic.extremeDropoutCount = dropouts;
    return s;
}

// One row of the badge decision table. The texts are the long and short forms, and the mark kind
// and symbol describe the leading glyph.
struct BadgeCase {
    const char *name;
    std::optional<ArtifactSummary> session;
    bool isRecording;
    QString longText;
    QString shortText;
    SystemColor color; // gray stands for the secondary colour here
    double opacity;
    QFont::Weight weight;
    Mark::Kind mark;
    QString symbol;
};

QColor expectedColor(SystemColor c) {
    return c == SystemColor::gray ? secondaryForeground() : systemColor(c);
}

} // namespace

// The rules the rows encode are as follows. With no record, the badge shows either red recording
// or gray idle. At level none, detections are orange up to and including 5.0 %, and red above that
// or with any dropout. Any correcting level, automatic included, is green with the corrected
// count. The short form drops "detected"/"corrected".
TEST(FilterBarBadge, DecisionTable) {
    const QString check = QStringLiteral("checkmark.circle.fill");
    const QString warn = QStringLiteral("exclamationmark.triangle.fill");
    const auto semibold = QFont::DemiBold;
    const BadgeCase cases[] = {
        {"live, recording", std::nullopt, true, "Acquisition in progress…", "Acquisition in progress…",
         SystemColor::red, 0.1, semibold, Mark::Kind::dot, ""},
        {"live, idle", std::nullopt, false, "Awaiting session", "Awaiting session", SystemColor::gray, 0.06,
         QFont::Medium, Mark::Kind::symbol, "clock"},
        // A displayed record wins over the recording flag.
        {"record while recording", summary(L::none, 0, 0, 0, 0, 0), true, "0 artifact(s) (0.0%)",
         "0 artifact(s) (0.0%)", SystemColor::green, 0.12, semibold, Mark::Kind::symbol, check},
        {"uncorrected, 12 beats at 3.2 %", summary(L::none, 0, 0, 12, 3.2, 0), false,
         "12 artifact(s) detected (3.2%)", "12 artifact(s) (3.2%)", SystemColor::orange, 0.12, semibold,
         Mark::Kind::symbol, warn},
        {"uncorrected, exactly 5 % stays orange", summary(L::none, 0, 0, 12, 5.0, 0), false,
         "12 artifact(s) detected (5.0%)", "12 artifact(s) (5.0%)", SystemColor::orange, 0.12, semibold,
         Mark::Kind::symbol, warn},
        {"uncorrected, 5.1 % is red", summary(L::none, 0, 0, 12, 5.1, 0), false,
         "12 artifact(s) detected (5.1%)", "12 artifact(s) (5.1%)", SystemColor::red, 0.12, semibold,
         Mark::Kind::symbol, warn},
        // The threshold is on the value, not on its one-digit text.
        {"uncorrected, 5.04 % reads 5.0 % yet is red", summary(L::none, 0, 0, 12, 5.04, 0), false,
         "12 artifact(s) detected (5.0%)", "12 artifact(s) (5.0%)", SystemColor::red, 0.12, semibold,
         Mark::Kind::symbol, warn},
        {"uncorrected, one dropout is red", summary(L::none, 0, 0, 12, 3.2, 1), false,
         "12 artifact(s) detected (3.2%)", "12 artifact(s) (3.2%)", SystemColor::red, 0.12, semibold,
         Mark::Kind::symbol, warn},
        {"uncorrected, a dropout alone", summary(L::none, 0, 0, 0, 0.4, 1), false,
         "0 artifact(s) detected (0.4%)", "0 artifact(s) (0.4%)", SystemColor::red, 0.12, semibold,
         Mark::Kind::symbol, warn},
        {"corrected, 7 beats at 1.4 %", summary(L::medium, 7, 1.4, 9, 2.0, 1), false,
         "7 artifact(s) corrected (1.4%)", "7 artifact(s) (1.4%)", SystemColor::green, 0.12, semibold,
         Mark::Kind::symbol, check},
        {"automatic counts as correcting", summary(L::automatic, 3, 0.6, 0, 0, 0), false,
         "3 artifact(s) corrected (0.6%)", "3 artifact(s) (0.6%)", SystemColor::green, 0.12, semibold,
         Mark::Kind::symbol, check},
        // Correcting with nothing corrected: the detections of the raw signal are not shown.
        {"corrected, none corrected", summary(L::strong, 0, 0, 12, 7.5, 2), false, "0 artifact(s) (0.0%)",
         "0 artifact(s) (0.0%)", SystemColor::green, 0.12, semibold, Mark::Kind::symbol, check},
        {"uncorrected, clean", summary(L::none, 0, 0, 0, 0, 0), false, "0 artifact(s) (0.0%)",
         "0 artifact(s) (0.0%)", SystemColor::green, 0.12, semibold, Mark::Kind::symbol, check},
        {"percent rounds to one digit", summary(L::none, 0, 0, 4, 3.456, 0), false,
         "4 artifact(s) detected (3.5%)", "4 artifact(s) (3.5%)", SystemColor::orange, 0.12, semibold,
         Mark::Kind::symbol, warn},
    };
    for (const BadgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is checked in both text forms. Only the text may differ; colour, opacity,
        // weight and mark must be the same.
        for (bool shortForm : {false, true}) {
            const StatusBadge badge = statusBadge(c.session, c.isRecording, shortForm, kEnglish);
            EXPECT_EQ(badge.text, shortForm ? c.shortText : c.longText);
            const QColor color = expectedColor(c.color);
            EXPECT_EQ(badge.color, color);
            EXPECT_DOUBLE_EQ(badge.opacity, c.opacity);
            EXPECT_EQ(badge.fontWeight, c.weight);
            EXPECT_EQ(badge.leading.kind, c.mark);
            EXPECT_EQ(badge.leading.symbolName, c.symbol);
            // The mark takes the badge's colour.
            EXPECT_EQ(badge.leading.color, color);
        }
    }
}

// The percentage has one decimal and follows the locale's decimal separator: 3,5 in French.
TEST(FilterBarBadge, PercentFollowsTheLocale) {
    EXPECT_EQ(artifactPercentText(3.456, kEnglish), "3.5%");
    EXPECT_EQ(artifactPercentText(0, kEnglish), "0.0%");
    EXPECT_EQ(artifactPercentText(100, kEnglish), "100.0%");
    const QString french = artifactPercentText(3.456, FormatLocale{"fr_FR", ""});
    EXPECT_TRUE(french.startsWith("3,5")) << french.toStdString();
    EXPECT_TRUE(french.endsWith("%"));
    // A percentage that is not a number reads as missing, not as a made-up figure.
    EXPECT_EQ(artifactPercentText(std::nan(""), kEnglish), kMissingValueText);
}

// The first tier whose ideal width fits the offered width wins, and minimal is the fallback even
// below its own ideal. For example, 899.5 is under 900, so wide fails and 700 fits for medium.
// Zero and negative widths also give minimal.
TEST(FilterBarTier, FirstTierThatFits) {
    const std::array<double, 4> ideal{900, 700, 560, 420};
    const struct {
        double offered;
        Tier expected;
    } cases[] = {
        {2000, Tier::wide},   {900, Tier::wide},    {899.5, Tier::medium}, {700, Tier::medium},
        {650, Tier::compact}, {560, Tier::compact}, {559, Tier::minimal},  {420, Tier::minimal},
        {100, Tier::minimal}, {0, Tier::minimal},   {-5, Tier::minimal},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseFilterBarTier(c.offered, ideal), c.expected) << c.offered;
    // A narrower tier that is (oddly) wider than a later one does not skip ahead.
    EXPECT_EQ(chooseFilterBarTier(600, {900, 700, 650, 500}), Tier::minimal);
    EXPECT_EQ(chooseFilterBarTier(600, {900, 550, 650, 500}), Tier::medium);
}

// ---- The widget ------------------------------------------------------------------------------

namespace {

// A resting series with one interval over 2.5 s: an extreme dropout the raw signal always shows.
QList<double> seriesWithDropout() {
    // 3000 ms is over 2.5 s, so beat 200 becomes the single extreme dropout.
    QList<double> rr = viewtest::restingSeries(400);
    rr[200] = 3000;
    return rr;
}

// The bar starts 1400 px wide, enough for the wide tier (checked in the dropout test). The session
// is declared before the bar, and each test attaches it explicitly or leaves the bar without one.
class FilterBarTest : public ::testing::Test {
  protected:
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture fixture{seriesWithDropout()};
    ClinicalAnalysisSession &session = *fixture.session;
    Bar bar{preferences};

    void SetUp() override {
        bar.resize(1400, 42);
        bar.show();
    }
    // Both level pickers share the object name "levelPicker", so looking it up by type tells which
    // form a row uses.
    SegmentedPicker *segmentedLevels(Tier tier) {
        return bar.row(tier)->findChild<SegmentedPicker *>("levelPicker");
    }
    QComboBox *menuLevels(Tier tier) { return bar.row(tier)->findChild<QComboBox *>("levelPicker"); }
    SegmentedPicker *metricPicker(Tier tier) {
        return bar.row(tier)->findChild<SegmentedPicker *>("metricPicker");
    }
    const StatusBadge &shownBadge(Tier tier) {
        return bar.row(tier)->findChild<StatusBadgeView *>("statusBadge")->badge();
    }
    // Each row's preferred width, indexed by the tier's enum value, which matches the order of the
    // ideal widths that chooseFilterBarTier takes.
    std::array<int, 4> idealWidths() {
        std::array<int, 4> widths{};
        for (Tier tier : kAllFilterBarTiers)
            widths[static_cast<size_t>(tier)] = bar.row(tier)->sizeHint().width();
        return widths;
    }
};

} // namespace

// The tier is chosen from the width left after padding on both sides. Exactly the wide row's ideal
// plus padding keeps it wide, and one pixel less drops to medium. Only the chosen row is visible,
// and it fills the padded rectangle.
TEST_F(FilterBarTest, TierFollowsTheWidthOfferedInsideThePadding) {
    bar.setAnalysisSession(&session);
    const std::array<int, 4> ideal = idealWidths();
    ASSERT_GT(ideal[0], ideal[1]) << "the long badge and label make wide the widest";
    ASSERT_GT(ideal[1], ideal[2]);
    ASSERT_GT(ideal[2], ideal[3]);
    const int padding = 2 * Bar::horizontalPadding;
    const struct {
        int width;
        Tier expected;
    } cases[] = {
        {ideal[0] + padding, Tier::wide},    {ideal[0] + padding - 1, Tier::medium},
        {ideal[1] + padding, Tier::medium},  {ideal[2] + padding, Tier::compact},
        {ideal[3] + padding, Tier::minimal}, {ideal[3] + padding - 40, Tier::minimal},
    };
    for (const auto &c : cases) {
        bar.resize(c.width, Bar::barHeight);
        EXPECT_EQ(bar.layoutTier(), c.expected) << c.width;
        for (Tier tier : kAllFilterBarTiers)
            EXPECT_EQ(bar.row(tier)->isVisible(), tier == c.expected) << c.width;
        EXPECT_EQ(bar.row(c.expected)->geometry(), QRect(Bar::horizontalPadding, Bar::verticalPadding,
                                                         c.width - padding, Bar::barHeight - 16));
    }
    // The bar's height stays at 42 through all the resizes.
    EXPECT_EQ(bar.height(), 42);
}

// Each tier's row has its own label, picker form and badge length. The symbol, the badge and the
// two-segment metric picker appear in every row.
TEST_F(FilterBarTest, RowsOfEachTier) {
    bar.setAnalysisSession(&session);
    const struct {
        Tier tier;
        const char *label; // none: the symbol alone
        bool segmented;
        bool shortBadge;
    } rows[] = {
        {Tier::wide, "Artifact correction:", true, false},
        {Tier::medium, "Filter:", true, true},
        {Tier::compact, "Filter:", false, true},
        {Tier::minimal, nullptr, false, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(filterBarTierName(r.tier).toStdString());
        QLabel *label = bar.row(r.tier)->findChild<QLabel *>("filterLabel");
        if (r.label) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), r.label);
        } else {
            EXPECT_EQ(label, nullptr);
        }
        EXPECT_NE(bar.row(r.tier)->findChild<QWidget *>("filterSymbol"), nullptr);
        EXPECT_EQ(segmentedLevels(r.tier) != nullptr, r.segmented);
        if (!r.segmented) {
            ASSERT_NE(menuLevels(r.tier), nullptr);
            EXPECT_EQ(menuLevels(r.tier)->width(), 140);
            QStringList items;
            for (int i = 0; i < menuLevels(r.tier)->count(); ++i)
                items << menuLevels(r.tier)->itemText(i);
            EXPECT_EQ(items, QStringList({"None", "Low", "Medium", "Strong", "Very strong"}));
        }
        // The row's badge must equal the pure function applied to the session's current summary,
        // with only the wide row using the long form.
        EXPECT_EQ(shownBadge(r.tier), statusBadge(artifactSummary(session), false, r.shortBadge));
        EXPECT_EQ(metricPicker(r.tier)->accessibleName(), "Displayed metric");
        EXPECT_EQ(metricPicker(r.tier)->button(0)->text(), "RR");
        EXPECT_EQ(metricPicker(r.tier)->button(1)->text(), "FC");
    }
}

// Segment 2 is medium. A correcting level turns the dropout into a corrected beat, so the badge
// switches from red "detected" to green "corrected".
TEST_F(FilterBarTest, RecordWithADropoutShowsARedDetectedBadgeUntilCorrected) {
    bar.setAnalysisSession(&session);
    ASSERT_EQ(session.filterLevel(), L::none);
    ASSERT_EQ(session.signalDiagnostic().extremeDropoutCount, 1) << "one interval over 2500 ms";
    StatusBadge badge = bar.currentStatusBadge();
    EXPECT_EQ(bar.layoutTier(), Tier::wide);
    EXPECT_EQ(badge.color, systemColor(SystemColor::red));
    EXPECT_TRUE(badge.text.contains("detected")) << badge.text.toStdString();

    // A correction level corrects the dropout: a green badge that counts it.
    viewtest::clickSegment(segmentedLevels(Tier::wide), 2);
    ASSERT_EQ(session.filterLevel(), L::medium);
    ASSERT_GE(session.report().artifactCount(), 1);
    badge = bar.currentStatusBadge();
    EXPECT_EQ(badge.color, systemColor(SystemColor::green));
    EXPECT_TRUE(badge.text.contains("corrected")) << badge.text.toStdString();
}

// Picking the level already shown, by segment or menu, must announce nothing. A different level
// must announce the level once and run exactly one analysis, and every tier's picker must follow.
TEST_F(FilterBarTest, PickingALevelWritesTheSessionOnlyWhenItDiffers) {
    bar.setAnalysisSession(&session);
    viewtest::SessionAnnouncements spy(session);

    // Segmented: the level already set touches nothing.
    viewtest::clickSegment(segmentedLevels(Tier::wide), 0);
    EXPECT_TRUE(spy.seen.isEmpty());
    EXPECT_EQ(viewtest::checkedSegments(segmentedLevels(Tier::wide)),
              QList<bool>({true, false, false, false, false}));

    viewtest::clickSegment(segmentedLevels(Tier::wide), 3);
    EXPECT_EQ(session.filterLevel(), L::strong);
    EXPECT_EQ(spy.count(P::filterLevel), 1);
    EXPECT_EQ(spy.count(P::report), 1) << "one analysis";
    for (Tier tier : {Tier::wide, Tier::medium})
        EXPECT_EQ(viewtest::checkedSegments(segmentedLevels(tier)),
                  QList<bool>({false, false, false, true, false}));
    for (Tier tier : {Tier::compact, Tier::minimal})
        EXPECT_EQ(menuLevels(tier)->currentIndex(), 3);

    // Menu: the same again, then another.
    bar.resize(idealWidths()[2] + 2 * Bar::horizontalPadding, Bar::barHeight);
    ASSERT_EQ(bar.layoutTier(), Tier::compact);
    spy.seen.clear();
    viewtest::chooseComboItem(menuLevels(Tier::compact), 3);
    EXPECT_TRUE(spy.seen.isEmpty()) << "re-choosing the shown item runs nothing";
    viewtest::chooseComboItem(menuLevels(Tier::compact), 4);
    EXPECT_EQ(session.filterLevel(), L::veryStrong);
    EXPECT_EQ(spy.count(P::report), 1);
    EXPECT_EQ(preferences.defaultFilterLevel(), L::none) << "the default is never written from the bar";
}

// The automatic level has no item of its own, so no segment is checked and the menus show index -1
// with empty text. A click then sets the clicked level, and the checked segment reflects the
// session.
TEST_F(FilterBarTest, AutomaticLevelChoosesNoItem) {
    session.setFilterLevel(L::automatic);
    bar.setAnalysisSession(&session);
    for (Tier tier : {Tier::wide, Tier::medium})
        EXPECT_EQ(viewtest::checkedSegments(segmentedLevels(tier)), QList<bool>(5, false));
    for (Tier tier : {Tier::compact, Tier::minimal}) {
        EXPECT_EQ(menuLevels(tier)->currentIndex(), -1);
        EXPECT_TRUE(menuLevels(tier)->currentText().isEmpty());
    }
    // A click on a segment toggles nothing by itself: the segments show the session's level.
    viewtest::clickSegment(segmentedLevels(Tier::wide), 1);
    EXPECT_EQ(session.filterLevel(), L::low);
    EXPECT_EQ(viewtest::checkedSegments(segmentedLevels(Tier::wide)),
              QList<bool>({false, true, false, false, false}));
}

// Without a session, the pickers show the stored default level (strong, index 3) but are disabled.
// The metric picker stays usable and writes the preference, stored as the string "rr".
TEST_F(FilterBarTest, WithoutARecordTheDefaultLevelShowsDisabled) {
    preferences.setDefaultFilterLevel(L::strong);
    EXPECT_EQ(bar.currentStatusBadge().text, "Awaiting session");
    for (Tier tier : {Tier::wide, Tier::medium}) {
        EXPECT_FALSE(segmentedLevels(tier)->isEnabled());
        EXPECT_EQ(segmentedLevels(tier)->currentIndex(), 3);
    }
    for (Tier tier : {Tier::compact, Tier::minimal}) {
        EXPECT_FALSE(menuLevels(tier)->isEnabled());
        EXPECT_EQ(menuLevels(tier)->currentIndex(), 3);
    }
    bar.setRecording(true);
    EXPECT_EQ(bar.currentStatusBadge().text, "Acquisition in progress…");
    EXPECT_EQ(bar.currentStatusBadge().leading.kind, Mark::Kind::dot);

    // The metric still works without a record.
    EXPECT_TRUE(metricPicker(Tier::wide)->isEnabled());
    viewtest::clickSegment(metricPicker(Tier::wide), 1);
    EXPECT_EQ(preferences.chartMetric(), ChartMetric::heartRate);
    for (Tier tier : kAllFilterBarTiers)
        EXPECT_EQ(viewtest::checkedSegments(metricPicker(tier)), QList<bool>({false, true}));
    viewtest::clickSegment(metricPicker(Tier::wide), 0);
    EXPECT_EQ(preferences.chartMetric(), ChartMetric::rr);
    EXPECT_EQ(preferences.defaults().value(PreferencesStore::Keys::chartMetric).toString(), "rr");
}

// A metric change made through the preferences reaches every tier's picker, not only the visible
// one.
TEST_F(FilterBarTest, MetricChangedElsewhereIsShown) {
    preferences.setChartMetric(ChartMetric::heartRate);
    EXPECT_EQ(metricPicker(Tier::minimal)->currentIndex(), 1);
    preferences.setChartMetric(ChartMetric::rr);
    EXPECT_EQ(metricPicker(Tier::wide)->currentIndex(), 0);
}

// Destroying the session while it is attached must clear the bar's pointer and return it to the
// disabled, awaiting form. The final grab paints the bar after the session is gone.
TEST_F(FilterBarTest, SessionThatGoesLeavesTheNoRecordForm) {
    auto other = std::make_unique<viewtest::SessionFixture>(viewtest::restingSeries(300));
    bar.setAnalysisSession(other->session.get());
    EXPECT_TRUE(segmentedLevels(Tier::wide)->isEnabled());
    other.reset();
    EXPECT_EQ(bar.analysisSession(), nullptr);
    EXPECT_EQ(bar.currentStatusBadge().text, "Awaiting session");
    EXPECT_FALSE(segmentedLevels(Tier::wide)->isEnabled());
    bar.grab(); // draws without the session
}
