/*
 * Exercises the clinical norms tab against a real analysis session built from restingSeries(400).
 * The four normative cards must mirror the report's demographic evaluations in a fixed key order.
 * The age and sex pickers must write the profile and re-run the analysis only when a value really
 * changes, and the confounder boxes must toggle flags without touching the report. Announcements
 * records every changed signal, so a test can count how many analyses an action caused, and
 * chooseItem drives a picker through its popup as a person would. Standalone tests cover a card's
 * unavailable and empty states, the hover badge's animation and hit area, an empty report, and a
 * host narrower than the tab.
 */
#include "views/clinical_norms_tab_view.h"

#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "ui/clinical_theme.h"
#include "ui/system_colors.h"
#include "views/hover_badge.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;
using P = ClinicalAnalysisSession::Property;

namespace {

// Counts the analyses (one report each) and the announcements of one property.
struct Announcements {
    // The lambda captures this, so it must not outlive the struct. With the context as receiver,
    // the connection ends with each Announcements, which matters in the confounder loop where a
    // new one is made for every box.
    QObject context; // ends the connection with the recorder
    QList<P> seen;
    explicit Announcements(ClinicalAnalysisSession &session) {
        // Every emission appends its property, so one action can leave several entries, and
        // count() tells how many analyses or other changes it caused.
        QObject::connect(&session, &ClinicalAnalysisSession::changed, &context, [this](P p) { seen << p; });
    }
    int count(P p) const { return static_cast<int>(seen.count(p)); }
};

// Chooses an item of a menu picker the way a person does: open it and click the item, which also
// reports a choice of the item already shown.
void chooseItem(QComboBox *picker, int index) {
    // The popup must open first, because only a visible list has item geometry to click. A failed
    // ASSERT here returns from chooseItem alone, not from the calling test.
    picker->showPopup();
    QAbstractItemView *list = picker->view();
    ASSERT_TRUE(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(index, 0));
    // A click on the row activates it even when it is already current, which a programmatic
    // setCurrentIndex would not report; the age test relies on that.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

class NormsTabTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the fixture and its session exist before the
    // reference and the view bind to them.
    viewtest::SessionFixture fixture{viewtest::restingSeries(400)};
    ClinicalAnalysisSession &session = *fixture.session;
    ClinicalNormsTabView view{session};

    void SetUp() override {
        view.resize(900, 600);
        // Shown so that the isVisible checks on badges, captions and the header can pass at all.
        view.show();
    }
    NormativeCard *card(const char *key) {
        // Cards are named after their metric key; a missing card yields nullptr.
        return view.findChild<NormativeCard *>(QStringLiteral("normativeCard.") + key);
    }
};

} // namespace

TEST_F(NormsTabTest, CardsShowTheEvaluationsInTheirOrder) {
    const QList<MetricNormativeEvaluation> &evaluations = session.report().demographicEvaluations();
    const char *keys[] = {"rmssd", "sdnn", "meanHR", "hfPower"};
    // The fixed rmssd, sdnn, meanHR, hfPower order is read from the order in which findChildren
    // lists the cards.
    const QList<NormativeCard *> cards = view.findChildren<NormativeCard *>();
    ASSERT_EQ(cards.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cards[i]->objectName(), QStringLiteral("normativeCard.") + keys[i]) << "fixed order";
        // The evaluation is looked up by key, so the card order is checked independently of the
        // order of the report's list.
        const MetricNormativeEvaluation *e = normativeEvaluation(evaluations, keys[i]);
        ASSERT_NE(e, nullptr) << keys[i];
        EXPECT_FALSE(cards[i]->isPlaceholder());
        EXPECT_EQ(cards[i]->findChild<QLabel *>("metricName")->text(), e->metricName);
        EXPECT_EQ(cards[i]->findChild<QLabel *>("measuredText")->text(),
                  "Measured: " + e->formattedMeasuredValue());
        const auto *gauge = cards[i]->findChild<NormativeGaugeView *>("gauge");
        // Exact equality: the card passes the evaluation's gauge position and status colour
        // through unchanged.
        EXPECT_EQ(gauge->position(), e->normalizedGaugePosition);
        EXPECT_EQ(gauge->markerColour(), ClinicalTheme::Normative::color(e->status));
        EXPECT_EQ(gauge->height(), 18);
    }
    // The fixture's preferences hold no normative overrides, so the badge stays hidden.
    EXPECT_FALSE(view.findChild<HoverBadge *>("customThresholdsBadge")->isVisible()) << "no overrides";
}

