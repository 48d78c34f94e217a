/*
 * Checks the clinical workspace tabs: the two ClinicalWorkspaceTab cases with their raw values,
 * titles and icon names, exact parsing of raw values, the button style table, the placeholder
 * texts, and the ClinicalTabsView that ties them together. ClinicalTabsTest builds the view on
 * in-memory preferences with two sessions ready. setAnalysisSession attaches a session, the tab
 * buttons or compact segments choose the content, and the placeholder shows while no session is
 * attached. Tests also destroy a session while it is shown, to check that the view lets go of it
 * and keeps the chosen tab.
 */
#include "views/clinical_tabs_view.h"

#include "tests/preferences/memory_preferences.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "tests/views/widget_driving.h"
#include "ui/empty_state_view.h"
#include "ui/system_colors.h"
#include "views/clinical_norms_tab_view.h"
#include "views/segmented_picker.h"
#include "views/spectrum_tab_view.h"
#include "views/styled_labels.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;
using Tab = ClinicalWorkspaceTab;

TEST(ClinicalWorkspaceTab, CasesRawValuesTitlesAndSymbols) {
    // The array order is also the segment order of the compact picker, where index 1 is the
    // frequency domain.
    ASSERT_EQ(kAllClinicalWorkspaceTabs.size(), 2u);
    EXPECT_EQ(kAllClinicalWorkspaceTabs[0], Tab::timeDomain);
    EXPECT_EQ(kAllClinicalWorkspaceTabs[1], Tab::frequencyDomain);
    EXPECT_EQ(rawValue(Tab::timeDomain), "timeDomain");
    EXPECT_EQ(rawValue(Tab::frequencyDomain), "frequencyDomain");
    EXPECT_EQ(title(Tab::timeDomain), "Time Domain");
    EXPECT_EQ(title(Tab::frequencyDomain), "Frequency Domain");
    EXPECT_EQ(systemIconName(Tab::timeDomain), "person.text.rectangle");
    EXPECT_EQ(systemIconName(Tab::frequencyDomain), "chart.bar.xaxis");
    // Distinct hashes let both cases serve as keys in Qt hash containers.
    EXPECT_NE(qHash(Tab::timeDomain), qHash(Tab::frequencyDomain));
}

TEST(ClinicalWorkspaceTab, OnlyTheExactRawValuesMakeATab) {
    const struct {
        const char *raw;
        std::optional<Tab> expected;
    } cases[] = {
        {"timeDomain", Tab::timeDomain},
        {"frequencyDomain", Tab::frequencyDomain},
        {"TimeDomain", std::nullopt},
        {"timedomain", std::nullopt},
        {" timeDomain", std::nullopt},
        {"frequencyDomain ", std::nullopt},
        {"", std::nullopt},
        {"Time Domain", std::nullopt},
    };
    // Parsing is exact: a change of case, surrounding spaces, the empty string and the display
    // title all fail.
    for (const auto &c : cases)
        EXPECT_EQ(clinicalWorkspaceTabFromRawValue(QString::fromUtf8(c.raw)), c.expected) << c.raw;
}

TEST(ClinicalTabButtonStyle, ByChoiceAndSession) {
    // Without a session, both selected and unselected text use this half-opacity secondary colour.
    const QColor dimmed = withOpacity(secondaryForeground(), 0.5);
    // Selection sets the weight and a tinted fill; the session decides between accent and
    // secondary tints, and between active and dimmed text.
    const struct {
        bool selected, session;
        ClinicalTabButtonStyle expected;
    } cases[] = {
        {true, true, {QFont::DemiBold, withOpacity(accentColor(), 0.12), accentColor()}},
        {true, false, {QFont::DemiBold, withOpacity(secondaryForeground(), 0.08), dimmed}},
        {false, true, {QFont::Normal, QColor(Qt::transparent), primaryForeground()}},
        {false, false, {QFont::Normal, QColor(Qt::transparent), dimmed}},
    };
    // The two flags are printed on failure to name the row.
    for (const auto &c : cases)
        EXPECT_EQ(clinicalTabButtonStyle(c.selected, c.session), c.expected) << c.selected << c.session;
}

