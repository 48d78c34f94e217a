// The strap inspector over a live view model and the simulated radio: its panels, the rows and
// their order, connecting, disconnecting, the favourite star and both Rescan buttons.
#include "app/connection_indicator.h"
#include "app/status_toolbar_button.h"
#include "app/strap_inspector.h"
#include "preferences/preferences_store.h"
#include "tests/app/strap_views_fixture.h"
#include "ui/empty_state_view.h"
#include "ui/system_colors.h"
#include "views/styled_labels.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace rythmora {
namespace {

using Content = StrapInspectorContent;
using testsupport::kLiveStrap;
using testsupport::kOtherStrap;
using namespace std::chrono_literals;

// Builds an inspector over the fixture's view model and offers lookups into its named parts.
class StrapInspector : public testsupport::StrapViewsFixture {
  public:
    std::unique_ptr<StrapInspectorView> make() {
        auto inspector = std::make_unique<StrapInspectorView>(*vm);
        // A fixed 280 by 480 size gives every test the same layout.
        inspector->resize(280, 480);
        inspector->show();
        settle();
        return inspector;
    }
    static QToolButton *rescan(const StrapInspectorView &inspector) {
        return inspector.findChild<QToolButton *>(QString::fromLatin1(StrapInspectorView::kRescanName));
    }
    // The stack's current widget is the panel in front.
    static QWidget *shownPanel(const StrapInspectorView &inspector) {
        return inspector.findChild<QStackedWidget *>(QString::fromLatin1(StrapInspectorView::kContentName))
            ->currentWidget();
    }
    // Row names in display order, used to check ordering.
    static QStringList names(const StrapInspectorView &inspector) {
        QStringList out;
        for (const StrapInspectorRow *row : inspector.rows())
            out << row->strap().name;
        return out;
    }
    // T defaults to QWidget; a typed lookup returns null when no child of that type has the name.
    template <typename T = QWidget> static T *part(const StrapInspectorRow *row, const char *name) {
        return row->findChild<T *>(QString::fromLatin1(name));
    }
    static bool shows(const StrapInspectorRow *row, const char *name) { return !part(row, name)->isHidden(); }
    // The favourite button's icon, rendered below to compare brightness.
    static QIcon star(const StrapInspectorRow *row) {
        return part<QToolButton>(row, StrapInspectorRow::kFavoriteName)->icon();
    }
    // Heard in a scan.
    void hear(const DiscoveredStrap &strap) {
        // The scan is started only if it is not already running, so several hear calls share one
        // scan.
        if (!radio->isScanning()) radio->startScan();
        radio->simulateAdvertisement(strap);
    }
};

TEST_F(StrapInspector, BluetoothOffHidesTheListAndDisablesRescan) {
    openWithoutStrap();
    hear(kOtherStrap);
    auto inspector = make();
    ASSERT_EQ(inspector->content(), Content::strapList);
    radio->simulateBluetoothState(BluetoothState::poweredOff);
    settle();
    // The straps are still in the model, yet the Bluetooth-off panel takes the front.
    ASSERT_FALSE(vm->discoveredStraps().isEmpty());
    EXPECT_EQ(inspector->content(), Content::bluetoothOff);
    auto *panel = static_cast<EmptyStateView *>(shownPanel(*inspector));
    EXPECT_EQ(panel->objectName(), QString::fromLatin1(StrapInspectorView::kBluetoothOffName));
    EXPECT_EQ(panel->title(), QStringLiteral("Bluetooth disabled"));
    EXPECT_EQ(panel->symbol(), QStringLiteral("antenna.radiowaves.left.and.right.slash"));
    // This panel offers no action.
    EXPECT_TRUE(panel->actionButton()->isHidden());
    EXPECT_FALSE(rescan(*inspector)->isEnabled());
}

TEST_F(StrapInspector, AScanKeepsListedStrapsInViewAndSearchesOnlyWhenNoneIsListed) {
    openWithoutStrap();
    // Opening starts a scan by itself.
    ASSERT_TRUE(vm->isScanning()); // the start-up scan
    auto inspector = make();
    EXPECT_EQ(inspector->content(), Content::searching);
    EXPECT_EQ(
        shownPanel(*inspector)->findChild<QLabel *>(QString::fromLatin1(EmptyStateView::kTitleName))->text(),
        QStringLiteral("Searching for straps…"));
    // While scanning, the header Rescan spins and cannot be pressed.
    EXPECT_TRUE(inspector->isRescanSpinning());
    EXPECT_FALSE(rescan(*inspector)->isEnabled());

    // Heard weaker first and stronger second, so the order checked below comes from strength, not
    // arrival.
    hear(kOtherStrap);
    hear(kLiveStrap);
    settle();
    EXPECT_EQ(inspector->content(), Content::strapList);
    EXPECT_TRUE(inspector->isRescanSpinning());
    EXPECT_FALSE(rescan(*inspector)->isEnabled());
    // Strongest first, as the coordinator lists them.
    EXPECT_EQ(names(*inspector), (QStringList{kLiveStrap.name, kOtherStrap.name}));
    // The first row shows its strap's signal strength in dBm.
    EXPECT_EQ(part<QLabel>(inspector->rows()[0], StrapInspectorRow::kSignalName)->text(),
              QStringLiteral("-60 dBm"));

    // The scan ends with the list kept.
    clock.advance(16s);
    settle();
    EXPECT_EQ(inspector->content(), Content::strapList);
    EXPECT_FALSE(inspector->isRescanSpinning());
    EXPECT_TRUE(rescan(*inspector)->isEnabled());
}

TEST_F(StrapInspector, ConnectingFromARowAndTheBatteryOfTheConnectedRowAlone) {
    openWithoutStrap();
    hear(kLiveStrap);
    hear(kOtherStrap);
    auto inspector = make();
    const auto rows = inspector->rows();
    ASSERT_EQ(rows.size(), 2);
    for (const StrapInspectorRow *row : rows) {
        EXPECT_TRUE(shows(row, StrapInspectorRow::kConnectName));
        // No row shows a connection indicator before anything connects.
        EXPECT_FALSE(shows(row, ConnectionIndicator::kObjectName));
    }

    // Row 0 holds the stronger live strap.
    QTest::mouseClick(part<QPushButton>(rows[0], StrapInspectorRow::kConnectName), Qt::LeftButton);
    // The radio receives the request at once, before any settle.
    EXPECT_EQ(radio->connectedStrapID(), kLiveStrap.id);
    settle();
    // Connecting: every row still offers "Connect".
    for (const StrapInspectorRow *row : inspector->rows())
        EXPECT_TRUE(shows(row, StrapInspectorRow::kConnectName)) << qPrintable(row->strap().name);

    radio->simulateConnectionSuccess(kLiveStrap);
    settle();
    // The live strap stays first, so rows 0 and 1 are the connected and the other strap.
    const StrapInspectorRow *connected = inspector->rows()[0];
    const StrapInspectorRow *other = inspector->rows()[1];
    ASSERT_TRUE(connected->isConnected());
    EXPECT_FALSE(shows(connected, StrapInspectorRow::kConnectName));
    EXPECT_TRUE(shows(connected, ConnectionIndicator::kObjectName));
    // The heart symbol of the connected row is red; the other row's stays secondary.
    EXPECT_EQ(part<SymbolLabel>(connected, StrapInspectorRow::kSymbolName)->color(),
              systemColor(SystemColor::red));
    EXPECT_EQ(part<SymbolLabel>(other, StrapInspectorRow::kSymbolName)->color(), secondaryForeground());
    EXPECT_TRUE(shows(other, StrapInspectorRow::kConnectName));
    // No level reported yet: no bullet, no read-out.
    EXPECT_FALSE(shows(connected, StrapInspectorRow::kBulletName));
    EXPECT_FALSE(shows(connected, StrapInspectorRow::kBatteryName));

    // 19 and 20 sit on either side of the low-battery threshold.
    radio->simulateBattery(19);
    settle();
    EXPECT_TRUE(shows(connected, StrapInspectorRow::kBulletName));
    auto *battery = part<BatteryLabel>(connected, StrapInspectorRow::kBatteryName);
    EXPECT_EQ(battery->readout().symbol, QStringLiteral("battery.0"));
    EXPECT_EQ(battery->color(), systemColor(SystemColor::red));
    radio->simulateBattery(20);
    settle();
    EXPECT_EQ(battery->readout().symbol, QStringLiteral("battery.25"));
    EXPECT_EQ(battery->color(), secondaryForeground());
    // The battery read-out belongs to the connected row alone.
    EXPECT_FALSE(shows(other, StrapInspectorRow::kBatteryName));
}

TEST_F(StrapInspector, TheConnectedRowDisconnectsUnderThePointer) {
    // open() starts connected; hearing the same strap puts it in the list as a row.
    open();
    hear(kLiveStrap);
    auto inspector = make();
    // value(0) yields null on an empty list, which the ASSERT catches.
    StrapInspectorRow *row = inspector->rows().value(0);
    ASSERT_TRUE(row && row->isConnected());
    auto *indicator = part<ConnectionIndicator>(row, ConnectionIndicator::kObjectName);
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::connected);

