/*
 * Builds the strap inspector panel: a header with a rescan button that shows a spinner while
 * scanning, and a stack of pages. The pages are Bluetooth off, searching, no straps found, and a
 * scrollable list of discovered straps. StrapInspectorView listens for changes in scanning,
 * Bluetooth, discovered straps, the connected strap and the favourite; refresh picks the page from
 * them and then refreshRows reconciles one StrapInspectorRow per strap ID. Rows are reused across
 * refreshes, so hover state survives. Each row shows a favourite star, name, signal and, for the
 * connected strap only, battery, and offers either Connect or a disconnect indicator;
 * ActivityIndicator is the spinning ring used in the header and on the searching page.
 */
#include "app/strap_inspector.h"

#include "app/connection_indicator.h"
#include "app/status_toolbar_button.h"
#include "ui/elided_label.h"
#include "ui/empty_state_view.h"
#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/filled_box.h"
#include "views/styled_labels.h"
#include "workspace/heart_rate_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace rythmora {

namespace {

// Marked for translation here and translated where it is used, so the searching page and the
// no-straps page share one text.
const char *const kWearStrapDescription =
    QT_TRANSLATE_NOOP("Rythmora", "Make sure your Polar strap is worn and the electrodes are moistened.");

} // namespace

// ---- ActivityIndicator ----

ActivityIndicator::ActivityIndicator(int side, QWidget *parent) : QWidget(parent), side_(side) {
    // Fixed square size; transparent to the mouse, so clicks reach the rescan button it sits in.
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen width scales with the side but never drops below 1.5: a 14-pixel side gives about
    // 1.56, and a 28-pixel side about 3.1.
    const qreal width = std::max(1.5, side_ / 9.0);
    // The ring is inset by the pen width so the stroke stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(width, width, -width, -width);
    painter.setPen(QPen(withOpacity(secondaryForeground(), 0.35), width));
    painter.drawEllipse(ring);
    // Qt angles are in sixteenths of a degree; the negative start makes the arc run clockwise as
    // angle_ grows.
    painter.setPen(QPen(secondaryForeground(), width, Qt::SolidLine, Qt::RoundCap));
    // A quarter turn of arc, going round.
    painter.drawArc(ring, -angle_ * 16, 90 * 16);
}

void ActivityIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The timer runs only while the widget is shown; the guard stops repeated show events from
    // starting a second timer.
    if (!timer_) timer_ = startTimer(40);
}

void ActivityIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Stopped when hidden, with timer_ set to 0 to mark that no timer runs.
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void ActivityIndicator::timerEvent(QTimerEvent *event) {
    // Timers other than the spinner's go to the base class.
    if (event->timerId() != timer_) return QWidget::timerEvent(event);
    // 12 degrees per 40 ms tick: one full turn takes 30 ticks, which is 1.2 seconds.
    angle_ = (angle_ + 12) % 360;
    update();
}

// ---- StrapInspectorRow ----