TEST_F(NormsTabTest, AgePickerResetsTheAgeAndReRunsOnlyOnChange) {
    auto *age = view.findChild<QComboBox *>("agePicker");
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->currentIndex(), 2) << "35-44 by default";

    // An explicit age in the bracket already shown: choosing that bracket again restores 40.
    session.setProfile(DemographicProfile(QUuid::createUuid(), int64_t{37}, BiologicalSex::male));
    ASSERT_EQ(session.profile().age(), 37);
    Announcements spy(session);
    // Re-selecting the bracket already shown replaces 37 with 40; because the age changed, exactly
    // one report is announced.
    chooseItem(age, 2);
    EXPECT_EQ(session.profile().age(), 40);
    EXPECT_EQ(spy.count(P::report), 1) << "the age changed, so the analysis ran";

    // Choosing it once more changes nothing: no analysis.
    spy.seen.clear();
    // The age is already 40 now, so this choice leaves the profile as it is and no analysis runs.
    chooseItem(age, 2);
    EXPECT_EQ(spy.count(P::report), 0);

    // Another bracket: its representative age, one analysis, new evaluations drawn.
    chooseItem(age, 5);
    EXPECT_EQ(session.profile().ageBracket(), AgeBracket::age65_74);
    EXPECT_EQ(session.profile().age(), 70);
    EXPECT_EQ(spy.count(P::report), 1);
    EXPECT_EQ(age->currentIndex(), 5);
}

TEST_F(NormsTabTest, SexPickerWritesTheProfile) {
    auto *sex = view.findChild<QComboBox *>("sexPicker");
    Announcements spy(session);
    chooseItem(sex, 1);
    EXPECT_EQ(session.profile().sex(), BiologicalSex::female);
    EXPECT_EQ(spy.count(P::report), 1);
    // spy.seen is not cleared, so the count is cumulative: a count still at 1 means the repeat
    // added no analysis.
    chooseItem(sex, 1);
    EXPECT_EQ(spy.count(P::report), 1) << "the same sex again runs nothing";
}

TEST_F(NormsTabTest, ConfoundingFactorsChangeNothingElse) {
    // A copy, compared at the end to show that the five toggles left every result unchanged.
    const ClinicalAnalysisReport before = session.report();
    const char *names[] = {"confounder.priorRest", "confounder.caffeineOrMeal", "confounder.alcohol",
                           "confounder.smoking", "confounder.recentTraining"};
    // Pointers to members, paired by index with the box names above; the two arrays must stay in
    // the same order.
    bool ConfoundingFactors::*flags[] = {&ConfoundingFactors::priorRest, &ConfoundingFactors::caffeineOrMeal,
                                         &ConfoundingFactors::alcohol, &ConfoundingFactors::smoking,
                                         &ConfoundingFactors::recentTraining};
    for (int i = 0; i < 5; ++i) {
        auto *box = view.findChild<QCheckBox *>(names[i]);
        ASSERT_NE(box, nullptr) << names[i];
        const bool was = session.confoundingFactors().*flags[i];
        EXPECT_EQ(box->isChecked(), was);
        // A fresh recorder for each box, so seen holds only this click's announcements.
        Announcements spy(session);
        // On the box itself: the label's end may stop short of the row's middle.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(session.confoundingFactors().*flags[i], !was) << names[i];
        // Exactly one confoundingFactors announcement and no report announcement: the factors are
        // recorded but start no analysis.
        EXPECT_EQ(spy.seen, QList<P>{P::confoundingFactors}) << names[i];
    }
    EXPECT_TRUE(session.report() == before);
    // A change made elsewhere shows in the boxes.
    session.setConfoundingFactors({});
    EXPECT_FALSE(view.findChild<QCheckBox *>(names[0])->isChecked());
}

TEST_F(NormsTabTest, CustomThresholdsBadgeFollowsTheOverridesInBothLayouts) {
    // Four pairs of bounds; the test only needs overrides to be present.
    NormativeOverrides overrides{{50, 80}, {10, 90}, {20, 120}, {100, 2000}};
    fixture.preferences.setNormativeOverrides(overrides);
    // The session takes the overrides after its quiet period, then re-runs and redraws.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.normativeOverrides().has_value(); }, 3000));
    auto *badge = view.findChild<HoverBadge *>("customThresholdsBadge");
    EXPECT_TRUE(badge->isVisible());
    // The compact layout rebuilds the tab, and the badge must stay visible there too.
    view.setHorizontalSizeClass(SizeClass::compact);
    EXPECT_NE(view.findChild<QScrollArea *>("normsCompactScroll"), nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->label(), "Custom Thresholds");
    EXPECT_EQ(badge->color(), systemColor(SystemColor::orange));
}

