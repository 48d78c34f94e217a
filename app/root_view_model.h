// The main window's decisions as plain functions: what the detail column shows, which strap the
// monitoring screen is titled with, the placeholders' contents, the column toggles, the window
// title and what an export starts from.
#pragma once

#include "model/strap_acquisition_state.h"
#include "report/report_export.h"
#include "views/size_class.h"
#include "workspace/record_origin.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rythmora {

class ClinicalAnalysisSession;

// ---- Detail column ---------------------------------------------------------------------------

// In the order of the decision: the selected record's analysis, Bluetooth off, the connected
// strap live, a scan that has found nothing yet, no strap. The analysis and the live strap both
// show the monitoring screen, each as a screen of its own.
enum class DetailContent { analysis, bluetoothPlaceholder, live, searchingPlaceholder, noStrapPlaceholder };

struct DetailState {
    bool hasAnalysisSession = false;
    bool isBluetoothEnabled = true;
    bool hasConnectedStrapEntry = false;
    bool isScanning = false;
    bool hasDiscoveredStraps = false;
};

// The first matching case wins.
DetailContent detailContent(const DetailState &state);
bool showsMonitoring(DetailContent content);

// The connected strap as listed, or (missing from the list) a stand-in named by the status line;
// none while no strap is connected.
std::optional<DiscoveredStrap> connectedStrapEntry(const std::optional<QUuid> &connectedStrapID,
                                                   const QList<DiscoveredStrap> &discoveredStraps,
                                                   const QString &statusText);

struct DisplayedRecord {
    QUuid id;
    QString displayName;
};

// What the monitoring screen of an analysis is titled with: the record, else the connected strap,
// else the application's name under a new identifier.
DiscoveredStrap monitoringStrap(const std::optional<DisplayedRecord> &selectedRecord,
                                const std::optional<DiscoveredStrap> &connectedEntry);

enum class PlaceholderAction { none, openInspector, openInspectorProminent };

struct PlaceholderContent {
    QString title;
    QString symbol;
    QString description;
    PlaceholderAction action = PlaceholderAction::none;
};

// Texts looked up. Only for the three placeholders (the monitoring screens give an empty content).
PlaceholderContent placeholderContent(DetailContent content);

// The "Open Inspector" button shows only while the inspector is closed.
bool showsPlaceholderAction(const PlaceholderContent &content, bool isInspectorPresented);

// ---- Columns ---------------------------------------------------------------------------------

enum class ColumnVisibility { all, detailOnly };
enum class SplitColumn { sidebar, detail };

ColumnVisibility toggledColumnVisibility(ColumnVisibility visibility);

// Where a one-column (compact) window goes when the displayed record changes: to the detail for
// a record, nowhere new otherwise. The first display is not a change.
SplitColumn preferredCompactColumnAfterSelection(SplitColumn current,
                                                 const std::optional<QUuid> &newSelection,
                                                 std::optional<SizeClass> horizontalSizeClass);

// The window's width below which the sidebar no longer fits beside the monitoring screen's
// smallest width (240 + 480 points): one column is shown, the detail or the sidebar.
inline constexpr SizeClassThresholds kWindowSizeClassThresholds{720, 760};

// Which columns a window shows: in a compact window only the preferred one; otherwise the detail
// with the sidebar when the visibility asks for all columns.
struct ShownColumns {
    bool sidebar = true;
    bool detail = true;

    friend bool operator==(const ShownColumns &, const ShownColumns &) = default;
};
ShownColumns shownColumns(ColumnVisibility visibility, SplitColumn preferredCompactColumn,
                          std::optional<SizeClass> horizontalSizeClass);

// ---- Window and menu texts -------------------------------------------------------------------

// The window is named after what the detail column shows ("record.txt — Rythmora"), or the
// application alone.
QString windowTitleText(const std::optional<QString> &navigationTitle);

// The sidebar command says what it will do to the window as it is on screen: "Hide Sidebar" while
// the sidebar is shown, "Show Sidebar" while it is not (in a one-column window, while the detail
// is shown in its place).
QString sidebarCommandTitle(ColumnVisibility visibility, SplitColumn preferredCompactColumn,
                            std::optional<SizeClass> horizontalSizeClass);
QString inspectorCommandTitle(bool isInspectorPresented);

// ---- Export ----------------------------------------------------------------------------------

// The export is offered exactly while a record's analysis is on display.
bool hasExportAction(bool hasAnalysisSession, bool hasSelectedRecord);

// A new request (new identifier) with the session's report and factors as they are now, and its
// markers chosen and timed for the report.
ReportExportContext makeReportExportContext(const ClinicalAnalysisSession &session, RecordOrigin origin);

} // namespace rythmora