StrapInspectorRow::StrapInspectorRow(HeartRateViewModel &viewModel, const DiscoveredStrap &strap,
                                     bool isConnected, QWidget *parent)
    : QWidget(parent), viewModel_(viewModel), strap_(strap), isConnected_(isConnected) {
    setObjectName(QString::fromLatin1(kObjectName));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);

    favorite_ = new QToolButton(this);
    favorite_->setObjectName(QString::fromLatin1(kFavoriteName));
    favorite_->setAutoRaise(true);
    favorite_->setIconSize(QSize(14, 14));
    favorite_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // The star toggles the favourite with strap_ as it stands at click time.
    connect(favorite_, &QToolButton::clicked, this, [this] { viewModel_.toggleFavorite(strap_); });
    row->addWidget(favorite_, 0, Qt::AlignVCenter);

    const QFont body = textFont(TextStyle::body);
    symbol_ = new SymbolLabel(QStringLiteral("heart.text.square"), body, secondaryForeground(), this);
    symbol_->setObjectName(QString::fromLatin1(kSymbolName));
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel(this);
    name_->setObjectName(QString::fromLatin1(kNameName));
    name_->setFont(body);
    texts->addWidget(name_);
    // Details line: signal, a bullet and the battery, packed to the left by the trailing stretch.
    auto *details = new QHBoxLayout;
    details->setSpacing(6);
    const QFont caption2 = textFont(TextStyle::caption2);
    signal_ = makeStyledLabel(QString(), caption2, secondaryForeground(), this);
    signal_->setObjectName(QString::fromLatin1(kSignalName));
    details->addWidget(signal_, 0, Qt::AlignVCenter);
    bullet_ = makeStyledLabel(QStringLiteral("•"), caption2, secondaryForeground(), this);
    bullet_->setObjectName(QString::fromLatin1(kBulletName));
    details->addWidget(bullet_, 0, Qt::AlignVCenter);
    battery_ = new BatteryLabel(caption2, this);
    battery_->setObjectName(QString::fromLatin1(kBatteryName));
    details->addWidget(battery_, 0, Qt::AlignVCenter);
    details->addStretch(1);
    texts->addLayout(details);
    // Stretch factor 1 gives the text column all spare width, so the name is elided last.
    row->addLayout(texts, 1);

    indicator_ = new ConnectionIndicator(this);
    indicator_->setFont(body);
    // The indicator asks the coordinator to disconnect without naming this row's strap.
    indicator_->setOnDisconnect([this] { viewModel_.coordinator().disconnect(); });
    row->addWidget(indicator_, 0, Qt::AlignVCenter);

    connect_ = new QPushButton(localizedText("Connect"), this);
    connect_->setObjectName(QString::fromLatin1(kConnectName));
    connect_->setFont(textFont(TextStyle::callout));
    connect_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The small control size: no wider than its word, so the strap's name keeps the room.
    connect_->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; }"));
    // Connect reads strap_ at click time, so after setStrap it connects the updated strap.
    connect(connect_, &QPushButton::clicked, this, [this] { viewModel_.coordinator().connect(strap_); });
    row->addWidget(connect_, 0, Qt::AlignVCenter);

    // Initial read so the row shows its state before any hover or setStrap call.
    refresh();
}

void StrapInspectorRow::setStrap(const DiscoveredStrap &strap, bool isConnected) {
    // Updates the row in place, keeping the widget and its hover flag.
    strap_ = strap;
    isConnected_ = isConnected;
    refresh();
}

void StrapInspectorRow::refresh() {
    const bool favorite = viewModel_.coordinator().isFavorite(strap_);
    // The star's look depends on hover too, which is why enter and leave both call refresh.
    const FavoriteStarLook star = favoriteStarLook(favorite, isHovering_);
    favorite_->setIcon(symbolIcon(star.symbol, star.color));
    favorite_->setToolTip(favoriteHelpText(favorite));
    favorite_->setAccessibleName(favoriteHelpText(favorite));

    // A red heart marks the connected strap; the others use the secondary foreground.
    symbol_->setSymbol(QStringLiteral("heart.text.square"),
                       isConnected_ ? systemColor(SystemColor::red) : secondaryForeground());
    name_->setText(strap_.name);
    signal_->setText(signalStrengthText(strap_.rssi));
    // The battery level belongs to the connected strap alone.
    const std::optional<BatteryReadout> battery =
        isConnected_ ? batteryReadout(viewModel_.batteryLevel()) : std::nullopt;
    // Bullet and battery share visibility, so no bullet trails after the signal text.
    bullet_->setVisible(battery.has_value());
    battery_->setVisible(battery.has_value());
    if (battery) battery_->setReadout(*battery);

    // Exactly one of the indicator and the Connect button is shown: connected rows show the
    // indicator, the others the button.
    indicator_->setVisible(isConnected_);
    indicator_->setConnected(isConnected_);
    indicator_->setHovering(isHovering_);
    connect_->setVisible(!isConnected_);
}

void StrapInspectorRow::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    isHovering_ = true;
    refresh();
}

void StrapInspectorRow::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    isHovering_ = false;
    refresh();
}

// ---- StrapInspectorView ----

