/*
 * Pure functions over values passed in, keeping no state between calls. detailContent picks what
 * the detail column holds. For the analysis and the live strap, showsMonitoring is true and
 * monitoringStrap, fed by connectedStrapEntry's result, gives the strap to title the screen with.
 * For the three placeholders, placeholderContent gives the texts and showsPlaceholderAction
 * decides on the button. The column, title and export helpers read only their arguments.
 */
#include "app/root_view_model.h"

#include "session/clinical_analysis_session.h"
#include "ui/formatting.h"

namespace rythmora {

// Order matters: an analysis wins even with Bluetooth off, and a connected strap wins over a scan.
// Example: Bluetooth on, nothing connected and scanning with zero straps found gives
// searchingPlaceholder. Once one strap is found, still scanning, it falls through to
// noStrapPlaceholder.
DetailContent detailContent(const DetailState &state) {
    if (state.hasAnalysisSession) return DetailContent::analysis;
    if (!state.isBluetoothEnabled) return DetailContent::bluetoothPlaceholder;
    if (state.hasConnectedStrapEntry) return DetailContent::live;
    if (state.isScanning && !state.hasDiscoveredStraps) return DetailContent::searchingPlaceholder;
    return DetailContent::noStrapPlaceholder;
}

bool showsMonitoring(DetailContent content) {
    return content == DetailContent::analysis || content == DetailContent::live;
}

std::optional<DiscoveredStrap> connectedStrapEntry(const std::optional<QUuid> &connectedStrapID,
                                                   const QList<DiscoveredStrap> &discoveredStraps,
                                                   const QString &statusText) {
    if (!connectedStrapID) return std::nullopt;
    // Linear scan by id; if the list holds the same id twice, the first entry wins.
    for (const DiscoveredStrap &strap : discoveredStraps) {
        if (strap.id == *connectedStrapID) return strap;
    }
    return DiscoveredStrap{*connectedStrapID, statusText, 0};
}

DiscoveredStrap monitoringStrap(const std::optional<DisplayedRecord> &selectedRecord,
                                const std::optional<DiscoveredStrap> &connectedEntry) {
    // A record always outranks the connected strap; its id and display name become the strap's id
    // and name.
    if (selectedRecord) return DiscoveredStrap{selectedRecord->id, selectedRecord->displayName, 0};
    if (connectedEntry) return *connectedEntry;
    // Each call here makes a fresh random identifier, so two calls with neither input give
    // different ids.
    return DiscoveredStrap{QUuid::createUuid(), localizedText("Rythmora"), 0};
}

PlaceholderContent placeholderContent(DetailContent content) {
    switch (content) {
    case DetailContent::bluetoothPlaceholder:
        return {localizedText("Bluetooth disabled"),
                QStringLiteral("antenna.radiowaves.left.and.right.slash"),
                localizedText("Enable Bluetooth to search for and connect to a heart rate strap."),
                PlaceholderAction::none};
    case DetailContent::searchingPlaceholder:
        return {localizedText("Searching for straps…"), QStringLiteral("waveform.path.ecg"),
                localizedText("Make sure your Polar strap is worn and the electrodes are moistened."),
                PlaceholderAction::openInspector};
    case DetailContent::noStrapPlaceholder:
        return {localizedText("No Strap Connected"), QStringLiteral("heart.text.square"),
                localizedText("Select or connect a heart rate strap from the inspector to start monitoring."),
                PlaceholderAction::openInspectorProminent};
    // The monitoring contents leave the switch and get a default content: empty texts and
    // PlaceholderAction::none, so showsPlaceholderAction is false for them.
    case DetailContent::analysis:
    case DetailContent::live:
        break;
    }
    return {};
}

bool showsPlaceholderAction(const PlaceholderContent &content, bool isInspectorPresented) {
    return content.action != PlaceholderAction::none && !isInspectorPresented;
}

ColumnVisibility toggledColumnVisibility(ColumnVisibility visibility) {
    return visibility == ColumnVisibility::detailOnly ? ColumnVisibility::all : ColumnVisibility::detailOnly;
}

ShownColumns shownColumns(ColumnVisibility visibility, SplitColumn preferredCompactColumn,
                          std::optional<SizeClass> horizontalSizeClass) {
    // A compact layout ignores the visibility and shows one column, the preferred one. Examples:
    // compact with sidebar preferred gives {true, false}; a wide window with detailOnly gives
    // {false, true}.
    if (isCompactLayout(horizontalSizeClass))
        return {preferredCompactColumn == SplitColumn::sidebar,
                preferredCompactColumn == SplitColumn::detail};
    return {visibility == ColumnVisibility::all, true};
}

SplitColumn preferredCompactColumnAfterSelection(SplitColumn current,
                                                 const std::optional<QUuid> &newSelection,
                                                 std::optional<SizeClass> horizontalSizeClass) {
    // Only a present selection in a compact layout moves to the detail; a cleared selection or a
    // wide window keeps the current column.
    if (newSelection && isCompactLayout(horizontalSizeClass)) return SplitColumn::detail;
    return current;
}

QString windowTitleText(const std::optional<QString> &navigationTitle) {
    QString application = localizedText("Rythmora");
    // A missing, blank or whitespace-only title, or one equal to the application's name, gives the
    // name alone, so it never reads "Rythmora — Rythmora".
    if (!navigationTitle || navigationTitle->trimmed().isEmpty() || *navigationTitle == application)
        return application;
    return formatKey("%@ — Rythmora", *navigationTitle);
}

QString sidebarCommandTitle(ColumnVisibility visibility, SplitColumn preferredCompactColumn,
                            std::optional<SizeClass> horizontalSizeClass) {
    // Derived from the shown columns, not the visibility alone: in a compact window showing the
    // detail it reads "Show Sidebar" even when the visibility is all.
    return shownColumns(visibility, preferredCompactColumn, horizontalSizeClass).sidebar
               ? localizedText("Hide Sidebar")
               : localizedText("Show Sidebar");
}

QString inspectorCommandTitle(bool isInspectorPresented) {
    return isInspectorPresented ? localizedText("Hide Inspector") : localizedText("Show Inspector");
}

bool hasExportAction(bool hasAnalysisSession, bool hasSelectedRecord) {
    return hasAnalysisSession && hasSelectedRecord;
}

ReportExportContext makeReportExportContext(const ClinicalAnalysisSession &session, RecordOrigin origin) {
    // Each call takes a fresh identifier, so two exports of the same session are distinct
    // requests.
    return ReportExportContext{QUuid::createUuid(), session.report(), session.confoundingFactors(),
                               session.reportMarkers(), origin};
}

} // namespace rythmora
