#include "app/root_view.h"

#include "app/app_commands.h"
#include "app/app_log.h"
#include "app/open_file_handler.h"
#include "platform/alert_presenter.h"
#include "ui/empty_state_view.h"
#include "ui/formatting.h"
#include "ui/message_box_alert_presenter.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "workspace/heart_rate_view_model.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <stdexcept>

namespace rythmora {

namespace {

// What the window's own parts show; the live history, the recording's clock and the displayed
// session's content are followed by the views that draw them.
bool showsInWindow(ViewModelProperty property) {
    // Any property not listed returns false, so changes the hosted views handle skip a whole
    // window refresh.
    switch (property) {
    case ViewModelProperty::statusText:
    case ViewModelProperty::connectedStrapID:
    case ViewModelProperty::isBluetoothEnabled:
    case ViewModelProperty::discoveredStraps:
    case ViewModelProperty::isScanning:
    case ViewModelProperty::isInspectorPresented:
    case ViewModelProperty::recordingAlert:
    case ViewModelProperty::openedRecords:
    case ViewModelProperty::selectedRecordID:
    case ViewModelProperty::analysisSession:
        return true;
    default:
        return false;
    }
}

} // namespace

// The frame shown over the window while files are dragged over it. It takes no pointer events,
// so the drop and the controls beneath work as before.
class RootView::DropOverlay final : public QWidget {
  public:
    // The overlay starts hidden; only setDropTargeted shows, places and raises it.
    explicit DropOverlay(QWidget *parent) : QWidget(parent) {
        setObjectName(QString::fromLatin1(kDropOverlayName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = accentColor();
        QColor fill = accent;
        // The fill is the accent colour at 8% opacity; the outline uses the full accent.
        fill.setAlphaF(0.08f);
        // The line lies inside the shape: its centre runs half a line width in from the edge.
        const qreal half = kDropOverlayLineWidth / 2.0;
        const QRectF shape = QRectF(rect());
        QPainterPath outline;
        outline.addRoundedRect(shape, kDropOverlayCornerRadius, kDropOverlayCornerRadius);
        painter.fillPath(outline, fill);
        QPen pen(accent, kDropOverlayLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // With a line width of 2, the rectangle shrinks by 1 on each side and the corner radius by
        // 1. The stroke's outer edge then follows the filled shape's rounded edge.
        painter.drawRoundedRect(shape.adjusted(half, half, -half, -half), kDropOverlayCornerRadius - half,
                                kDropOverlayCornerRadius - half);
    }
};

// The alert fallback and the view model come before any widget, because buildColumns and
// buildToolbar connect lambdas that dereference viewModel_.
RootView::RootView(const ViewModelFactory &makeViewModel, PreferencesStore &preferences, HostedViews hosted,
                   std::shared_ptr<AlertPresenter> alerts, AppNotifications *notifications, QWidget *parent)
    : QMainWindow(parent), preferences_(preferences), hosted_(std::move(hosted)), alerts_(std::move(alerts)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(windowTitleText(std::nullopt));
    setAcceptDrops(true);
    // The toolbar is part of the window, not something to hide from a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The fallback presenter gets the window through a lambda rather than a pointer taken now.
    if (!alerts_) alerts_ = std::make_shared<MessageBoxAlertPresenter>([this] { return this; });

    // Both checks throw, so past this point viewModel_ is never null and is dereferenced without
    // checks.
    if (!makeViewModel) throw std::invalid_argument("RootView needs a view model factory");
    viewModel_ = makeViewModel(*this);
    if (!viewModel_) throw std::invalid_argument("RootView's view model factory made none");

    buildColumns();
    buildToolbar();
    dropOverlay_ = new DropOverlay(this);
    resize(1100, 720);

    // This is connected only after the columns and toolbar exist, because refresh touches
    // exportButton_, the slots and the splitter.
    connect(viewModel_.get(), &HeartRateViewModel::changed, this, [this](ViewModelProperty property) {
        if (showsInWindow(property)) refresh();
    });
    if (notifications) {
        connect(notifications, &AppNotifications::openRRFile, this,
                [this] { viewModel_->presentImportPanel(); });
        connect(notifications, &AppNotifications::openRRFileURLs, this,
                [this](const QList<QUrl> &urls) { viewModel_->importFiles(urls); });
    }
    // The first refresh runs with hasRefreshed_ false. That forces the detail to be built, the
    // inspector state to be applied and exportActionChanged to be emitted once.
    refresh();
}

// Disconnecting first stops changed signals from reaching a window partly torn down. The splitter
// and toolbar are deleted in the body because the body runs before members such as viewModel_ are
// destroyed. Otherwise the QWidget base would delete these children after the view model is gone.
RootView::~RootView() {
    viewModel_->disconnect(this);
    // Hosted views observe the view model: they go first.
    delete splitter_;
    splitter_ = nullptr;
    delete toolbar_;
    toolbar_ = nullptr;
}

// ---- Building ------------------------------------------------------------------------------------

QWidget *RootView::hostedOrEmpty(const SlotFactory &factory, const char *slotName, QWidget *parent) {
    // A missing factory, or one that returns null, yields a plain widget named after the slot with
    // "Empty" appended.
    QWidget *widget = factory ? factory(*this, parent) : nullptr;
    if (!widget) {
        widget = new QWidget(parent);
        widget->setObjectName(QString::fromLatin1(slotName) + QStringLiteral("Empty"));
    }
    return widget;
}

QWidget *RootView::makeMonitoringStandIn() {
    // Names what is on display until the monitoring screen takes this place.
    auto *standIn = new EmptyStateView(monitoringSlot_);
    standIn->setObjectName(QStringLiteral("monitoringStandIn"));
    const auto show = [standIn](const DiscoveredStrap &strap) {
        standIn->setContent(QStringLiteral("waveform.path.ecg"), strap.name, QString());
    };
    if (monitoringStrap_) show(*monitoringStrap_);
    connect(this, &RootView::monitoringStrapChanged, standIn, show);
    return standIn;
}

void RootView::buildColumns() {
    // The column indexes are fixed by insertion order: 0 is the sidebar, 1 the detail stack and 2
    // the inspector. setCollapsible, setStretchFactor and every sizes().value(n) rely on them.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QString::fromLatin1(kSplitterName));
    splitter_->setChildrenCollapsible(true);
    splitter_->setHandleWidth(1);
    // A hairline between the columns, as the platform draws it.
    splitter_->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(mid); }"));

    sidebarSlot_ = new QWidget(splitter_);
    sidebarSlot_->setObjectName(QString::fromLatin1(kSidebarSlotName));
    auto *sidebarLayout = new QVBoxLayout(sidebarSlot_);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(hostedOrEmpty(hosted_.sidebar, kSidebarSlotName, sidebarSlot_));

    detailStack_ = new QStackedWidget(splitter_);
    detailStack_->setObjectName(QString::fromLatin1(kDetailStackName));
    placeholder_ = new EmptyStateView(detailStack_);
    placeholder_->setObjectName(QString::fromLatin1(kPlaceholderName));
    // The placeholder's button only asks the view model; the inspector appears when the resulting
    // change reaches refresh.
    connect(placeholder_, &EmptyStateView::actionTriggered, this,
            [this] { viewModel_->setIsInspectorPresented(true); });
    detailStack_->addWidget(placeholder_);
    monitoringSlot_ = new QWidget(detailStack_);
    monitoringSlot_->setObjectName(QString::fromLatin1(kMonitoringSlotName));
    auto *monitoringLayout = new QVBoxLayout(monitoringSlot_);
    monitoringLayout->setContentsMargins(0, 0, 0, 0);
    detailStack_->addWidget(monitoringSlot_);

    inspectorSlot_ = new QWidget(splitter_);
    inspectorSlot_->setObjectName(QString::fromLatin1(kInspectorSlotName));
    auto *inspectorLayout = new QVBoxLayout(inspectorSlot_);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->addWidget(hostedOrEmpty(hosted_.inspector, kInspectorSlotName, inspectorSlot_));
    // The inspector stays hidden until refresh calls showInspector with the view model's value.
    inspectorSlot_->hide();

    // The detail column cannot be collapsed and is the only column that stretches as the window
    // resizes.
    splitter_->setCollapsible(1, false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 0);
    // At this point the window is not visible, so applyColumnSizes uses its fallback total.
    applyColumnSizes(sidebarWidth_);
    connect(splitter_, &QSplitter::splitterMoved, this, &RootView::columnsMovedByUser);
    setCentralWidget(splitter_);
}

void RootView::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QString::fromLatin1(kToolbarName));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(20, 20));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // The action and its toolbar button get the same object name, so either can be found by it.
    // The title also becomes the button's accessible name, because the button shows only an icon.
    const auto addButton = [this](const char *objectName, const QString &title, const char *symbol,
                                  const QString &help) {
        auto *action = toolbar_->addAction(symbolIcon(QString::fromLatin1(symbol)), title);
        action->setObjectName(QString::fromLatin1(objectName));
        action->setToolTip(help);
        if (QWidget *button = toolbar_->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(objectName));
            button->setAccessibleName(title);
        }
        return action;
    };

    // Navigation, at the leading edge.
    auto *toggleSidebar =
        addButton(kToggleSidebarName, localizedText("Toggle Sidebar"), "sidebar.leading",
                  shortcutHelpText(kToggleSidebarHelpKey, commandShortcut(AppCommand::toggleSidebar)));
    connect(toggleSidebar, &QAction::triggered, this, &RootView::toggleSidebar);
    auto *import = addButton(kImportName, localizedText("Import RR file…"), "doc.badge.plus",
                             localizedText("Import RR file…"));
    connect(import, &QAction::triggered, this, [this] { viewModel_->presentImportPanel(); });

    // The strap status, as a secondary item.
    toolbar_->addSeparator();
    // The object name goes on the QAction that the toolbar returns for the hosted widget.
    toolbar_->addWidget(hostedOrEmpty(hosted_.statusToolbarItem, kStatusSlotName, toolbar_))
        ->setObjectName(QString::fromLatin1(kStatusSlotName));

    // The expanding spacer pushes every later item to the trailing edge.
    auto *spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);

    // Primary actions, at the trailing edge.
    toolbar_->addWidget(hostedOrEmpty(hosted_.recordingToolbarItem, kRecordingSlotName, toolbar_))
        ->setObjectName(QString::fromLatin1(kRecordingSlotName));
    exportButton_ = addButton(kExportName, localizedText("Export Report…"), "square.and.arrow.up",
                              localizedText("Export Report…"));
    // The button is enabled by a session alone, so the click is also guarded by hasExportAction_,
    // which also needs a selected record.
    connect(exportButton_, &QAction::triggered, this, [this] {
        if (hasExportAction_) presentReportExport();
    });
    auto *toggleInspector =
        addButton(kToggleInspectorName, localizedText("Toggle Straps Inspector"), "sidebar.trailing",
                  shortcutHelpText(kToggleInspectorHelpKey, commandShortcut(AppCommand::toggleInspector)));
    connect(toggleInspector, &QAction::triggered, this, &RootView::toggleInspector);
}

