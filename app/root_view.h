// The main window: the recent-files sidebar, the detail column and the strap inspector side by
// side, with the toolbar above them. It owns the window's view model and decides what the detail
// column shows (a record's analysis, the live strap, or a placeholder), shows the recording alert,
// offers the report export, takes the open-file requests of the application and files dropped
// anywhere on it.
//
// The sidebar, the monitoring screen, the inspector, the two toolbar views and the export sheet
// are hosted: each is built by a factory the application hands in, and an empty slot stands in
// for a view that is not given. A hosted view builds on this window (its view model, its
// monitoring strap) and on the view model's signals.
//
// Closing it (the Quit command too) while a recording runs asks whether to stop and save the
// recording, discard it or stay.
//
// The window follows the view model as soon as it announces a change the window shows (every
// change is announced once it is stored).
#pragma once

#include "app/root_view_model.h"
#include "model/strap_acquisition_state.h"
#include "report/report_export.h"
#include "views/size_class.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QVariantAnimation;

namespace rythmora {

class AlertPresenter;
class AppNotifications;
class EmptyStateView;
class HeartRateViewModel;
class PreferencesStore;

class RootView : public QMainWindow {
    Q_OBJECT

  public:
    using ViewModelFactory = std::function<std::unique_ptr<HeartRateViewModel>(RootView &window)>;
    using SlotFactory = std::function<QWidget *(RootView &window, QWidget *parent)>;
    // Opens the export sheet for the request; the sheet calls reportExportDismissed() when it closes.
    using ReportExportPresenter = std::function<void(RootView &window, const ReportExportContext &context)>;

    struct HostedViews {
        SlotFactory sidebar;
        // Built anew whenever the detail column turns to an analysis or to the live strap; it
        // reads monitoringStrap() and follows monitoringStrapChanged().
        SlotFactory monitoring;
        SlotFactory inspector;
        SlotFactory statusToolbarItem;
        SlotFactory recordingToolbarItem;
        ReportExportPresenter reportExport;
    };

    // Object names of the window's parts, for tests and accessibility tools.
    static constexpr const char *kObjectName = "mainWindow";
    static constexpr const char *kSplitterName = "mainSplitter";
    static constexpr const char *kSidebarSlotName = "sidebarSlot";
    static constexpr const char *kDetailStackName = "detailStack";
    static constexpr const char *kPlaceholderName = "detailPlaceholder";
    static constexpr const char *kMonitoringSlotName = "monitoringSlot";
    static constexpr const char *kInspectorSlotName = "inspectorSlot";
    static constexpr const char *kToolbarName = "mainToolbar";
    static constexpr const char *kDropOverlayName = "dropOverlay";
    static constexpr const char *kOpenInspectorName = "openInspectorButton";
    static constexpr const char *kOpenInspectorProminentName = "openInspectorProminentButton";
    // The toolbar's actions.
    static constexpr const char *kToggleSidebarName = "toggleSidebarButton";
    static constexpr const char *kImportName = "importButton";
    static constexpr const char *kStatusSlotName = "statusToolbarSlot";
    static constexpr const char *kRecordingSlotName = "recordingToolbarSlot";
    static constexpr const char *kExportName = "exportButton";
    static constexpr const char *kToggleInspectorName = "toggleInspectorButton";

    static constexpr int kSidebarAnimationMs = 200;
    static constexpr int kDropOverlayInset = 8;
    static constexpr int kDropOverlayCornerRadius = 12;
    static constexpr int kDropOverlayLineWidth = 3;

    // alerts: where the recording alert is shown (message boxes over this window when null);
    // notifications: the application's open requests (none in tests that do not need them).
    RootView(const ViewModelFactory &makeViewModel, PreferencesStore &preferences, HostedViews hosted = {},
             std::shared_ptr<AlertPresenter> alerts = nullptr, AppNotifications *notifications = nullptr,
             QWidget *parent = nullptr);
    ~RootView() override;

    HeartRateViewModel &viewModel() const { return *viewModel_; }
    PreferencesStore &preferences() const { return preferences_; }

