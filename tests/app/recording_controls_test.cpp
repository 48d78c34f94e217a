// The recording controls over a live view model: starting timed and open-ended recordings from
// the button and its menu, the running time, markers, "Stop and Save", and the record form that
// follows a completed recording.
#include "app/recording_controls.h"
#include "preferences/preferences_store.h"
#include "tests/app/strap_views_fixture.h"
#include "ui/system_colors.h"

#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using Form = RecordingControlsForm;

// Fixture for the toolbar's recording controls over the fixture's live view model `vm`. Each test
// first opens a state (`open`, `openWithoutStrap` or `prepare` plus `open`), then builds the
// controls with `make`, then reads their parts by object name.
class RecordingControls : public testsupport::StrapViewsFixture {
  public:
    // Builds the controls and returns them to the test, which owns them. They are sized to their
    // hint and shown before `settle`, so the parts have real geometry by the time `clickStart`
    // picks a point at half the button's height.
    std::unique_ptr<RecordingToolbarAction> make() {
        auto controls = std::make_unique<RecordingToolbarAction>(*vm);
        controls->resize(controls->sizeHint());
        controls->show();
        settle();
        return controls;
    }
    // The default `QToolButton` covers the buttons. Labels, menus and plain widgets pass their own
    // type. `findChild` returns null when no child carries that object name, and the helpers here
    // use the result without a check.
    template <typename T = QToolButton>
    static T *part(const RecordingToolbarAction &controls, const char *name) {
        return controls.findChild<T *>(QString::fromLatin1(name));
    }
    // `isHidden` reads the part's own hidden flag, so the answer stays the same whether or not the
    // parent window is visible.
    static bool shown(const RecordingToolbarAction &controls, const char *name) {
        return !part<QWidget>(controls, name)->isHidden();
    }
    static QString timeText(const RecordingToolbarAction &controls) {
        return part<QLabel>(controls, RecordingToolbarAction::kTimeTextName)->text();
    }
    // The main part of the menu button, away from its menu arrow.
    static void clickStart(const RecordingToolbarAction &controls) {
        QToolButton *start = part(controls, RecordingToolbarAction::kStartName);
        QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(4, start->height() / 2));
    }
    // `findChild` searches recursively by default, so an action is found by object name (e.g.
    // "startWithDuration10" or `kNoEndName`) even if it sits in a submenu of the start menu.
    static QAction *menuItem(const RecordingToolbarAction &controls, const QString &name) {
        return part<QMenu>(controls, RecordingToolbarAction::kStartMenuName)->findChild<QAction *>(name);
    }
    static QStringList itemTitles(const QMenu *menu, const QString &prefix) {
        QStringList titles;
        for (const QAction *action : menu->actions()) {
            if (action->objectName().startsWith(prefix))
                titles << action->text() + (action->icon().isNull() ? QString() : QStringLiteral(" [icon]"));
        }
        return titles;
    }
    // Beats that fill the recording, with a tick of the recording's clock for each second.
    void recordSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            beats({1000});
            tick();
        }
        settle();
    }
};

// With no strap the form is idle, Start is disabled and its tooltip says why, and neither Stop,
// New Acquisition nor the time indicator is visible.
TEST_F(RecordingControls, WithoutAStrapNothingCanBeStartedOrMarked) {
    openWithoutStrap();
    auto controls = make();
    EXPECT_EQ(controls->form(), Form::idle);
    QToolButton *start = part(*controls, RecordingToolbarAction::kStartName);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->toolTip(), QStringLiteral("Connect a strap to start recording"));
    EXPECT_FALSE(part(*controls, RecordingToolbarAction::kAddMarkerName)->isEnabled());
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStopName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kNewAcquisitionName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kTimeIndicatorName));

    // A click on a disabled button is not delivered, so the coordinator must still not be
    // recording.
    clickStart(*controls);
    EXPECT_FALSE(vm->recordingCoordinator().state().isRecording());
}