// ---- Following the view model ----------------------------------------------------------------

void RootView::refresh() {
    HeartRateViewModel &model = *viewModel_;
    const auto record = model.selectedRecord();
    const bool hasSession = model.analysisSession() != nullptr;
    const std::optional<DiscoveredStrap> connected =
        connectedStrapEntry(model.connectedStrapID(), model.discoveredStraps(), model.statusText());

    // Five flags choose what the detail column shows.
    const DetailContent content =
        rythmora::detailContent({hasSession, model.isBluetoothEnabled(), connected.has_value(),
                                 model.isScanning(), !model.discoveredStraps().isEmpty()});
    std::optional<DiscoveredStrap> strap;
    // An analysis gets a strap derived from the displayed record and the connected strap, and the
    // live view gets the connected strap. Any other content has no monitoring strap.
    if (content == DetailContent::analysis) {
        std::optional<DisplayedRecord> displayed;
        if (record) displayed = DisplayedRecord{record->id(), record->displayName()};
        strap = rythmora::monitoringStrap(displayed, connected);
    } else if (content == DetailContent::live) {
        strap = connected;
    }
    // A change is a difference in presence, id or name.
    const bool strapChanged =
        strap.has_value() != monitoringStrap_.has_value() ||
        (strap && (strap->id != monitoringStrap_->id || strap->name != monitoringStrap_->name));
    monitoringStrap_ = strap;
    showDetail(content);
    if (strap && strapChanged) emit monitoringStrapChanged(*strap);
    setWindowTitle(windowTitleText(strap ? std::optional<QString>(strap->name) : std::nullopt));

    showInspector(model.isInspectorPresented());

    // A one-column window moves to the record the user picked.
    const std::optional<QUuid> selected = model.selectedRecordID();
    // The compact column is reconsidered only when the selected record changes after the first
    // refresh. The first refresh just records the selection.
    if (hasRefreshed_ && selected != lastSelectedRecordID_) {
        const SplitColumn column =
            preferredCompactColumnAfterSelection(preferredCompactColumn_, selected, horizontalSizeClass_);
        if (column != preferredCompactColumn_) {
            preferredCompactColumn_ = column;
            applyShownColumns();
        }
    }
    lastSelectedRecordID_ = selected;

    exportButton_->setEnabled(hasSession);
    const bool exportAvailable = rythmora::hasExportAction(hasSession, record != nullptr);
    // The signal is emitted on each change and always on the first refresh, so listeners start
    // with a value.
    if (exportAvailable != hasExportAction_ || !hasRefreshed_) {
        hasExportAction_ = exportAvailable;
        emit exportActionChanged(exportAvailable);
    }

    // The alert check itself is deferred, so it sees the model after the current turn.
    presentRecordingAlertIfNeeded();
    hasRefreshed_ = true;
}

