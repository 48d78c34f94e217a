/*
 * Widget tests for BandEditorColumn and CoherenceCard. They are driven through a
 * viewtest::SessionFixture that holds a ClinicalAnalysisSession, plus an in-memory
 * PreferencesStore. Each BandEditorTest builds the column with make(), which replaces fixture and
 * column so a test can start over with other cutoffs. Widgets are found by object name, clicked
 * through QTest, and compared with the session's band cutoffs and report. AnalysisCounter counts
 * report changes, showing that edits which move a cutoff rerun the analysis while picking the
 * preset already shown does not. The coherence card exists only while the breathing preference is
 * on, and its rows follow the session's respiration coherence.
 */
#include "views/band_editor_column.h"

#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/preferences/memory_preferences.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "ui/system_colors.h"
#include "views/coherence_card.h"
#include "views/coherence_card_model.h"
#include "views/spectrum_texts.h"
#include "views/styled_labels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace rythmora;
using P = ClinicalAnalysisSession::Property;

namespace {

// Picks a combo entry as a user would: it opens the popup and clicks the centre of the item's
// rectangle in the list viewport, so the choice goes through the same signals as a real click.
void chooseItem(QComboBox *picker, int index) {
    picker->showPopup();
    QAbstractItemView *list = picker->view();
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

// Counts changes of the session's report property; context is the receiver, so the connection ends
// when the counter is destroyed.
struct AnalysisCounter {
    QObject context;
    int reports = 0;
    explicit AnalysisCounter(ClinicalAnalysisSession &session) {
        // The lambda captures this; tying it to context, a member, stops it from being called
        // after the counter is gone.
        QObject::connect(&session, &ClinicalAnalysisSession::changed, &context, [this](P p) {
            if (p == P::report) ++reports;
        });
    }
};

// A result whose LF coherence 0.6 is above the 0.3 significance level, with a 0.4 power ratio; the
// card test expects it to show the influence-detected verdict.
RespirationCoherence influence() {
    RespirationCoherence c;
    c.hasCoherence = true;
    c.segmentCount = 5;
    c.segmentSeconds = 64;
    c.respirationLfPowerRatio = 0.4;
    c.coherenceLf = 0.6;
    c.significanceLevel95 = 0.3;
    c.respirationPeakFrequencyHz = 0.1;
    return c;
}

class BandEditorTest : public ::testing::Test {
  protected:
    // Declared before preferences because that reference binds to its store, and members are
    // initialised in declaration order.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    std::unique_ptr<viewtest::SessionFixture> fixture;
    std::unique_ptr<BandEditorColumn> column;

    // Builds a new session over restingSeries(300) with the given cutoffs and a column on it,
    // replacing any earlier ones. The column is shown at 270×600 so visibility checks and clicks
    // act on a laid-out widget.
    void make(FrequencyBandCutoffs cutoffs = FrequencyBandCutoffs::taskForceStandard()) {
        fixture = std::make_unique<viewtest::SessionFixture>(viewtest::restingSeries(300),
                                                             SessionInitialSettings{.cutoffs = cutoffs});
        column = std::make_unique<BandEditorColumn>(*fixture->session, preferences);
        column->resize(270, 600);
        column->show();
    }
    ClinicalAnalysisSession &session() { return *fixture->session; }
    QComboBox *picker() { return column->findChild<QComboBox *>("presetPicker"); }
    QToolButton *reset() { return column->findChild<QToolButton *>("resetCutoffsButton"); }
    // Rows are named by their boundary: vlfLf, lfHf or hfVhf.
    CutoffStepper *stepper(const char *row) {
        return column->findChild<CutoffStepper *>(QStringLiteral("cutoffStepper.") + row);
    }
    // Reads a row's displayed value, formatted like "0.15 Hz".
    QString value(const char *row) {
        return column->findChild<QLabel *>(QStringLiteral("cutoffValue.") + row)->text();
    }
};

// The tolerance absorbs rounding in ranges computed by adding and subtracting cutoffs; the
// stepper's name goes into the message.
void expectRange(CutoffStepper *stepper, double lower, double upper) {
    EXPECT_NEAR(stepper->range().lower, lower, 1e-9) << stepper->objectName().toStdString();
    EXPECT_NEAR(stepper->range().upper, upper, 1e-9) << stepper->objectName().toStdString();
}

} // namespace

TEST_F(BandEditorTest, StandardBandsShowTheirPresetRangesAndDisableReset) {
    make();
    EXPECT_EQ(picker()->currentText(), "Standard (Task Force 1996)");
    // Reset is disabled while the cutoffs already equal the standard ones.
    EXPECT_FALSE(reset()->isEnabled());
    EXPECT_EQ(value("vlfLf"), "0.04 Hz");
    EXPECT_EQ(value("lfHf"), "0.15 Hz");
    EXPECT_EQ(value("hfVhf"), "0.40 Hz");
    // Each range runs from the lower neighbour plus 0.02 to the upper neighbour minus 0.02, with
    // 0.02 and 0.48 at the outer ends: lfHf gets 0.04+0.02 … 0.40−0.02 = 0.06 … 0.38.
    expectRange(stepper("vlfLf"), 0.02, 0.13);
    expectRange(stepper("lfHf"), 0.06, 0.38);
    expectRange(stepper("hfVhf"), 0.17, 0.48);
    EXPECT_EQ(reset()->toolTip(), "Reset band cutoffs to standard Task Force 1996 bounds");
}

TEST_F(BandEditorTest, SteppingMovesOneCutoffAndTheNeighboursRanges) {
    make();
    AnalysisCounter counter(session());
    // One click steps LF/HF by 0.01, from 0.15 to 0.16, leaving the other two cutoffs alone.
    QTest::mouseClick(stepper("lfHf")->incrementButton(), Qt::LeftButton);
    EXPECT_NEAR(session().bandCutoffs().lfHfCutoff, 0.16, 1e-12);
    EXPECT_NEAR(session().bandCutoffs().vlfLfCutoff, 0.04, 1e-12);
    EXPECT_NEAR(session().bandCutoffs().hfVhfCutoff, 0.40, 1e-12);
    // A single click reruns the analysis exactly once.
    EXPECT_EQ(counter.reports, 1);
    EXPECT_EQ(value("lfHf"), "0.16 Hz");
    // The neighbours' ranges follow the new value: vlfLf's top is 0.16−0.02 = 0.14 and hfVhf's
    // bottom is 0.16+0.02 = 0.18.
    expectRange(stepper("vlfLf"), 0.02, 0.14);
    expectRange(stepper("hfVhf"), 0.18, 0.48);
    // 0.16 matches no preset, so the picker shows Custom and reset becomes available.
    EXPECT_EQ(picker()->currentText(), "Custom");
    EXPECT_TRUE(reset()->isEnabled());

    // Reset goes back to the standard bands and runs the analysis again.
    QTest::mouseClick(reset(), Qt::LeftButton);
    EXPECT_EQ(session().bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.15, 0.40}));
    // The reset is the second report change counted.
    EXPECT_EQ(counter.reports, 2);
    EXPECT_FALSE(reset()->isEnabled());

    // At the top of its range the increment is off.
    make({0.04, 0.15, 0.48});
    // 0.48 is the top of hfVhf's range, so only its decrement stays on.
    EXPECT_FALSE(stepper("hfVhf")->incrementButton()->isEnabled());
    EXPECT_TRUE(stepper("hfVhf")->decrementButton()->isEnabled());
}

