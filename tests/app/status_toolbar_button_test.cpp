// The strap status button over a live view model: what it shows of the connection and the
// battery, its two hover states, and which click disconnects and which toggles the inspector.
#include "app/connection_indicator.h"
#include "app/form_parts.h"
#include "app/hosted_views.h"
#include "app/status_toolbar_button.h"
#include "tests/app/app_test_support.h"
#include "tests/app/strap_views_fixture.h"
#include "tests/support/default_locale.h"
#include "ui/elided_label.h"
#include "ui/system_colors.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Builds a status button over the fixture's view model and records how often its inspector-toggle
// callback runs.
class StatusButton : public testsupport::StrapViewsFixture {
  public:
    std::unique_ptr<StatusToolbarButton> make() {
        // The callback both counts and flips the flag, so tests can tell a toggle from a
        // disconnect.
        auto button = std::make_unique<StatusToolbarButton>(*vm, [this] {
            ++toggles;
            vm->setIsInspectorPresented(!vm->isInspectorPresented());
        });
        // Sized to its hint so each part gets its natural width.
        button->resize(button->sizeHint());
        button->show();
        settle();
        // Wherever the platform's pointer is, the tests move it themselves.
        leave(button->indicator());
        leave(button.get());
        return button;
    }
    static QWidget *part(const StatusToolbarButton &button, const char *name) {
        return button.findChild<QWidget *>(QString::fromLatin1(name));
    }
    static bool showsBattery(const StatusToolbarButton &button) {
        // isHidden reflects each part's own hidden flag regardless of ancestors, unlike isVisible.
        const bool divider = !part(button, StatusToolbarButton::kBatteryDividerName)->isHidden();
        const bool battery = !part(button, StatusToolbarButton::kBatteryName)->isHidden();
        // Checked on every call, so each test that asks about the battery also checks this
        // pairing.
        EXPECT_EQ(divider, battery); // the divider never stands alone
        return battery;
    }
    static BatteryLabel *battery(const StatusToolbarButton &button) {
        return button.findChild<BatteryLabel *>(QString::fromLatin1(StatusToolbarButton::kBatteryName));
    }

    int toggles = 0;
};

TEST_F(StatusButton, WithoutAStrapTheIndicatorIsDashedAndItsClickTogglesTheInspector) {
    openWithoutStrap();
    auto button = make();
    ConnectionIndicator *indicator = button->indicator();
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::notConnected);
    EXPECT_FALSE(showsBattery(*button));

    // The button is entered before the indicator, as a real pointer would.
    enter(button.get());
    enter(indicator);
    EXPECT_TRUE(button->isHoveringIcon());
    EXPECT_EQ(indicator->symbolName(), QStringLiteral("circle.dashed")); // nothing to disconnect
    EXPECT_TRUE(indicator->toolTip().isEmpty());

    // Nothing to click on the indicator itself: the click is the button's.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->rect().center());
    // The click on the indicator was handled by the button as exactly one toggle.
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(vm->isInspectorPresented());
    QTest::mouseClick(part(*button, StatusToolbarButton::kStatusTextName), Qt::LeftButton);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(vm->isInspectorPresented());
}

TEST_F(StatusButton, ABatteryPartOnlyOnceALevelIsKnown) {
    // A fixed English (US) locale makes the read-out take the "19%" form the table expects.
    const testsupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    open();
    auto button = make();
    EXPECT_EQ(button->indicator()->form(), ConnectionIndicatorForm::connected);
    EXPECT_EQ(static_cast<ElidedLabel *>(part(*button, StatusToolbarButton::kStatusTextName))->text(),
              vm->statusText());
    EXPECT_FALSE(showsBattery(*button)); // just connected: no level yet

    struct Row {
        int level;
        const char *symbol;
        bool low;
    };
    // Each threshold is tested from both sides: 0–19 shows battery.0 in red, 20–49 battery.25,
    // 50–79 battery.50, and 80–100 battery.100.
    const Row rows[] = {{0, "battery.0", true},     {19, "battery.0", true},    {20, "battery.25", false},
                        {49, "battery.25", false},  {50, "battery.50", false},  {79, "battery.50", false},
                        {80, "battery.100", false}, {100, "battery.100", false}};
    for (const Row &row : rows) {
        radio->simulateBattery(row.level);
        settle();
        // Streaming the level names the failing row in the message.
        ASSERT_TRUE(showsBattery(*button)) << row.level;
        EXPECT_EQ(battery(*button)->readout().symbol, QString::fromLatin1(row.symbol)) << row.level;
        // For example, level 19 gives the text "19%".
        EXPECT_EQ(battery(*button)->text(), QString::number(row.level) + u'%') << row.level;
        EXPECT_EQ(battery(*button)->color(), row.low ? systemColor(SystemColor::red) : secondaryForeground())
            << row.level;
    }
}