void RootView::showDetail(DetailContent content) {
    // Switching between analysis and live always rebuilds, because the content differs.
    const bool rebuild = !hasRefreshed_ || content != detailContent_;
    detailContent_ = content;
    if (showsMonitoring(content)) {
        // The analysis and the live strap are screens of their own: one is never the other's
        // state carried over.
        if (rebuild || !monitoring_) {
            delete monitoring_;
            monitoring_ = hosted_.monitoring ? hosted_.monitoring(*this, monitoringSlot_) : nullptr;
            if (!monitoring_) monitoring_ = makeMonitoringStandIn();
            monitoringSlot_->layout()->addWidget(monitoring_);
        }
        detailStack_->setCurrentWidget(monitoringSlot_);
        return;
    }
    // Any content without monitoring drops the monitoring view, so returning to monitoring builds
    // a fresh one.
    delete monitoring_;
    const PlaceholderContent shown = placeholderContent(content);
    placeholder_->setContent(shown.symbol, shown.title, shown.description);
    // Whether the action shows depends on the placeholder and on whether the inspector is already
    // presented.
    const bool withAction = showsPlaceholderAction(shown, viewModel_->isInspectorPresented());
    const auto style = !withAction ? EmptyStateView::ActionStyle::none
                       : shown.action == PlaceholderAction::openInspectorProminent
                           ? EmptyStateView::ActionStyle::borderedProminent
                           : EmptyStateView::ActionStyle::bordered;
    // The prominent and bordered variants get different object names, so the two can be told
    // apart.
    placeholder_->setAction(localizedText("Open Inspector"), style,
                            QString::fromLatin1(shown.action == PlaceholderAction::openInspectorProminent
                                                    ? kOpenInspectorProminentName
                                                    : kOpenInspectorName));
    detailStack_->setCurrentWidget(placeholder_);
}

