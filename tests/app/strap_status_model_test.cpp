// The strap views' plain decisions: the connection indicator's form, the inspector's panel and
// Rescan, a strap's signal text and the favourite star.
#include "app/connection_indicator_model.h"
#include "app/strap_inspector_model.h"
#include "ui/system_colors.h"

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// The table drives both functions in turn: connectionIndicatorForm picks a form from connected and
// hovering, then connectionIndicatorLook turns that form into symbol, clickability and help text.
// Only connected and hovering together give the clickable button.
TEST(StrapStatusLogic, ConnectionIndicatorForms) {
    using Form = ConnectionIndicatorForm;
    struct Row {
        bool connected;
        bool hovering;
        Form form;
        const char *symbol;
        bool clickable;
        const char *help;
    };
    const Row rows[] = {
        {true, true, Form::disconnectButton, "xmark.circle.fill", true, "Disconnect"},
        {true, false, Form::connected, "checkmark.circle.fill", false, ""},
        // Nothing to disconnect: the pointer changes nothing.
        {false, true, Form::notConnected, "circle.dashed", false, ""},
        {false, false, Form::notConnected, "circle.dashed", false, ""},
    };
    for (const Row &row : rows) {
        const Form form = connectionIndicatorForm(row.connected, row.hovering);
        // The streamed flags name the failing row in the message, printed as 1 or 0.
        EXPECT_EQ(form, row.form) << row.connected << row.hovering;
        const ConnectionIndicatorLook look = connectionIndicatorLook(form);
        EXPECT_EQ(look.symbol, QString::fromLatin1(row.symbol));
        EXPECT_EQ(look.clickable, row.clickable);
        EXPECT_EQ(look.help, QString::fromLatin1(row.help));
    }
    // Colours are checked once per form, outside the table: red for the disconnect button, green
    // when connected, the secondary foreground otherwise.
    EXPECT_EQ(connectionIndicatorLook(Form::disconnectButton).color, systemColor(SystemColor::red));
    EXPECT_EQ(connectionIndicatorLook(Form::connected).color, systemColor(SystemColor::green));
    EXPECT_EQ(connectionIndicatorLook(Form::notConnected).color, secondaryForeground());
}

// The rows pin a ranking. Bluetooth off wins over everything; then any listed strap shows the
// list; then a running scan shows searching; else no straps. Rescan is disabled while scanning or
// with Bluetooth off, whatever the count.
TEST(StrapStatusLogic, InspectorContentDecision) {
    using Content = StrapInspectorContent;
    struct Row {
        bool bluetooth;
        qsizetype listed;
        bool scanning;
        Content content;
        bool rescanDisabled;
    };
    const Row rows[] = {
        // Bluetooth off hides whatever is still listed.
        {false, 2, false, Content::bluetoothOff, true},
        {false, 0, true, Content::bluetoothOff, true},
        {false, 0, false, Content::bluetoothOff, true},
        // Listed straps stay in view while a scan runs.
        {true, 2, true, Content::strapList, true},
        {true, 1, false, Content::strapList, false},
        {true, 0, true, Content::searching, true},
        {true, 0, false, Content::noStraps, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(strapInspectorContent(row.bluetooth, row.listed, row.scanning), row.content)
            << row.bluetooth << row.listed << row.scanning;
        // isRescanDisabled takes scanning first and bluetooth second, the reverse of
        // strapInspectorContent's order.
        EXPECT_EQ(isRescanDisabled(row.scanning, row.bluetooth), row.rescanDisabled)
            << row.bluetooth << row.scanning;
    }
}

TEST(StrapStatusLogic, SignalStrengthAndFavouriteTexts) {
    // The text is the integer as written, sign kept, followed by " dBm", so zero gives "0 dBm".
    EXPECT_EQ(signalStrengthText(-67), QStringLiteral("-67 dBm"));
    EXPECT_EQ(signalStrengthText(0), QStringLiteral("0 dBm"));
    EXPECT_EQ(signalStrengthText(-100), QStringLiteral("-100 dBm"));
    // The help text offers the opposite of the current state: a favourite offers removal.
    EXPECT_EQ(favoriteHelpText(true), QStringLiteral("Remove as favorite strap"));
    EXPECT_EQ(favoriteHelpText(false), QStringLiteral("Mark as favorite strap"));
}

// A favourite shows the same filled yellow star whether or not the pointer is on it.
TEST(StrapStatusLogic, TheFavouriteStarIsFilledAndOthersBrightenUnderThePointer) {
    for (bool hovered : {false, true}) {
        const FavoriteStarLook star = favoriteStarLook(true, hovered);
        EXPECT_EQ(star.symbol, QStringLiteral("star.fill"));
        EXPECT_EQ(star.color, systemColor(SystemColor::yellow));
    }
    // A non-favourite keeps the outline star under the pointer too; only its opacity changes.
    const FavoriteStarLook quiet = favoriteStarLook(false, false);
    const FavoriteStarLook lit = favoriteStarLook(false, true);
    EXPECT_EQ(quiet.symbol, QStringLiteral("star"));
    EXPECT_EQ(lit.symbol, QStringLiteral("star"));
    const double secondary = secondaryForeground().alphaF();
    // The alphas are fractions of the secondary foreground's own alpha: with a secondary alpha of
    // 0.5, quiet is about 0.125 and lit about 0.4, each within 0.01.
    EXPECT_NEAR(quiet.color.alphaF(), 0.25 * secondary, 0.01);
    EXPECT_NEAR(lit.color.alphaF(), 0.8 * secondary, 0.01);
    // rgb() drops alpha, so this checks that the quiet star keeps the secondary colour and only
    // fades.
    EXPECT_EQ(quiet.color.rgb(), secondaryForeground().rgb());
}

} // namespace
} // namespace rythmora
