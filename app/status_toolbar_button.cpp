/*
 * Builds the toolbar status item as a button that lays out a connection indicator, an elided
 * status line, a divider and a battery label, and keeps them in step with the view model. Each
 * announced change of the connected strap, the status text or the battery level triggers refresh.
 * refresh rereads all three and hides the divider and battery together when no level is known.
 * Hover over the whole item paints a rounded highlight, while hover over the indicator is tracked
 * separately and passed on to it.
 */
#include "app/status_toolbar_button.h"

#include "app/connection_indicator.h"
#include "app/form_parts.h"
#include "ui/elided_label.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/styled_labels.h"
#include "workspace/heart_rate_view_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace rythmora {

// ---- BatteryLabel ----

BatteryLabel::BatteryLabel(const QFont &font, QWidget *parent) : QWidget(parent) {
    // Zero margins and a fixed size keep the symbol and level tight; the symbol starts as
    // "battery.0" with empty text until setReadout supplies a reading.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    symbol_ = new SymbolLabel(QStringLiteral("battery.0"), font, secondaryForeground(), this);
    text_ = makeStyledLabel(QString(), font, secondaryForeground(), this);
    // Plain text, so the readout text is never interpreted as rich text.
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(symbol_);
    layout->addWidget(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BatteryLabel::setReadout(const BatteryReadout &readout) {
    readout_ = readout;
    // The same colour goes to both symbol and text, and the accessible name follows the shown
    // text.
    const QColor color = batteryReadoutColor(readout.isLow);
    symbol_->setSymbol(readout.symbol, color);
    text_->setText(readout.text);
    setLabelColor(text_, color);
    setAccessibleName(readout.text);
}

QString BatteryLabel::text() const { return text_->text(); }
QColor BatteryLabel::color() const { return symbol_->color(); }

// ---- StatusToolbarButton ----

StatusToolbarButton::StatusToolbarButton(HeartRateViewModel &viewModel,
                                         std::function<void()> onToggleInspector, QWidget *parent)
    : QAbstractButton(parent), viewModel_(viewModel), onToggleInspector_(std::move(onToggleInspector)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setToolTip(localizedText("Toggle Straps Inspector"));
    setAccessibleName(localizedText("Toggle Straps Inspector"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);

    indicator_ = new ConnectionIndicator(this);
    indicator_->setFont(textFont(TextStyle::subheadline));
    // Disconnecting is wired to the indicator itself and goes to the coordinator, separate from
    // the button's clicked handler below.
    indicator_->setOnDisconnect([this] { viewModel_.coordinator().disconnect(); });
    // The indicator's pointer events drive isHoveringIcon_ and its own hover look, independently
    // of the whole-item hover flag.
    connect(indicator_, &ConnectionIndicator::pointerEntered, this, [this] { setHoveringIcon(true); });
    connect(indicator_, &ConnectionIndicator::pointerLeft, this, [this] { setHoveringIcon(false); });
    row->addWidget(indicator_, 0, Qt::AlignVCenter);

    statusText_ = new ElidedLabel(Qt::ElideMiddle, this);
    statusText_->setObjectName(QString::fromLatin1(kStatusTextName));
    statusText_->setFont(textFont(TextStyle::subheadline));
    statusText_->setMaximumWidth(kStatusTextMaxWidth);
    row->addWidget(statusText_, 0, Qt::AlignVCenter);

    divider_ = new QFrame(this);
    divider_->setObjectName(QString::fromLatin1(kBatteryDividerName));
    divider_->setFrameShape(QFrame::VLine);
    divider_->setFrameShadow(QFrame::Plain);
    divider_->setFixedHeight(12);
    divider_->setForegroundRole(QPalette::Mid);
    row->addWidget(divider_, 0, Qt::AlignVCenter);

    battery_ = new BatteryLabel(textFont(TextStyle::caption), this);
    battery_->setObjectName(QString::fromLatin1(kBatteryName));
    row->addWidget(battery_, 0, Qt::AlignVCenter);

    // A missing callback makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onToggleInspector_) onToggleInspector_();
    });
    // Only the three properties shown here trigger refresh; other changes are ignored.
    connect(&viewModel_, &HeartRateViewModel::changed, this, [this](ViewModelProperty property) {
        if (property == ViewModelProperty::connectedStrapID || property == ViewModelProperty::statusText ||
            property == ViewModelProperty::batteryLevel)
            refresh();
    });
    // An initial read, so the item shows the current state before any change is announced.
    refresh();
}

void StatusToolbarButton::refresh() {
    indicator_->setConnected(viewModel_.connectedStrapID().has_value());
    statusText_->setText(viewModel_.statusText());
    const std::optional<BatteryReadout> battery = batteryReadout(viewModel_.batteryLevel());
    // The divider and the battery share visibility, so no divider stands alone: an unknown level
    // hides both.
    divider_->setVisible(battery.has_value());
    battery_->setVisible(battery.has_value());
    if (battery) battery_->setReadout(*battery);
}

void StatusToolbarButton::setHoveringIcon(bool hovering) {
    isHoveringIcon_ = hovering;
    indicator_->setHovering(hovering);
}

void StatusToolbarButton::paintEvent(QPaintEvent *) {
    // Nothing is painted while the pointer is away; the child widgets paint themselves either way.
    if (!isHovering_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // A highlight with 6-pixel rounded corners over the whole item, at 12% opacity of the
    // secondary foreground.
    painter.fillPath(shape, withOpacity(secondaryForeground(), 0.12));
}

void StatusToolbarButton::enterEvent(QEnterEvent *event) {
    // Base handling first, then the flag and a repaint, so the highlight appears at once.
    QAbstractButton::enterEvent(event);
    isHovering_ = true;
    update();
}

void StatusToolbarButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    // Clearing the flag and repainting removes the highlight.
    isHovering_ = false;
    update();
}

} // namespace rythmora