void RootView::presentRecordingAlertIfNeeded() {
    // The files of one hand-over arrive one by one, each growing the same alert: it is shown once
    // the turn is over, naming them all, rather than once per file.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const auto &alert = viewModel_->recordingAlert();
            // A growing alert keeps its id, so an alert already presented is not presented again.
            if (!alert || presentedAlertID_ == alert->id) return;
            presentedAlertID_ = alert->id;
            // Title and message are the model's words, shown as they are.
            Alert shown{alert->title, alert->message, {{localizedText("OK"), AlertButtonRole::cancel}}};
            // The guard covers a window destroyed while the alert is still open.
            QPointer<RootView> window(this);
            const QUuid id = alert->id;
            alerts_->present(shown, [window, id](int) {
                if (!window) return;
                // The id is reset only if no newer alert took its place; clearAlerts runs in
                // either case.
                if (window->presentedAlertID_ == id) window->presentedAlertID_.reset();
                window->viewModel_->clearAlerts();
            });
        },
        Qt::QueuedConnection);
}

// ---- Columns -----------------------------------------------------------------------------------

void RootView::toggleSidebar() {
    // In a compact layout the visibility setting is left untouched; only the preferred column
    // flips.
    if (isCompactLayout(horizontalSizeClass_)) {
        // One column at a time: the toggle goes between the list and the record.
        preferredCompactColumn_ =
            preferredCompactColumn_ == SplitColumn::detail ? SplitColumn::sidebar : SplitColumn::detail;
        applyShownColumns();
        return;
    }
    // With two columns the sidebar visibility toggles with an animation.
    setColumnVisibility(toggledColumnVisibility(columnVisibility_), true);
}