    // Anywhere over the row, not only over the indicator.
    enter(row);
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::disconnectButton);
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Disconnect"));
    leave(row);
    EXPECT_EQ(indicator->form(), ConnectionIndicatorForm::connected);
    enter(row);
    QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->rect().center());
    // The radio disconnects as soon as the click lands.
    EXPECT_FALSE(radio->connectedStrapID());
    settle();
    // Fetched again after settle rather than reusing the earlier pointer.
    row = inspector->rows().value(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isConnected());
    EXPECT_TRUE(shows(row, StrapInspectorRow::kConnectName));
    EXPECT_FALSE(vm->connectedStrapID());
}

TEST_F(StrapInspector, TheFavouriteStarFollowsTheStoredNameExactly) {
    openWithoutStrap();
    // Same name as kOtherStrap but a distinct id and a weaker -80 dBm, so it lists after it.
    const DiscoveredStrap twin{QUuid::fromString(QStringLiteral("{0000000c-0000-4000-8000-00000000000c}")),
                               kOtherStrap.name, -80};
    hear(kLiveStrap);
    hear(kOtherStrap);
    hear(twin);
    auto inspector = make();
    const auto rows = inspector->rows();
    ASSERT_EQ(rows.size(), 3);
    // Counts the rows whose star offers removal, that is, the favourite rows.
    const auto favouriteCount = [&] {
        int count = 0;
        for (const StrapInspectorRow *row : inspector->rows())
            count += part<QToolButton>(row, StrapInspectorRow::kFavoriteName)->toolTip() ==
                     QStringLiteral("Remove as favorite strap");
        return count;
    };
    EXPECT_EQ(favouriteCount(), 0);
    EXPECT_EQ(part<QToolButton>(rows[1], StrapInspectorRow::kFavoriteName)->toolTip(),
              QStringLiteral("Mark as favorite strap"));

    // The star of one of two straps of the same name: both are the favourite. The coordinator
    // connects to the first listed one at once.
    QTest::mouseClick(part<QToolButton>(rows[2], StrapInspectorRow::kFavoriteName), Qt::LeftButton);
    // Only the name is stored, not the id.
    EXPECT_EQ(preferences->favoriteStrapName(), kOtherStrap.name);
    settle();
    // Both rows with the stored name now carry the favourite star.
    EXPECT_EQ(favouriteCount(), 2);
    // The coordinator connected to kOtherStrap, listed before its twin, not to the twin whose star
    // was clicked.
    EXPECT_EQ(radio->connectedStrapID(), kOtherStrap.id);

    // And again: no favourite any more.
    QTest::mouseClick(part<QToolButton>(inspector->rows()[1], StrapInspectorRow::kFavoriteName),
                      Qt::LeftButton);
    settle();
    // Clicking a favourite row's star clears the favourite for every row of that name.
    EXPECT_EQ(favouriteCount(), 0);
    // Accepts either no stored name or an empty one.
    EXPECT_FALSE(preferences->favoriteStrapName().has_value() &&
                 !preferences->favoriteStrapName()->isEmpty());
}