TEST(ClinicalTabPlaceholder, RecordingOrAwaiting) {
    // true means a recording is under way.
    EXPECT_EQ(clinicalTabPlaceholder(true),
              (ClinicalTabPlaceholder{"waveform.path.ecg", "Data Acquisition in Progress",
                                      "Spectral and clinical evaluations will be calculated upon session "
                                      "completion."}));
    EXPECT_EQ(clinicalTabPlaceholder(false),
              (ClinicalTabPlaceholder{"waveform.badge.magnifyingglass", "Awaiting Recording",
                                      "Start an acquisition from the toolbar to generate spectral and "
                                      "clinical analyses."}));
}

namespace {

class ClinicalTabsTest : public ::testing::Test {
  protected:
    // Declared before tabs, which keeps a reference to the store; both sessions are also built
    // before tabs and destroyed after it.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture first{viewtest::restingSeries(400)};
    viewtest::SessionFixture second{viewtest::restingSeries(300)};
    ClinicalTabsView tabs{preferences};

    void SetUp() override {
        tabs.resize(1000, 600);
        tabs.show();
    }
    ClinicalTabButton *button(Tab tab) {
        // Buttons are found by "clinicalTabButton." plus the tab's raw value.
        return tabs.findChild<ClinicalTabButton *>("clinicalTabButton." + rawValue(tab));
    }
    void click(Tab tab) { QTest::mouseClick(button(tab), Qt::LeftButton, {}, button(tab)->rect().center()); }
    QString placeholderTitle() {
        // qobject_cast yields null when real content is shown, so the title is then empty.
        auto *placeholder = qobject_cast<EmptyStateView *>(tabs.contentView());
        return placeholder ? placeholder->title() : QString();
    }
};

} // namespace

TEST_F(ClinicalTabsTest, WithoutARecordAPlaceholderAndDisabledTabs) {
    EXPECT_FALSE(tabs.isCompactLayout());
    EXPECT_EQ(placeholderTitle(), "Awaiting Recording");
    auto *placeholder = qobject_cast<EmptyStateView *>(tabs.contentView());
    EXPECT_EQ(placeholder->symbol(), "waveform.badge.magnifyingglass");
    for (Tab tab : kAllClinicalWorkspaceTabs) {
        EXPECT_FALSE(button(tab)->isEnabled());
        // Before any session, the time domain is the selected tab, styled as having no session.
        EXPECT_EQ(button(tab)->style(), clinicalTabButtonStyle(tab == Tab::timeDomain, false));
    }
    // A disabled button takes no click.
    click(Tab::frequencyDomain);
    // The click is ignored, so the default choice remains.
    EXPECT_EQ(tabs.selectedTab(), Tab::timeDomain);

    // Recording swaps the placeholder texts back and forth.
    tabs.setRecording(true);
    EXPECT_EQ(placeholderTitle(), "Data Acquisition in Progress");
    tabs.setRecording(false);
    EXPECT_EQ(placeholderTitle(), "Awaiting Recording");
}

TEST_F(ClinicalTabsTest, TabButtonsChooseTheContent) {
    tabs.setAnalysisSession(first.session.get());
    // A session shows the norms tab for the default time-domain choice.
    EXPECT_NE(qobject_cast<ClinicalNormsTabView *>(tabs.contentView()), nullptr);
    EXPECT_EQ(button(Tab::timeDomain)->style(), clinicalTabButtonStyle(true, true));

    click(Tab::frequencyDomain);
    EXPECT_EQ(tabs.selectedTab(), Tab::frequencyDomain);
    EXPECT_NE(qobject_cast<SpectrumTabView *>(tabs.contentView()), nullptr);
    EXPECT_EQ(button(Tab::frequencyDomain)->style().weight, QFont::DemiBold);
    EXPECT_EQ(button(Tab::frequencyDomain)->style().fill, withOpacity(accentColor(), 0.12));
    EXPECT_EQ(button(Tab::timeDomain)->style(), clinicalTabButtonStyle(false, true));

    // Clicking the tab shown keeps its content as it is.
    QWidget *shown = tabs.contentView();
    click(Tab::frequencyDomain);
    EXPECT_EQ(tabs.contentView(), shown);
}