    ColumnVisibility columnVisibility() const { return columnVisibility_; }
    SplitColumn preferredCompactColumn() const { return preferredCompactColumn_; }
    std::optional<SizeClass> horizontalSizeClass() const { return horizontalSizeClass_; }
    // The window's own class follows its width (kWindowSizeClassThresholds) at every resize; set
    // here, it holds until the next resize. In a compact window only preferredCompactColumn() is
    // shown: the sidebar gives way to the detail once a record is picked.
    void setHorizontalSizeClass(std::optional<SizeClass> sizeClass);
    DetailContent detailContent() const { return detailContent_; }
    // The strap the monitoring screen is titled with while it is shown.
    const std::optional<DiscoveredStrap> &monitoringStrap() const { return monitoringStrap_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    const std::optional<ReportExportContext> &exportContext() const { return exportContext_; }

    // The export offered to the menu: present exactly while a record's analysis is displayed.
    bool hasExportAction() const { return hasExportAction_; }

    // Reads the view model now, as every announced change it shows does.
    void refresh();

    // Closing while a recording runs asks first, over this window: these are its answers' indexes.
    static constexpr int kStopAndSaveAnswer = 0;
    static constexpr int kDiscardAnswer = 1;
    static constexpr int kCancelQuitAnswer = 2;
    // Ends a running recording and saves it, without asking (the end of the desktop session).
    void stopAndSaveRecordingNow();

  public slots:
    // Shows or hides the sidebar, animated.
    void toggleSidebar();
    void toggleInspector();
    // Builds a new request from the displayed analysis and opens the sheet; nothing without one.
    void presentReportExport();
    void reportExportDismissed();

  signals:
    void exportActionChanged(bool available);
    // The columns on screen changed, or the visibility the two-column layout keeps for them.
    void shownColumnsChanged();
    void inspectorPresentedChanged(bool presented);
    void monitoringStrapChanged(const rythmora::DiscoveredStrap &strap);
    // The user closed the window.
    void closed();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    class DropOverlay;

    void buildColumns();
    void buildToolbar();
    QWidget *makeMonitoringStandIn();
    QWidget *hostedOrEmpty(const SlotFactory &factory, const char *slotName, QWidget *parent);
    void showDetail(DetailContent content);
    void showInspector(bool presented);
    void setColumnVisibility(ColumnVisibility visibility, bool animated);
    // Shows the columns the size class, the visibility and the preferred compact column ask for.
    void applyShownColumns();
    int currentSidebarWidth() const;
    // The sidebar at this width, the inspector at its width when shown, the detail the rest.
    void applyColumnSizes(int sidebar);
    void columnsMovedByUser();
    void presentRecordingAlertIfNeeded();
    // "Stop and save", "discard" or stay; the first two close the window once the recording is done.
    void askAboutRunningRecording();
    void setDropTargeted(bool targeted);
    void placeDropOverlay();

    PreferencesStore &preferences_;
    HostedViews hosted_;
    std::shared_ptr<AlertPresenter> alerts_;
    std::unique_ptr<HeartRateViewModel> viewModel_;

    QSplitter *splitter_ = nullptr;
    QWidget *sidebarSlot_ = nullptr;
    QStackedWidget *detailStack_ = nullptr;
    EmptyStateView *placeholder_ = nullptr;
    QWidget *monitoringSlot_ = nullptr;
    QPointer<QWidget> monitoring_;
    QWidget *inspectorSlot_ = nullptr;
    QToolBar *toolbar_ = nullptr;
    QAction *exportButton_ = nullptr;
    DropOverlay *dropOverlay_ = nullptr;
    QVariantAnimation *sidebarAnimation_ = nullptr;

    ColumnVisibility columnVisibility_ = ColumnVisibility::all;
    SplitColumn preferredCompactColumn_ = SplitColumn::detail;
    std::optional<SizeClass> horizontalSizeClass_;
    bool isDropTargeted_ = false;
    std::optional<ReportExportContext> exportContext_;

    // What the window showed at its last refresh.
    bool hasRefreshed_ = false;
    DetailContent detailContent_ = DetailContent::noStrapPlaceholder;
    std::optional<DiscoveredStrap> monitoringStrap_;
    std::optional<QUuid> lastSelectedRecordID_;
    bool hasExportAction_ = false;
    bool inspectorShown_ = false;
    // The alert on screen, so that the same one is not shown twice.
    std::optional<QUuid> presentedAlertID_;
    bool isAskingAboutRecording_ = false;
    int sidebarWidth_ = 240;
    int inspectorWidth_ = 280;
};

} // namespace rythmora