TEST_F(StrapInspector, AnUnfavouriteStarBrightensUnderThePointer) {
    openWithoutStrap();
    hear(kOtherStrap);
    auto inspector = make();
    StrapInspectorRow *row = inspector->rows().value(0);
    ASSERT_TRUE(row);
    // The same star is rendered at 16 by 16 before, during and after hover.
    const QImage quiet = star(row).pixmap(16, 16).toImage();
    enter(row);
    const QImage lit = star(row).pixmap(16, 16).toImage();
    leave(row);
    const QImage quietAgain = star(row).pixmap(16, 16).toImage();
    // The highest alpha in the image serves as a measure of how bright the star is drawn.
    const auto maxAlpha = [](const QImage &image) {
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        return alpha;
    };
    // For example, a quiet maximum of 60 requires a lit maximum above 120.
    EXPECT_GT(maxAlpha(lit), 2 * maxAlpha(quiet));
    // Leaving restores exactly the quiet rendering.
    EXPECT_EQ(maxAlpha(quietAgain), maxAlpha(quiet));
}

TEST_F(StrapInspector, BothRescanButtonsEmptyTheListReArmTheInspectorAndScanForFifteenSeconds) {
    // The body runs twice, once with the header Rescan and once with the no-straps panel's Rescan.
    for (const bool fromPanel : {false, true}) {
        SCOPED_TRACE(fromPanel ? "panel" : "header");
        openWithoutStrap();
        hear(kOtherStrap);
        settle();
        // Hearing a strap opened the inspector automatically.
        ASSERT_TRUE(vm->hasAutoOpenedInspector());
        clock.advance(16s); // the start-up scan ends
        auto inspector = make();
        QAbstractButton *button = rescan(*inspector);
        if (fromPanel) {
            // Emptying the list brings up the no-straps panel with its own Rescan.
            vm->coordinator().clearDiscoveredStraps();
            settle();
            ASSERT_EQ(inspector->content(), Content::noStraps);
            auto *panel = static_cast<EmptyStateView *>(shownPanel(*inspector));
            EXPECT_EQ(panel->title(), QStringLiteral("No Straps Found"));
            EXPECT_EQ(panel->symbol(), QStringLiteral("heart.slash"));
            button = panel->actionButton();
            ASSERT_EQ(button->objectName(), QString::fromLatin1(StrapInspectorView::kNoStrapsRescanName));
            EXPECT_EQ(button->text(), QStringLiteral("Rescan"));
        }
        ASSERT_TRUE(button->isEnabled());
        // The inspector is closed before the click, so its reopening afterwards proves automatic
        // opening was re-armed.
        vm->setIsInspectorPresented(false);
        QTest::mouseClick(button, Qt::LeftButton);
        // The rescan clears the auto-opened flag.
        EXPECT_FALSE(vm->hasAutoOpenedInspector());
        EXPECT_TRUE(radio->isScanning());
        settle();
        EXPECT_EQ(inspector->content(), Content::searching);
        // The rescan also empties the list.
        EXPECT_TRUE(vm->discoveredStraps().isEmpty());

        // Heard again: the inspector opens by itself once more.
        hear(kOtherStrap);
        settle();
        EXPECT_TRUE(vm->isInspectorPresented());
        // The fake clock has not moved since the click, so 14999 ms still scans and 1 ms more ends
        // it: the scan lasts exactly 15 s.
        clock.advance(14999ms);
        EXPECT_TRUE(radio->isScanning());
        clock.advance(1ms);
        EXPECT_FALSE(radio->isScanning());
        // The inspector goes before the view model it refers to; the next pass opens both afresh.
        inspector.reset();
        vm.reset();
    }
}