TEST_F(NormsTabTest, LayoutFollowsTheSizeClass) {
    auto *profile = view.findChild<QWidget *>("profileColumn");
    // In the regular layout the profile column is fixed at 250 wide, and the cards sit in their
    // own scroll area.
    EXPECT_EQ(profile->width(), 250);
    EXPECT_NE(view.findChild<QScrollArea *>("normsCardScroll"), nullptr);
    view.setHorizontalSizeClass(SizeClass::compact);
    // Compact replaces the card scroll area with a single compact scroll area.
    EXPECT_EQ(view.findChild<QScrollArea *>("normsCardScroll"), nullptr);
    ASSERT_NE(view.findChild<QScrollArea *>("normsCompactScroll"), nullptr);
    EXPECT_EQ(view.findChildren<NormativeCard *>().size(), 4) << "the cards moved, not copied";
    view.setHorizontalSizeClass(SizeClass::regular);
    EXPECT_NE(view.findChild<QScrollArea *>("normsCardScroll"), nullptr);
    // No size class behaves like regular.
    view.setHorizontalSizeClass(std::nullopt);
    EXPECT_NE(view.findChild<QScrollArea *>("normsCardScroll"), nullptr);
}

TEST(NormativeCardTest, UnavailableAndMissingEvaluations) {
    // A card made from its metric key alone and fed evaluations by pointer; each pointed-to
    // evaluation is a local that outlives its use here.
    NormativeCard card(QStringLiteral("hfPower"));
    card.resize(400, 120);
    card.show();
    const MetricNormativeEvaluation unavailable{
        .id = QUuid::createUuid(),
        .metricName = "HF power",
        .metricIdentifier = "hfPower",
        .measuredValue = 812.4,
        .unit = "ms²",
        .expectedMean = 500,
        .expectedSD = 100,
        .lowerNormalBound = 300,
        .upperNormalBound = 1200,
        .zScore = 0.5,
        .status = NormativeStatus::aboveNormal,
        .normalizedGaugePosition = 0.8,
        .isAvailable = false,
        .unavailabilityReason = QStringLiteral("Norm defined for standard bands only"),
    };
    card.setEvaluation(&unavailable);
    auto *badge = card.findChild<HoverBadge *>("uncalibratedBadge");
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->toolTip(), "Norm defined for standard bands only");
    EXPECT_EQ(badge->label(), "Uncalibrated");
    auto *gauge = card.findChild<NormativeGaugeView *>("gauge");
    // Being unavailable overrides the aboveNormal status: the gauge fades to 0.45 opacity and the
    // marker takes the neutral secondary colour.
    EXPECT_EQ(gauge->drawingOpacity(), 0.45);
    EXPECT_EQ(gauge->markerColour(), secondaryForeground());
    // Range captions are hidden for an unavailable evaluation.
    EXPECT_FALSE(card.findChild<QWidget *>("rangeCaptions")->isVisible());
    // 812.4 is shown rounded to 812, with its unit.
    EXPECT_EQ(card.findChild<QLabel *>("measuredText")->text(), "Measured: 812 ms²") << "still shown";
    QColor expectedFill = secondaryForeground();
    // The fill is the secondary colour with its alpha scaled by 0.03, so an opaque 1.0 becomes
    // 0.03.
    expectedFill.setAlphaF(expectedFill.alphaF() * 0.03f);
    EXPECT_EQ(card.fill(), expectedFill);

    MetricNormativeEvaluation noReason = unavailable;
    noReason.unavailabilityReason = std::nullopt;
    card.setEvaluation(&noReason);
    // With no reason, the tooltip falls back to the badge label.
    EXPECT_EQ(badge->toolTip(), "Uncalibrated");

    card.setEvaluation(nullptr);
    // nullptr turns the card back into a transparent placeholder.
    EXPECT_TRUE(card.isPlaceholder());
    EXPECT_EQ(card.fill(), QColor(Qt::transparent));
}