// The whole road: a timed recording started with the default length, a marker on its newest
// beat, "Stop and Save", and the record form of the new record with its marker placement and
// "New Acquisition" back to the live view.
TEST_F(RecordingControls, ATimedRecordingFromStartToTheRecordAndBack) {
    // A 5-minute default gives the "(5 min)" tooltip, and a plain click on Start becomes a
    // 300-second countdown.
    preferences->setRecordingDurationMinutes(5);
    open();
    auto controls = make();
    QToolButton *start = part(*controls, RecordingToolbarAction::kStartName);
    ASSERT_TRUE(start->isEnabled());
    EXPECT_EQ(start->toolTip(), QStringLiteral("Start Recording (5 min)"));
    QToolButton *addMarker = part(*controls, RecordingToolbarAction::kAddMarkerName);
    EXPECT_TRUE(addMarker->isEnabled());
    EXPECT_EQ(addMarker->toolTip(), QStringLiteral("Add a marker at the current time"));

    clickStart(*controls);
    // The coordinator's state is checked before `settle`, because the click starts the recording
    // at once. The controls switch to the recording form only after events are processed.
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 300);
    settle();
    EXPECT_EQ(controls->form(), Form::recording);
    EXPECT_TRUE(shown(*controls, RecordingToolbarAction::kTimeIndicatorName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kInfinityName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStartName));
    EXPECT_EQ(timeText(*controls), QStringLiteral("05:00"));

    // 300 − 61 = 239 seconds remaining, which is "03:59".
    recordSeconds(61);
    EXPECT_EQ(timeText(*controls), QStringLiteral("03:59"));
    QTest::mouseClick(addMarker, Qt::LeftButton);
    ASSERT_EQ(vm->liveMarkers().size(), 1);
    // After 61 beats the newest one has index 60, counting from zero.
    EXPECT_EQ(vm->liveMarkers()[0].beatIndex, 60); // the 61st beat
    EXPECT_EQ(vm->liveMarkers()[0].label, QString());
    // 121 seconds in total is still under the 300-second length, so the recording runs until Stop
    // is clicked.
    recordSeconds(60);

    // "Stop and Save" saves once, opens an analysis session and turns the controls into the record
    // form.
    QTest::mouseClick(part(*controls, RecordingToolbarAction::kStopName), Qt::LeftButton);
    settle();
    ASSERT_EQ(notices.saved.size(), 1);
    ASSERT_TRUE(vm->analysisSession());
    EXPECT_EQ(controls->form(), Form::record);
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStopName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStartName));
    EXPECT_TRUE(shown(*controls, RecordingToolbarAction::kNewAcquisitionName));
    // The marker placed while recording is carried into the saved record.
    ASSERT_EQ(vm->selectedRecord()->markers().size(), 1);

    // Marker placement is armed and disarmed, and says which it is; no marker is added by that.
    const auto liveMarkers = vm->liveMarkers();
    EXPECT_EQ(addMarker->toolTip(), QStringLiteral("Add a marker: click the chronogram to choose the time"));
    QTest::mouseClick(addMarker, Qt::LeftButton);
    EXPECT_TRUE(vm->isMarkerPlacementArmed());
    settle();
    EXPECT_EQ(addMarker->toolTip(), QStringLiteral("Cancel marker placement"));
    QTest::mouseClick(addMarker, Qt::LeftButton);
    EXPECT_FALSE(vm->isMarkerPlacementArmed());
    // Compared against a copy taken before arming, so any marker added by the two clicks would
    // fail this check.
    EXPECT_EQ(vm->liveMarkers(), liveMarkers);
    EXPECT_EQ(vm->selectedRecord()->markers().size(), 1);

    // "New Acquisition" closes the analysis session. The controls go back to idle, and Start is
    // enabled again because the strap is still connected.
    QTest::mouseClick(part(*controls, RecordingToolbarAction::kNewAcquisitionName), Qt::LeftButton);
    settle();
    EXPECT_FALSE(vm->analysisSession());
    EXPECT_EQ(controls->form(), Form::idle);
    EXPECT_TRUE(part(*controls, RecordingToolbarAction::kStartName)->isEnabled());
}

// The menu's no-end item starts a recording with no remaining time. The controls show the infinity
// sign, and the time counts up from "00:00"; after 75 seconds it reads "01:15".
TEST_F(RecordingControls, AnOpenEndedRecordingShowsInfinityAndCountsUp) {
    open();
    auto controls = make();
    menuItem(*controls, QString::fromLatin1(RecordingToolbarAction::kNoEndName))->trigger();
    settle();
    ASSERT_EQ(controls->form(), Form::recording);
    EXPECT_EQ(vm->remainingSeconds(), std::nullopt);
    EXPECT_TRUE(shown(*controls, RecordingToolbarAction::kInfinityName));
    EXPECT_EQ(timeText(*controls), QStringLiteral("00:00"));
    recordSeconds(75);
    EXPECT_EQ(timeText(*controls), QStringLiteral("01:15"));

    // It ends only when asked to, saved like a timed one.
    QTest::mouseClick(part(*controls, RecordingToolbarAction::kStopName), Qt::LeftButton);
    settle();
    ASSERT_EQ(notices.saved.size(), 1);
    // One interval per beat fed, so 75 seconds of beats gives 75 intervals.
    EXPECT_EQ(vm->selectedRecord()->intervals().size(), 75);
    EXPECT_EQ(controls->form(), Form::record);
}

// A 4-minute default is not in the base list, so it is placed between 3 and 5. It appears both in
// the start menu and in the default-length menu, and in each it is the only item with an icon.
TEST_F(RecordingControls, AnUnlistedDefaultJoinsBothMenuListsWithTheOnlyCheckmark) {
    preferences->setRecordingDurationMinutes(4);
    open();
    auto controls = make();
    const QStringList expected{"1 min",  "2 min",  "3 min", "4 min (default) [icon]", "5 min", "10 min",
                               "15 min", "20 min", "30 min"};
    const auto *menu = part<QMenu>(*controls, RecordingToolbarAction::kStartMenuName);
    EXPECT_EQ(itemTitles(menu, RecordingToolbarAction::kStartWithDurationPrefix), expected);
    const auto *defaults = part<QMenu>(*controls, RecordingToolbarAction::kDefaultMenuName);
    EXPECT_EQ(itemTitles(defaults, RecordingToolbarAction::kSetDefaultDurationPrefix), expected);
}