void RootView::setHorizontalSizeClass(std::optional<SizeClass> sizeClass) {
    // An unchanged size class does nothing.
    if (sizeClass == horizontalSizeClass_) return;
    // The sidebar comes back at the width it had in two columns (kept as it is dragged or hidden),
    // not at what is left of it here: by the time the window hears of its new width, the
    // monitoring screen's least width has already squeezed it.
    horizontalSizeClass_ = sizeClass;
    applyShownColumns();
}

void RootView::applyShownColumns() {
    const ShownColumns shown = shownColumns(columnVisibility_, preferredCompactColumn_, horizontalSizeClass_);
    // A running sidebar animation is stopped so its steps and finish cannot override these sizes.
    if (sidebarAnimation_) sidebarAnimation_->stop();
    sidebarSlot_->setVisible(shown.sidebar);
    detailStack_->setVisible(shown.detail);
    // With both columns the stored width returns; with only the detail the sidebar gets 0. With
    // only the sidebar the sizes are left as they are.
    if (shown.sidebar && shown.detail)
        applyColumnSizes(sidebarWidth_);
    else if (shown.detail)
        applyColumnSizes(0);
    emit shownColumnsChanged();
}

void RootView::toggleInspector() { viewModel_->setIsInspectorPresented(!viewModel_->isInspectorPresented()); }

int RootView::currentSidebarWidth() const {
    // A hidden sidebar counts as 0 wide.
    if (sidebarSlot_->isHidden()) return 0;
    // Before the window is first laid out the splitter's sizes mean nothing yet.
    return isVisible() ? splitter_->sizes().value(0) : sidebarWidth_;
}

void RootView::applyColumnSizes(int sidebar) {
    const QList<int> sizes = splitter_->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // With sizes of 250, 600 and 0, total is 850. With the inspector shown at 300 and a sidebar of
    // 250, the sizes become 250, 300 and 300. The fallback with +1 leaves the detail at least 1
    // pixel when the sidebar is the stored width.
    if (!isVisible() || total <= 0) total = std::max(splitter_->width(), sidebarWidth_ + inspectorWidth_ + 1);
    const int inspector = inspectorShown_ ? inspectorWidth_ : 0;
    // The detail column takes the remainder, clamped at 0.
    splitter_->setSizes({sidebar, std::max(0, total - sidebar - inspector), inspector});
}