TEST(HoverBadgeTest, HoverShowsTheLabelOverTheAnimation) {
    // Progress 0 is the resting look and 1 the fully hovered one; the third case shows an
    // out-of-range progress treated as 0.
    EXPECT_EQ(hoverBadgeAppearance(0), (HoverBadgeAppearance{4, 3, 0, 0}));
    EXPECT_EQ(hoverBadgeAppearance(1), (HoverBadgeAppearance{7, 3, 0.15, 1}));
    EXPECT_EQ(hoverBadgeAppearance(-1), hoverBadgeAppearance(0));

    QWidget host;
    host.resize(200, 60);
    auto *badge =
        new HoverBadge("slider.horizontal.3", systemColor(SystemColor::orange), "Custom Thresholds", &host);
    badge->move(20, 20);
    badge->resize(badge->sizeHint());
    host.show();
    // The window must be exposed before mouse moves produce hover enter and leave events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(badge->accessibleName(), "Custom Thresholds");
    const int restingWidth = badge->sizeHint().width();

    QTest::mouseMove(badge, badge->rect().center());
    EXPECT_TRUE(badge->isHovering());
    // The hover animation must reach 1.0 within 2 s; after that, the size hint has grown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge->hoverProgress() == 1.0; }, 2000));
    EXPECT_GT(badge->sizeHint().width(), restingWidth) << "the label and wider padding take room";

    // (190, 5) lies in the host but well away from the badge placed at (20, 20), so the pointer
    // leaves the badge.
    QTest::mouseMove(&host, QPoint(190, 5));
    EXPECT_FALSE(badge->isHovering());
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge->hoverProgress() == 0.0; }, 2000));
    EXPECT_EQ(badge->sizeHint().width(), restingWidth);
    // The accessible name carries the label whether or not the label is drawn.
    EXPECT_EQ(badge->accessibleName(), "Custom Thresholds");
}

TEST(HoverBadgeTest, OnlyTheCapsuleCounts) {
    // A 40×20 capsule has end circles of radius 10 centred at (10, 10) and (30, 10). (2, 10) is 8
    // from the left centre and counts, while (1, 1) and (39, 19) are about 12.7 from theirs and
    // fall outside although they lie inside the rectangle.
    const QRectF r(0, 0, 40, 20);
    EXPECT_TRUE(capsuleContains(r, {20, 10}));
    EXPECT_TRUE(capsuleContains(r, {2, 10}));
    EXPECT_FALSE(capsuleContains(r, {1, 1})) << "a corner outside the rounded end";
    EXPECT_FALSE(capsuleContains(r, {39, 19}));
    EXPECT_FALSE(capsuleContains(r, {50, 10}));
}

TEST(NormsTabEmptyTest, NoEvaluationsLeaveFourEmptyPlaces) {
    // No interval: the analysis fails and the neutral report has no evaluation.
    viewtest::SessionFixture fixture(QList<double>{});
    ASSERT_TRUE(fixture.session->report().demographicEvaluations().isEmpty());
    ClinicalNormsTabView view(*fixture.session);
    view.resize(900, 500);
    view.show();
    const QList<NormativeCard *> cards = view.findChildren<NormativeCard *>();
    // There are still four cards with no evaluation, each a transparent placeholder.
    ASSERT_EQ(cards.size(), 4);
    for (NormativeCard *card : cards) {
        EXPECT_TRUE(card->isPlaceholder());
        EXPECT_EQ(card->fill(), QColor(Qt::transparent));
    }
    // The header stays visible above the empty cards.
    EXPECT_TRUE(view.findChild<QWidget *>("normsHeader")->isVisible());
}

// In a host narrower than the tab needs (the tabs column scrolls then), the cards keep the width
// their texts need instead of being cut off at the right of their own scroll view.
TEST(NormsTabNarrowHost, CardsKeepTheWidthTheyNeed) {
    viewtest::SessionFixture fixture{viewtest::restingSeries(400)};
    // Runs once with no size class and once compact, each time in a host narrower than the tab
    // asks for.
    for (std::optional<SizeClass> sizeClass :
         {std::optional<SizeClass>(), std::optional(SizeClass::compact)}) {
        QScrollArea host;
        host.setWidgetResizable(true);
        // setWidget reparents the view into host, which deletes it when host goes at the end of
        // each iteration.
        auto *view = new ClinicalNormsTabView(*fixture.session);
        view->setHorizontalSizeClass(sizeClass);
        host.setWidget(view);
        host.resize(sizeClass ? 240 : 420, 600);
        host.show();
        // A few passes let posted layout requests and the scroll area's resizing settle before the
        // widths are read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        for (const NormativeCard *card : view->findChildren<NormativeCard *>()) {
            // minimumSizeHint is the width the card's texts need.
            EXPECT_GE(card->width(), card->minimumSizeHint().width()) << card->objectName().toStdString();
            // The whole card lies inside the tab.
            EXPECT_LE(card->mapTo(view, QPoint(card->width(), 0)).x(), view->width());
        }
    }
}
