#include "app/hosted_views.h"

#include "app/recent_files_sidebar.h"
#include "app/recording_controls.h"
#include "app/status_toolbar_button.h"
#include "app/strap_inspector.h"
#include "report/report_export_sheet.h"
#include "views/monitoring_view.h"
#include "workspace/heart_rate_view_model.h"

#include <QPointer>

namespace rythmora {

QWidget *makeSidebarView(RootView &window, QWidget *parent, const HostedViewServices &services) {
    // Both services are dereferenced below, so either one missing means no sidebar.
    if (!services.alerts || !services.revealer) return nullptr;
    return new RecentFilesSidebar(window.viewModel(), *services.alerts, *services.revealer, parent);
}

QWidget *makeMonitoringView(RootView &window, QWidget *parent, const HostedViewServices &services) {
    if (!services.preferences) return nullptr;
    // Built at the width the detail column has now, so that a screen shown at once in a narrow
    // window is not built twice; from then on it follows its own width.
    std::optional<SizeClass> sizeClass;
    // A hidden or absent parent gives no size class, and the view then works one out itself; a
    // visible one is measured at its current width.
    if (parent && parent->isVisible())
        sizeClass = sizeClassForWidth(parent->width(), std::nullopt, kMonitoringSizeClassThresholds);
    auto *view = new MonitoringView(window.viewModel(), *services.preferences, sizeClass, parent);
    view->followAvailableWidth();
    // The strap current now is applied first, and the connection below carries later changes; with
    // no strap the view keeps its own title.
    if (const auto &strap = window.monitoringStrap()) view->setStrap(*strap);
    // The view is the connection's context, so the connection ends when the view is deleted.
    QObject::connect(&window, &RootView::monitoringStrapChanged, view, &MonitoringView::setStrap);
    return view;
}

QWidget *makeInspectorView(RootView &window, QWidget *parent, const HostedViewServices &) {
    return new StrapInspectorView(window.viewModel(), parent);
}

QWidget *makeStatusToolbarItem(RootView &window, QWidget *parent, const HostedViewServices &) {
    // Captures the window by reference, so the button must not outlive the window.
    return new StatusToolbarButton(
        window.viewModel(), [&window] { window.toggleInspector(); }, parent);
}

QWidget *makeRecordingToolbarItem(RootView &window, QWidget *parent, const HostedViewServices &) {
    return new RecordingToolbarAction(window.viewModel(), parent);
}

bool presentReportExportSheet(RootView &window, const ReportExportContext &context,
                              const HostedViewServices &services) {
    // Every service the sheet needs is dereferenced below; any missing one means no sheet, and the
    // caller is told with false.
    if (!services.preferences || !services.fileChooser || !services.mailComposer || !services.alerts)
        return false;
    // The dismissal callback may run after the window is gone; the guard makes it do nothing then.
    QPointer<RootView> owner(&window);
    openReportExportSheet(&window, context,
                          {*services.preferences,
                           *services.fileChooser,
                           *services.mailComposer,
                           *services.alerts,
                           {},
                           services.mailAttachments},
                          [owner] {
                              if (owner) owner->reportExportDismissed();
                          });
    return true;
}

RootView::HostedViews makeHostedViews(const HostedViewServices &services) {
    RootView::HostedViews hosted;
    hosted.sidebar = [services](RootView &window, QWidget *parent) {
        return makeSidebarView(window, parent, services);
    };
    hosted.monitoring = [services](RootView &window, QWidget *parent) {
        return makeMonitoringView(window, parent, services);
    };
    hosted.inspector = [services](RootView &window, QWidget *parent) {
        return makeInspectorView(window, parent, services);
    };
    hosted.statusToolbarItem = [services](RootView &window, QWidget *parent) {
        return makeStatusToolbarItem(window, parent, services);
    };
    hosted.recordingToolbarItem = [services](RootView &window, QWidget *parent) {
        return makeRecordingToolbarItem(window, parent, services);
    };
    // When no sheet opens, the window is told at once that the export is over, so it is never left
    // waiting for a sheet that does not exist.
    hosted.reportExport = [services](RootView &window, const ReportExportContext &context) {
        if (!presentReportExportSheet(window, context, services)) window.reportExportDismissed();
    };
    return hosted;
}

} // namespace rythmora