TEST_F(BandEditorTest, PresetsApplyAndCustomChangesNothing) {
    // A VLF/LF of 0.06 matches no preset.
    make({0.06, 0.15, 0.40});
    EXPECT_EQ(picker()->currentText(), "Custom");
    // Item 2 is the pediatric preset; applying it sets all three cutoffs, including VLF/LF.
    chooseItem(picker(), 2);
    EXPECT_EQ(session().bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.20, 0.45})) << "VLF/LF back to 0.04";
    EXPECT_EQ(picker()->currentText(), "Pediatric / Rapid Respiration");
    EXPECT_TRUE(reset()->isEnabled());

    // Created after the preset was applied, so only the following choices are counted.
    AnalysisCounter counter(session());
    // Choosing Custom leaves the cutoffs alone, reruns nothing, and the picker keeps naming the
    // preset the cutoffs still match.
    chooseItem(picker(), 3);
    EXPECT_EQ(session().bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.20, 0.45}));
    EXPECT_EQ(counter.reports, 0);
    EXPECT_EQ(picker()->currentText(), "Pediatric / Rapid Respiration")
        << "the picker keeps showing the match";

    // Item 1 applies the resonance preset, moving LF/HF to 0.11.
    chooseItem(picker(), 1);
    EXPECT_EQ(picker()->currentText(), "Resonance / Slow Breathing (0.11 Hz)");
    EXPECT_EQ(session().bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.11, 0.40}));
}

