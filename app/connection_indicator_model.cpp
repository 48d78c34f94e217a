/*
 * Maps the two flags to one of three forms, checking the connection before hovering, and maps each
 * form to its symbol, colour, clickability and tooltip.
 */
#include "app/connection_indicator_model.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"

namespace rythmora {

ConnectionIndicatorForm connectionIndicatorForm(bool isConnected, bool isHovering) {
    // Hovering alone changes nothing: without a connection the form is notConnected wherever the
    // pointer is.
    if (!isConnected) return ConnectionIndicatorForm::notConnected;
    return isHovering ? ConnectionIndicatorForm::disconnectButton : ConnectionIndicatorForm::connected;
}

ConnectionIndicatorLook connectionIndicatorLook(ConnectionIndicatorForm form) {
    switch (form) {
    case ConnectionIndicatorForm::disconnectButton:
        return {QStringLiteral("xmark.circle.fill"), systemColor(SystemColor::red), true,
                localizedText("Disconnect")};
    case ConnectionIndicatorForm::connected:
        return {QStringLiteral("checkmark.circle.fill"), systemColor(SystemColor::green), false, {}};
    case ConnectionIndicatorForm::notConnected:
        break;
    }
    // Also reached for any out-of-range form value.
    return {QStringLiteral("circle.dashed"), secondaryForeground(), false, {}};
}

} // namespace rythmora