StrapInspectorView::StrapInspectorView(HeartRateViewModel &viewModel, QWidget *parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QString::fromLatin1(kObjectName));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 12);
    QLabel *title = makeStyledLabel(localizedText("Heart Rate Straps"), textFont(TextStyle::headline),
                                    primaryForeground(), this);
    title->setObjectName(QString::fromLatin1(kTitleName));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The spinner sits inside the rescan button through its own layout, so it takes the icon's
    // place while scanning.
    rescan_ = new QToolButton(this);
    rescan_->setObjectName(QString::fromLatin1(kRescanName));
    rescan_->setAutoRaise(true);
    rescan_->setIconSize(QSize(16, 16));
    rescan_->setToolTip(localizedText("Rescan"));
    rescan_->setAccessibleName(localizedText("Rescan"));
    auto *spinnerBox = new QHBoxLayout(rescan_);
    spinnerBox->setContentsMargins(0, 0, 0, 0);
    rescanSpinner_ = new ActivityIndicator(14, rescan_);
    spinnerBox->addWidget(rescanSpinner_, 0, Qt::AlignCenter);
    connect(rescan_, &QToolButton::clicked, this, &StrapInspectorView::rescanStraps);
    header->addWidget(rescan_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(makeDivider(this));

    contentStack_ = new QStackedWidget(this);
    contentStack_->setObjectName(QString::fromLatin1(kContentName));

    bluetoothOff_ = new EmptyStateView(contentStack_);
    bluetoothOff_->setObjectName(QString::fromLatin1(kBluetoothOffName));
    bluetoothOff_->setContent(
        QStringLiteral("antenna.radiowaves.left.and.right.slash"), localizedText("Bluetooth disabled"),
        localizedText("Enable Bluetooth to search for and connect to a heart rate strap."));
    contentStack_->addWidget(bluetoothOff_);

    // The searching page is built by hand with a spinner above a title and a description; those
    // labels take EmptyStateView's object names.
    searching_ = new QWidget(contentStack_);
    searching_->setObjectName(QString::fromLatin1(kSearchingName));
    auto *searchingColumn = new QVBoxLayout(searching_);
    searchingColumn->setContentsMargins(24, 24, 24, 24);
    searchingColumn->setSpacing(8);
    searchingColumn->addStretch(1);
    searchingColumn->addWidget(new ActivityIndicator(28, searching_), 0, Qt::AlignHCenter);
    searchingColumn->addSpacing(8);
    QLabel *searchingTitle = makeStyledLabel(localizedText("Searching for straps…"),
                                             textFont(TextStyle::headline), primaryForeground(), searching_);
    searchingTitle->setObjectName(QString::fromLatin1(EmptyStateView::kTitleName));
    searchingTitle->setAlignment(Qt::AlignHCenter);
    searchingTitle->setWordWrap(true);
    searchingColumn->addWidget(searchingTitle);
    QLabel *searchingDescription = makeStyledLabel(
        localizedText(kWearStrapDescription), textFont(TextStyle::body), secondaryForeground(), searching_);
    searchingDescription->setObjectName(QString::fromLatin1(EmptyStateView::kDescriptionName));
    searchingDescription->setAlignment(Qt::AlignHCenter);
    searchingDescription->setWordWrap(true);
    searchingColumn->addWidget(searchingDescription);
    searchingColumn->addStretch(1);
    contentStack_->addWidget(searching_);

    noStraps_ = new EmptyStateView(contentStack_);
    noStraps_->setObjectName(QString::fromLatin1(kNoStrapsName));
    noStraps_->setContent(QStringLiteral("heart.slash"), localizedText("No Straps Found"),
                          localizedText(kWearStrapDescription));
    noStraps_->setAction(localizedText("Rescan"), EmptyStateView::ActionStyle::bordered,
                         QString::fromLatin1(kNoStrapsRescanName));
    // The no-straps page's action runs the same rescan as the header button.
    connect(noStraps_, &EmptyStateView::actionTriggered, this, &StrapInspectorView::rescanStraps);
    contentStack_->addWidget(noStraps_);

    // The list scrolls vertically only; widgetResizable makes the rows host follow the viewport
    // width.
    list_ = new QScrollArea(contentStack_);
    list_->setObjectName(QString::fromLatin1(kListName));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rowsHost = new QWidget(list_);
    rowsLayout_ = new QVBoxLayout(rowsHost);
    rowsLayout_->setContentsMargins(4, 6, 4, 6);
    rowsLayout_->setSpacing(2);
    // The stretch stays last, so inserted rows pack to the top.
    rowsLayout_->addStretch(1);
    list_->setWidget(rowsHost);
    contentStack_->addWidget(list_);

    column->addWidget(contentStack_, 1);

    // Only these five properties trigger refresh; any other change is ignored.
    connect(&viewModel_, &HeartRateViewModel::changed, this, [this](ViewModelProperty property) {
        if (property == ViewModelProperty::isScanning || property == ViewModelProperty::isBluetoothEnabled ||
            property == ViewModelProperty::discoveredStraps ||
            property == ViewModelProperty::connectedStrapID ||
            property == ViewModelProperty::favoriteStrapName)
            refresh();
    });
    refresh();
}