// A strap that accepted a connection stops advertising; a rescan keeps its row, keeps it
// connected and stops the radio's scan at the time-out even though the status never left
// "connected".
TEST_F(StrapInspector, ARescanWhileConnectedKeepsTheConnectedRowAndEndsTheRadiosScan) {
    openWithoutStrap();
    hear(kOtherStrap);
    hear(kLiveStrap);
    vm->coordinator().connect(kLiveStrap);
    // Connected before the inspector is built, so both rows exist with the live strap first.
    radio->simulateConnectionSuccess(kLiveStrap);
    auto inspector = make();
    ASSERT_EQ(names(*inspector), (QStringList{kLiveStrap.name, kOtherStrap.name}));

    QTest::mouseClick(rescan(*inspector), Qt::LeftButton);
    settle();
    EXPECT_EQ(vm->connectedStrapID(), kLiveStrap.id);
    // The view model does not report scanning while connected, even though the radio scans.
    EXPECT_FALSE(vm->isScanning());
    EXPECT_FALSE(inspector->isRescanSpinning());
    EXPECT_TRUE(rescan(*inspector)->isEnabled());
    EXPECT_EQ(inspector->content(), Content::strapList);
    // Only the connected row remains after the list is cleared.
    ASSERT_EQ(names(*inspector), QStringList{kLiveStrap.name});
    EXPECT_TRUE(inspector->rows()[0]->isConnected());
    // The radio itself is scanning.
    EXPECT_TRUE(radio->isScanning());

    // Straps heard during the rescan are added back after the connected row.
    hear(kOtherStrap);
    settle();
    EXPECT_EQ(names(*inspector), (QStringList{kLiveStrap.name, kOtherStrap.name}));
    // The radio's scan ends after its 15 s even though the status never left connected.
    clock.advance(15s);
    settle();
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(vm->connectedStrapID(), kLiveStrap.id);
    // The list heard during the scan is kept after it ends.
    EXPECT_EQ(names(*inspector), (QStringList{kLiveStrap.name, kOtherStrap.name}));
}

} // namespace
} // namespace rythmora