TEST_F(BandEditorTest, CutoffsBreakingTheGapsDisableTheirStepper) {
    // A stored record may hold an LF/HF cutoff above 0.46: the HF/VHF range 0.49 … 0.48 is empty.
    make({0.04, 0.47, 0.48});
    // Its range is empty, so the whole stepper is disabled.
    EXPECT_FALSE(stepper("hfVhf")->isEnabled());
    // LF/HF's range 0.06 … 0.46 is not empty even though 0.47 lies outside it, so that stepper
    // stays on.
    EXPECT_TRUE(stepper("lfHf")->isEnabled());
    EXPECT_EQ(value("hfVhf"), "0.48 Hz") << "the row is still shown";
}

TEST_F(BandEditorTest, BandCardsAndTotalPowerFollowTheReport) {
    // Resonance cutoffs, so the LF card reads 0.04 – 0.11 and the HF card 0.11 – 0.40.
    make({0.04, 0.11, 0.40});
    const FrequencyDomainMetrics &fd = session().report().frequencyDomain();
    auto *lf = column->findChild<QWidget *>("bandSummaryCard.LF");
    auto *hf = column->findChild<QWidget *>("bandSummaryCard.HF");
    EXPECT_EQ(lf->findChild<QLabel *>("bandRange")->text(), "0.04 – 0.11 Hz");
    EXPECT_EQ(hf->findChild<QLabel *>("bandRange")->text(), "0.11 – 0.40 Hz");
    // The expected texts come from the same formatting helpers on the report's own powers, in ms².
    EXPECT_EQ(lf->findChild<QLabel *>("bandPower")->text(), bandPowerText(fd.lfPower));
    EXPECT_EQ(hf->findChild<QLabel *>("bandPower")->text(), bandPowerText(fd.hfPower));
    EXPECT_TRUE(lf->findChild<QLabel *>("bandPower")->text().endsWith(" ms²"));
    EXPECT_EQ(column->findChild<QLabel *>("totalPower")->text(), totalPowerText(fd.totalPower));
    EXPECT_EQ(lf->toolTip(), "Low frequency (baroreflex, mixed sympathetic/vagal component)");
    EXPECT_EQ(hf->toolTip(), "High frequency (respiratory sinus arrhythmia, parasympathetic tone)");
}

TEST(BandEditorNeutralTest, AFailedAnalysisShowsZeroPowers) {
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    // An empty series gives a failed analysis; the cards still show, with zero powers.
    viewtest::SessionFixture fixture(QList<double>{});
    BandEditorColumn column(*fixture.session, preferences);
    EXPECT_EQ(column.findChild<QWidget *>("bandSummaryCard.LF")->findChild<QLabel *>("bandPower")->text(),
              "0 ms²");
    EXPECT_EQ(column.findChild<QWidget *>("bandSummaryCard.HF")->findChild<QLabel *>("bandPower")->text(),
              "0 ms²");
    EXPECT_EQ(column.findChild<QLabel *>("totalPower")->text(), "0 ms²");
}

TEST_F(BandEditorTest, CoherenceCardOnlyWithTheBreathingPreference) {
    make();
    session().setRespirationCoherence(influence());
    // While the preference is off the card is not created at all, rather than just hidden;
    // switching the preference adds and removes it.
    EXPECT_EQ(column->findChild<CoherenceCard *>(), nullptr)
        << "preference off: no card whatever the report holds";
    preferences.setShowRespirationAnalysis(true);
    auto *card = column->findChild<CoherenceCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    preferences.setShowRespirationAnalysis(false);
    EXPECT_EQ(column->findChild<CoherenceCard *>(), nullptr);
}

