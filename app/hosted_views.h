// The views the main window hosts, built in one place: each slot has its own function below, which
// returns the widget for that slot, or null to leave the window's stand-in (an empty place named
// "<slot>Empty", or for the detail column a placeholder naming the displayed record).
#pragma once

#include "app/root_view.h"

#include <memory>

class QWidget;

namespace rythmora {

class AlertPresenter;
class FileChooser;
class FileRevealer;
class MailAttachmentStore;
class MailComposer;
class PreferencesStore;

// What the hosted views are built with; everything must outlive the main window.
struct HostedViewServices {
    PreferencesStore *preferences = nullptr;
    std::shared_ptr<AlertPresenter> alerts;
    FileRevealer *revealer = nullptr;
    FileChooser *fileChooser = nullptr;
    MailComposer *mailComposer = nullptr;
    // The private folders of the report's mail attachments; the default store when null.
    std::shared_ptr<const MailAttachmentStore> mailAttachments;
};

// Sidebar column (object name of the slot: "sidebarSlot").
QWidget *makeSidebarView(RootView &window, QWidget *parent, const HostedViewServices &services);
// Detail column while an analysis or the live strap is shown ("monitoringSlot"); the screen takes
// its title from window.monitoringStrap() and follows RootView::monitoringStrapChanged.
QWidget *makeMonitoringView(RootView &window, QWidget *parent, const HostedViewServices &services);
// Trailing column ("inspectorSlot").
QWidget *makeInspectorView(RootView &window, QWidget *parent, const HostedViewServices &services);
// Toolbar items ("statusToolbarSlot", "recordingToolbarSlot"); the status item's inspector toggle
// is RootView::toggleInspector.
QWidget *makeStatusToolbarItem(RootView &window, QWidget *parent, const HostedViewServices &services);
QWidget *makeRecordingToolbarItem(RootView &window, QWidget *parent, const HostedViewServices &services);
// Opens the export sheet over the window; its closing must call window.reportExportDismissed().
// Returns false when there is no sheet to open.
bool presentReportExportSheet(RootView &window, const ReportExportContext &context,
                              const HostedViewServices &services);

// All of the above, as the window's factories.
RootView::HostedViews makeHostedViews(const HostedViewServices &services);

} // namespace rythmora