TEST_F(StatusButton, HoveringTheItemTintsItAndOnlyTheIndicatorOffersToDisconnect) {
    open();
    auto button = make();
    ConnectionIndicator *indicator = button->indicator();
    QWidget *text = part(*button, StatusToolbarButton::kStatusTextName);

    enter(button.get());
    // Hovering the item outside the indicator sets isHovering but not isHoveringIcon, and leaves
    // the indicator in its connected form.
    EXPECT_TRUE(button->isHovering());
    EXPECT_FALSE(button->isHoveringIcon());
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::connected);

    enter(indicator);
    EXPECT_TRUE(button->isHoveringIcon());
    // Only while the pointer is over the indicator of a connected strap does it become the
    // disconnect control.
    EXPECT_EQ(indicator->symbolName(), QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Disconnect"));

    // From the indicator to the text: still over the item.
    leave(indicator);
    // Moving from the indicator to the text keeps the item hovered but restores the connected
    // symbol.
    enter(text);
    EXPECT_TRUE(button->isHovering());
    EXPECT_FALSE(button->isHoveringIcon());
    EXPECT_EQ(indicator->symbolName(), QStringLiteral("checkmark.circle.fill"));

    leave(button.get());
    EXPECT_FALSE(button->isHovering());
}

TEST_F(StatusButton, TheDisconnectControlDisconnectsWithoutTogglingTheInspector) {
    open();
    // A known level makes the battery part visible first, so its hiding after the disconnect can
    // be checked.
    radio->simulateBattery(64);
    auto button = make();
    ASSERT_TRUE(showsBattery(*button));
    ConnectionIndicator *indicator = button->indicator();
    enter(button.get());
    enter(indicator);
    QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->rect().center());
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(vm->isInspectorPresented());
    // The radio disconnects at once; the view model catches up only after settle.
    EXPECT_FALSE(radio->connectedStrapID());

    settle();
    EXPECT_FALSE(vm->connectedStrapID());
    EXPECT_FALSE(showsBattery(*button));
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::notConnected);
    EXPECT_EQ(static_cast<ElidedLabel *>(part(*button, StatusToolbarButton::kStatusTextName))->text(),
              vm->statusText());
}

// A press on the disconnect control released elsewhere disconnects nothing and toggles nothing.
TEST_F(StatusButton, ADisconnectPressReleasedOutsideIsWithdrawn) {
    open();
    auto button = make();
    ConnectionIndicator *indicator = button->indicator();
    enter(indicator);
    QTest::mousePress(indicator, Qt::LeftButton, {}, indicator->rect().center());
    // Released at (-20, -20), outside the indicator's rectangle.
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(radio->connectedStrapID());
    EXPECT_EQ(toggles, 0);
}

TEST_F(StatusButton, ALongStatusLineKeepsItsBothEndsWithinItsWidth) {
    open();
    const QString name = QStringLiteral("Polar H10 Front-Desk Treadmill Station Number 0042 XYZ");
    // Same id reconnected under a long name, so only the status text changes.
    radio->simulateDisconnection(testsupport::kLiveStrap.id);
    radio->simulateConnectionSuccess(DiscoveredStrap{testsupport::kLiveStrap.id, name, -50});
    auto button = make();
    auto *text = static_cast<ElidedLabel *>(part(*button, StatusToolbarButton::kStatusTextName));
    ASSERT_EQ(text->text(), QStringLiteral("Connected to ") + name);
    // The label must stay within kStatusTextMaxWidth however long the text is.
    EXPECT_LE(text->width(), kStatusTextMaxWidth);
    const QString shown = text->shownText();
    EXPECT_LT(shown.size(), text->text().size());
    // Both ends kept with an ellipsis between them means the text is elided in the middle.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Con"))) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("XYZ"))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(u'…')) << qPrintable(shown);
    // The shown text must actually fit in the label's pixel width, not just be shorter.
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(shown), text->width());
    EXPECT_FALSE(shown.contains(u'\n'));

    // A short line is shown whole.
    radio->simulateDisconnection(testsupport::kLiveStrap.id);
    settle();
    // Resized to the new hint so the short status gets its own width before the check.
    button->resize(button->sizeHint());
    EXPECT_EQ(text->shownText(), vm->statusText());
}

// In the main window's toolbar: the status button and the toolbar's inspector toggle flip the
// same flag, and the disconnect control leaves the inspector as it was.
class StatusButtonInWindow : public testsupport::AppFixture {};

TEST_F(StatusButtonInWindow, ItTogglesTheInspectorWithTheToolbarButAClickOnDisconnectDoesNot) {
    RootView::HostedViews hosted;
    hosted.statusToolbarItem = [](RootView &window, QWidget *parent) {
        return makeStatusToolbarItem(window, parent, {});
    };
    // Only the status toolbar item is hosted in this window.
    auto window = makeWindow(BluetoothState::poweredOn, std::move(hosted));
    window->show();
    auto *button = window->findChild<StatusToolbarButton *>();
    ASSERT_NE(button, nullptr);
    const bool initially = window->viewModel().isInspectorPresented();
    // A click 4 px inside the right edge, at mid-height, is expected to toggle the inspector.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_NE(window->viewModel().isInspectorPresented(), initially);
    // The toolbar's own toggle flips the same flag back to where it started.
    toolbarAction(*window, RootView::kToggleInspectorName)->trigger();
    EXPECT_EQ(window->viewModel().isInspectorPresented(), initially);

    // The strap connects after the window exists, so the button must pick up the change live.
    radio->simulateConnectionSuccess(testsupport::kLiveStrap);
    settle(*window);
    ConnectionIndicator *indicator = button->indicator();
    testsupport::StrapViewsFixture::enter(indicator);
    QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->rect().center());
    // The disconnect click leaves the inspector flag untouched.
    EXPECT_EQ(window->viewModel().isInspectorPresented(), initially);
    settle(*window);
    EXPECT_FALSE(window->viewModel().connectedStrapID());
}

} // namespace
} // namespace rythmora