void RootView::setColumnVisibility(ColumnVisibility visibility, bool animated) {
    const bool changed = visibility != columnVisibility_;
    columnVisibility_ = visibility;
    // The signal goes out before any width moves.
    if (changed) emit shownColumnsChanged();

    const int current = currentSidebarWidth();
    // The width is remembered before hiding, so the sidebar comes back as wide as it was.
    if (visibility == ColumnVisibility::detailOnly && current > 0) sidebarWidth_ = current;
    const int target = visibility == ColumnVisibility::all ? sidebarWidth_ : 0;
    if (sidebarAnimation_) sidebarAnimation_->stop();
    // The sidebar is shown before it grows but is hidden only when the finish step runs, so it can
    // shrink visibly.
    if (visibility == ColumnVisibility::all) sidebarSlot_->show();

    const auto finish = [this, target, visibility] {
        applyColumnSizes(target);
        if (visibility == ColumnVisibility::detailOnly) sidebarSlot_->hide();
    };
    // Animating a window that is not visible is pointless; the sizes are set at once.
    if (!animated || !isVisible()) {
        finish();
        return;
    }
    if (!sidebarAnimation_) {
        sidebarAnimation_ = new QVariantAnimation(this);
        sidebarAnimation_->setDuration(kSidebarAnimationMs);
        sidebarAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // The animation object is reused, so handlers from an earlier run are dropped and only this
    // target's steps and finish apply.
    sidebarAnimation_->disconnect(this);
    sidebarAnimation_->setStartValue(current);
    sidebarAnimation_->setEndValue(target);
    connect(sidebarAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyColumnSizes(value.toInt()); });
    connect(sidebarAnimation_, &QVariantAnimation::finished, this, finish);
    sidebarAnimation_->start();
}

void RootView::showInspector(bool presented) {
    // Repeated values are ignored, except on the first refresh, which always applies the inspector
    // state.
    if (presented == inspectorShown_ && hasRefreshed_) return;
    // A dragged inspector width is kept only while visible, because splitter sizes mean nothing
    // before layout.
    if (!presented && inspectorShown_ && isVisible()) {
        const int shown = splitter_->sizes().value(2);
        if (shown > 0) inspectorWidth_ = shown;
    }
    // The sidebar width is read before the inspector's visibility changes, so showing or hiding
    // the inspector takes its width from the detail column alone.
    const int sidebar = currentSidebarWidth();
    inspectorShown_ = presented;
    inspectorSlot_->setVisible(presented);
    applyColumnSizes(sidebar);
    emit inspectorPresentedChanged(presented);
}

void RootView::columnsMovedByUser() {
    // Dragging a side column shut closes it as its toggle would.
    const QList<int> sizes = splitter_->sizes();
    // A compact window shows one column whatever the visibility says: nothing to learn from it.
    const bool compact = isCompactLayout(horizontalSizeClass_);
    // The sidebar being at 0 means currentSidebarWidth returns 0, so setColumnVisibility keeps the
    // last stored width instead of overwriting it.
    if (!compact && sizes.value(0) == 0 && columnVisibility_ == ColumnVisibility::all) {
        setColumnVisibility(ColumnVisibility::detailOnly, false);
    } else if (!compact && sizes.value(0) > 0) {
        sidebarWidth_ = sizes.value(0);
    }
    if (inspectorShown_) {
        if (sizes.value(2) == 0) {
            // The view model is told, and the refresh that follows hides the inspector through
            // showInspector.
            viewModel_->setIsInspectorPresented(false);
        } else {
            inspectorWidth_ = sizes.value(2);
        }
    }
}

// ---- Export -------------------------------------------------------------------------------------