// Starting with a given length also stores it as the default: in the view model, in the
// preferences and under the settings key. The countdown becomes 10 × 60 = 600 seconds.
TEST_F(RecordingControls, StartingWithALengthAlsoMakesItTheDefault) {
    preferences->setRecordingDurationMinutes(5);
    open();
    auto controls = make();
    menuItem(*controls, QStringLiteral("startWithDuration10"))->trigger();
    EXPECT_EQ(vm->recordingDurationMinutes(), 10);
    EXPECT_EQ(preferences->recordingDurationMinutes(), 10);
    EXPECT_EQ(settings->integer(PreferencesStore::Keys::durationMinutes), 10);
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 600);
    settle();
    EXPECT_EQ(timeText(*controls), QStringLiteral("10:00"));

    // Once the recording is over, the menu shows the new default.
    vm->recordingCoordinator().stopEarly();
    vm->startNewAcquisition();
    settle();
    const auto *menu = part<QMenu>(*controls, RecordingToolbarAction::kStartMenuName);
    EXPECT_EQ(itemTitles(menu, QStringLiteral("startWithDuration10")),
              QStringList{"10 min (default) [icon]"});
    EXPECT_EQ(itemTitles(menu, QStringLiteral("startWithDuration5")), QStringList{"5 min"});
}

// Choosing a default from the default-length menu changes only the length. No recording starts,
// but the tooltip and the next plain click both use 20 minutes, that is 1200 seconds.
TEST_F(RecordingControls, SettingTheDefaultStartsNothing) {
    preferences->setRecordingDurationMinutes(5);
    open();
    auto controls = make();
    auto *defaults = part<QMenu>(*controls, RecordingToolbarAction::kDefaultMenuName);
    defaults->findChild<QAction *>(QStringLiteral("setDefaultDuration20"))->trigger();
    EXPECT_FALSE(vm->recordingCoordinator().state().isRecording());
    EXPECT_EQ(vm->recordingDurationMinutes(), 20);
    EXPECT_EQ(preferences->recordingDurationMinutes(), 20);
    settle();
    EXPECT_EQ(part(*controls, RecordingToolbarAction::kStartName)->toolTip(),
              QStringLiteral("Start Recording (20 min)"));
    clickStart(*controls);
    EXPECT_EQ(vm->recordingCoordinator().state().remainingSeconds(), 20 * 60);
}

// A displayed record takes the record form even with a strap connected, so neither Start nor Stop
// is visible.
TEST_F(RecordingControls, ARecordShownWithAStrapConnectedOffersNoStart) {
    const auto record = testsupport::storedRecord(QStringLiteral("a.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    open();
    vm->select(record.id);
    auto controls = make();
    EXPECT_EQ(controls->form(), Form::record);
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStartName));
    EXPECT_FALSE(shown(*controls, RecordingToolbarAction::kStopName));
}

// Clicks that reach a form the view model has already left do nothing.
TEST_F(RecordingControls, LateClicksOnALeftFormDoNothing) {
    // The blocker silences the view model's signals during `select(nullopt)`. The controls
    // therefore still show the record form while the view model has no record.
    const auto record = testsupport::storedRecord(QStringLiteral("a.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    open();
    vm->select(record.id);
    auto controls = make();
    ASSERT_EQ(controls->form(), Form::record);
    {
        // A form that has not caught up with the view model.
        const QSignalBlocker unheard(vm.get());
        vm->select(std::nullopt);
    }
    // A click on Add Marker in that stale form must neither arm marker placement nor add a live
    // marker.
    QTest::mouseClick(part(*controls, RecordingToolbarAction::kAddMarkerName), Qt::LeftButton);
    EXPECT_FALSE(vm->isMarkerPlacementArmed());
    EXPECT_TRUE(vm->liveMarkers().isEmpty());

    // A one-minute recording is started with no beats fed, so `stopEarly` below ends it as a
    // failure.
    vm->startRecording(1);
    settle();
    ASSERT_EQ(controls->form(), Form::recording);
    vm->recordingCoordinator().stopEarly(); // failed: no beat; the form has not caught up
    // The coordinator state is captured after the failed stop. A late click on Stop must leave it
    // equal, and the single failure notice shows that no second stop ran.
    const RecordingSessionState after = vm->recordingCoordinator().state();
    QTest::mouseClick(part(*controls, RecordingToolbarAction::kStopName), Qt::LeftButton);
    EXPECT_EQ(vm->recordingCoordinator().state(), after);
    EXPECT_EQ(notices.failures.size(), 1);
}

} // namespace
} // namespace rythmora