TEST_F(ClinicalTabsTest, AnotherRecordIsShownOnTheTabAlreadyChosen) {
    tabs.setAnalysisSession(first.session.get());
    click(Tab::frequencyDomain);
    // QPointer turns null when the widget is deleted, so it shows whether the old spectrum view
    // was destroyed.
    QPointer<QWidget> before = tabs.contentView();
    tabs.setAnalysisSession(second.session.get());
    EXPECT_EQ(tabs.selectedTab(), Tab::frequencyDomain);
    EXPECT_NE(qobject_cast<SpectrumTabView *>(tabs.contentView()), nullptr);
    EXPECT_TRUE(before.isNull()) << "the first record's spectrum is gone, not reused";
    // The first record going now leaves nothing that draws it.
    first.session.reset();
    // grab paints the tree, so any view still drawing the destroyed session would touch it here.
    tabs.grab();
}

TEST_F(ClinicalTabsTest, SessionThatGoesWhileShownLeavesThePlaceholder) {
    tabs.setAnalysisSession(first.session.get());
    click(Tab::frequencyDomain);
    // Destroying the attached session must detach it from the view without any call to
    // setAnalysisSession.
    first.session.reset();
    EXPECT_EQ(tabs.analysisSession(), nullptr);
    EXPECT_EQ(placeholderTitle(), "Awaiting Recording");
    EXPECT_FALSE(button(Tab::frequencyDomain)->isEnabled());
    EXPECT_EQ(tabs.selectedTab(), Tab::frequencyDomain) << "the choice is kept for the next record";
    tabs.grab();
}

TEST_F(ClinicalTabsTest, LayoutBySizeClass) {
    // Regular (and none): the 210-point column at the left, no picker.
    const QWidget *column = tabs.findChild<QWidget *>("clinicalTabColumn");
    ASSERT_NE(column, nullptr);
    // In the regular layout the column starts at x 0, and the content scroll starts one past its
    // width, for the divider.
    EXPECT_EQ(column->width(), ClinicalTabsView::tabColumnWidth);
    EXPECT_EQ(column->x(), 0);
    EXPECT_EQ(tabs.findChild<SegmentedPicker *>("clinicalTabSegments"), nullptr);
    const QWidget *contentScroll = tabs.findChild<QWidget *>("clinicalTabContentScroll");
    ASSERT_NE(contentScroll, nullptr);
    EXPECT_EQ(contentScroll->x(), ClinicalTabsView::tabColumnWidth + 1) << "after the column and its divider";

    tabs.setAnalysisSession(first.session.get());
    click(Tab::frequencyDomain);
    tabs.setHorizontalSizeClass(SizeClass::compact);
    // qWait(0) runs posted events, so the compact rebuild completes before it is inspected.
    QTest::qWait(0);
    EXPECT_TRUE(tabs.isCompactLayout());
    EXPECT_EQ(tabs.findChild<QWidget *>("clinicalTabColumn"), nullptr);
    auto *picker = tabs.findChild<SegmentedPicker *>("clinicalTabSegments");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isEnabled());
    // The frequency-domain choice made in the regular layout carries over as segment 1.
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(picker->button(0)->text(), "Time Domain");
    // The cast holds because the frequency domain is selected; the compact size class is passed on
    // to the spectrum view.
    EXPECT_TRUE(static_cast<SpectrumTabView *>(tabs.contentView())->isCompactLayout());
    const QWidget *content = tabs.findChild<QWidget *>("clinicalTabContent");
    EXPECT_EQ(tabs.findChild<QWidget *>("clinicalTabContentScroll"), nullptr) << "the host scrolls";
    // The picker's bottom edge is mapped into the tabs' coordinates, and the content must start
    // below it.
    EXPECT_GT(content->y(), picker->mapTo(&tabs, QPoint(0, picker->height())).y())
        << "content below the picker";

    viewtest::clickSegment(picker, 0);
    EXPECT_EQ(tabs.selectedTab(), Tab::timeDomain);
    EXPECT_EQ(viewtest::checkedSegments(picker), QList<bool>({true, false}));
    EXPECT_NE(qobject_cast<ClinicalNormsTabView *>(tabs.contentView()), nullptr);

    // Detaching disables the picker and brings back the placeholder.
    tabs.setAnalysisSession(nullptr);
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(placeholderTitle(), "Awaiting Recording");
}