void RootView::presentReportExport() {
    ClinicalAnalysisSession *session = viewModel_->analysisSession();
    if (!session) return;
    const auto record = viewModel_->selectedRecord();
    // Without a selected record the origin is taken as imported.
    exportContext_ = makeReportExportContext(*session, record ? record->origin() : RecordOrigin::imported);
    if (!hosted_.reportExport) {
        qCInfo(appLog) << "[RootView] No export sheet to open";
        // The context lives in exportContext_ until reportExportDismissed; it is dropped here when
        // no sheet exists to use it.
        exportContext_.reset();
        return;
    }
    hosted_.reportExport(*this, *exportContext_);
}

void RootView::reportExportDismissed() { exportContext_.reset(); }

// ---- Window events -------------------------------------------------------------------------------

void RootView::closeEvent(QCloseEvent *event) {
    // Closing ends the application: a running recording is not dropped without a word.
    if (viewModel_->isRecordingUnderWay()) {
        // The close is refused here; askAboutRunningRecording calls close again after the user
        // answers.
        event->ignore();
        askAboutRunningRecording();
        return;
    }
    QMainWindow::closeEvent(event);
    // The window emits closed only when the base class accepted the close.
    if (event->isAccepted()) emit closed();
}

void RootView::askAboutRunningRecording() {
    // The flag stops repeated close attempts from stacking questions; every answer clears it.
    if (isAskingAboutRecording_) return;
    isAskingAboutRecording_ = true;
    Alert alert{localizedText("Recording in Progress"),
                localizedText("A recording is running. Stop it and save its file before quitting, or "
                              "discard what was recorded?"),
                {{localizedText("Stop and Save"), AlertButtonRole::normal},
                 {localizedText("Discard Recording"), AlertButtonRole::destructive},
                 {localizedText("Cancel"), AlertButtonRole::cancel}}};
    alerts_->present(alert, [window = QPointer<RootView>(this)](int button) {
        if (!window) return;
        window->isAskingAboutRecording_ = false;
        switch (button) {
        case kStopAndSaveAnswer:
            window->viewModel_->stopAndSaveRecordingNow();
            // A recording that could not be written is not quit over in silence: the window stays
            // and shows why.
            if (window->viewModel_->recordingCoordinator().state().as<RecordingSessionState::Failed>())
                return;
            break;
        case kDiscardAnswer:
            window->viewModel_->discardRecordingNow();
            break;
        default:
            return; // the quit is cancelled; the recording goes on
        }
        // close runs closeEvent again, which asks once more if a recording is still reported under
        // way.
        window->close();
    });
}

void RootView::stopAndSaveRecordingNow() { viewModel_->stopAndSaveRecordingNow(); }

void RootView::dragEnterEvent(QDragEnterEvent *event) {
    // Only drags that carry URLs are accepted, and only those show the overlay.
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void RootView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void RootView::dragLeaveEvent(QDragLeaveEvent *event) {
    setDropTargeted(false);
    QMainWindow::dragLeaveEvent(event);
}

void RootView::dropEvent(QDropEvent *event) {
    // The overlay is hidden before the URLs are checked, so an empty drop also clears it.
    setDropTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    viewModel_->importFiles(urls);
    event->acceptProposedAction();
}

void RootView::setDropTargeted(bool targeted) {
    isDropTargeted_ = targeted;
    if (targeted) {
        // The overlay is placed and raised each time, so it sits above any widget added since.
        placeDropOverlay();
        dropOverlay_->raise();
    }
    dropOverlay_->setVisible(targeted);
}

void RootView::placeDropOverlay() {
    // The overlay is the window's rectangle shrunk by the inset on every side.
    dropOverlay_->setGeometry(
        rect().adjusted(kDropOverlayInset, kDropOverlayInset, -kDropOverlayInset, -kDropOverlayInset));
}

void RootView::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The previous size class is passed in along with the width; the overlay is re-placed so it
    // follows the new size.
    setHorizontalSizeClass(sizeClassForWidth(width(), horizontalSizeClass_, kWindowSizeClassThresholds));
    placeDropOverlay();
}

} // namespace rythmora