// Rows in list order; order_ holds each strap ID once.
QList<StrapInspectorRow *> StrapInspectorView::rows() const {
    QList<StrapInspectorRow *> rows;
    for (const QUuid &id : order_)
        rows.append(rows_.value(id));
    return rows;
}

// isHidden reflects the spinner's own flag, so the answer does not depend on whether the panel is
// on screen.
bool StrapInspectorView::isRescanSpinning() const { return !rescanSpinner_->isHidden(); }

// The discovered list is cleared before the scan starts, so straps from earlier scans are not
// kept.
void StrapInspectorView::rescanStraps() {
    viewModel_.setHasAutoOpenedInspector(false);
    viewModel_.coordinator().clearDiscoveredStraps();
    viewModel_.coordinator().startScanning(kRescanTimeoutSeconds);
}

void StrapInspectorView::refresh() {
    const HeartRateViewModel &model = viewModel_;
    const bool scanning = model.isScanning();
    rescan_->setEnabled(!isRescanDisabled(scanning, model.isBluetoothEnabled()));
    // While scanning, the icon is removed and the spinner shows in its place.
    rescan_->setIcon(scanning ? QIcon() : symbolIcon(QStringLiteral("arrow.clockwise")));
    rescanSpinner_->setVisible(scanning);

    // The page follows from Bluetooth state, strap count and scanning together.
    content_ = strapInspectorContent(model.isBluetoothEnabled(), model.discoveredStraps().size(), scanning);
    switch (content_) {
    case StrapInspectorContent::bluetoothOff:
        contentStack_->setCurrentWidget(bluetoothOff_);
        break;
    case StrapInspectorContent::searching:
        contentStack_->setCurrentWidget(searching_);
        break;
    case StrapInspectorContent::noStraps:
        contentStack_->setCurrentWidget(noStraps_);
        break;
    case StrapInspectorContent::strapList:
        contentStack_->setCurrentWidget(list_);
        break;
    }
    // Rows are reconciled on every refresh, even while another page is shown, so the list is
    // current when it appears.
    refreshRows();
}

void StrapInspectorView::refreshRows() {
    // Rows are kept per strap, so that the one under the pointer keeps its hover state.
    const QList<DiscoveredStrap> &straps = viewModel_.discoveredStraps();
    const std::optional<QUuid> connected = viewModel_.connectedStrapID();
    // Keeps the first occurrence of each ID, so a repeated ID in the discovered list gets one row.
    QList<QUuid> order;
    for (const DiscoveredStrap &strap : straps) {
        if (order.contains(strap.id)) continue;
        order.append(strap.id);
    }
    // Rows whose strap is no longer discovered are deleted at once and removed from the map.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = rows_.erase(it);
    }
    // Runs once per list entry, so with a repeated ID the last entry's data ends up on the single
    // row.
    for (const DiscoveredStrap &strap : straps) {
        // A row is connected only when a connected ID exists and equals the strap's ID.
        const bool isConnected = connected && *connected == strap.id;
        StrapInspectorRow *row = rows_.value(strap.id);
        if (row) {
            row->setStrap(strap, isConnected);
        } else {
            // New rows are parented to the scroll area's host widget; the loop below places them
            // in the layout.
            row = new StrapInspectorRow(viewModel_, strap, isConnected, list_->widget());
            rows_.insert(strap.id, row);
        }
    }
    // In list order, before the closing stretch.
    for (int i = 0; i < order.size(); ++i) {
        // Removing and then inserting at i moves each row to index i: with layout A, B, stretch
        // and order B, A, B moves to 0, then A to 1, and the stretch stays last.
        StrapInspectorRow *row = rows_.value(order[i]);
        rowsLayout_->removeWidget(row);
        rowsLayout_->insertWidget(i, row);
    }
    // Saved for rows(), which returns the rows in this order.
    order_ = order;
}

} // namespace rythmora