TEST(CoherenceCardTest, VerdictRowsFootnoteAndHelp) {
    viewtest::SessionFixture fixture(viewtest::restingSeries(300));
    ClinicalAnalysisSession &session = *fixture.session;
    QWidget host; // the card decides its own visibility inside its column
    host.resize(260, 300);
    // Parented to host, which owns and deletes it.
    CoherenceCard &card = *new CoherenceCard(session, &host);
    host.show();
    // Without a coherence result the card hides itself.
    EXPECT_FALSE(card.isVisible()) << "no coherence result: no card";

    session.setRespirationCoherence(influence());
    ASSERT_TRUE(card.isVisible());
    auto *icon = card.findChild<SymbolLabel *>("coherenceVerdictIcon");
    EXPECT_EQ(icon->symbolName(), "link");
    EXPECT_EQ(icon->color(), systemColor(SystemColor::indigo));
    EXPECT_EQ(card.findChild<QLabel *>("coherenceVerdictHeadline")->text(),
              "Breathing influence detected in the LF band");
    EXPECT_EQ(card.borderColor(), withOpacity(systemColor(SystemColor::indigo), 0.3));
    EXPECT_TRUE(card.findChild<QWidget *>("breathingSummaryRows")->isVisible());
    // The rate row shows 0.1 Hz × 60 = 6.0 /min alongside the frequency.
    EXPECT_EQ(card.findChild<QLabel *>("coherenceRowValue0")->text(), "6.0 /min · 0.100 Hz")
        << "peak fallback";
    // The power ratio 0.4 reads as 40 %, and coherenceLf as 0.60.
    EXPECT_EQ(card.findChild<QLabel *>("coherenceRowValue1")->text(), "40 %");
    EXPECT_EQ(card.findChild<QLabel *>("coherenceRowValue2")->text(), "0.60");
    EXPECT_FALSE(card.findChild<QWidget *>("coherenceStaleBadge")->isVisible());
    // segmentSeconds 64 and segmentCount 5 make up the segment line.
    EXPECT_EQ(card.findChild<QLabel *>("coherenceSegmentLabel")->text(), "Welch 64 s · 5 segment(s)");
    EXPECT_EQ(card.toolTip(), coherenceDetailText(influence())) << "standard bands: no note";

    // A stale result with zero segments switches to the info icon, hides the rows and segment
    // line, and shows the footnote and stale badge.
    RespirationCoherence stale = influence();
    stale.isStale = true;
    stale.segmentCount = 0;
    session.setRespirationCoherence(stale);
    EXPECT_EQ(icon->symbolName(), "info.circle");
    EXPECT_EQ(icon->color(), secondaryForeground());
    EXPECT_FALSE(card.findChild<QWidget *>("breathingSummaryRows")->isVisible());
    EXPECT_TRUE(card.findChild<QWidget *>("coherenceFootnote")->isVisible());
    EXPECT_TRUE(card.findChild<QWidget *>("coherenceStaleBadge")->isVisible());
    EXPECT_FALSE(card.findChild<QLabel *>("coherenceSegmentLabel")->isVisible());
    EXPECT_TRUE(card.toolTip().startsWith("These values were produced by an earlier version"));

    // Not stale, zero segments and a 0.05 ratio: the footnote stays hidden.
    RespirationCoherence quiet = influence();
    quiet.segmentCount = 0;
    quiet.respirationLfPowerRatio = 0.05;
    session.setRespirationCoherence(quiet);
    EXPECT_FALSE(card.findChild<QWidget *>("coherenceFootnote")->isVisible()) << "no segment, not stale";

    // Moved LF band: the help says which band the figures use.
    session.setCutoffs(std::nullopt, 0.11, std::nullopt);
    // With LF/HF at 0.11 the help now names 0.04 – 0.15 Hz, where it held no such note at the
    // standard bands.
    EXPECT_TRUE(card.toolTip().contains("0.04 – 0.15 Hz"));
}
