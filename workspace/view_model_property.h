// What a change of the window's view model (or of one of its parts) concerns.
#pragma once

namespace rythmora {

enum class ViewModelProperty {
    // The strap.
    statusText,
    connectedStrapID,
    canReconnect,
    isBluetoothEnabled,
    discoveredStraps,
    isScanning,
    batteryLevel,
    favoriteStrapName,
    isInspectorPresented,
    // The live history and markers.
    rrHistory,
    instantaneousBPM,
    liveMarkers,
    isMarkerPlacementArmed,
    // The recording.
    recordingFolderURL,
    recordingDurationMinutes,
    isRecording,
    remainingSeconds,
    elapsedSeconds,
    recordingAlert,
    // The workspace.
    openedRecords,
    sortOption,
    sortAscending,
    selectedRecordID,
    selectedRecordIDs,
    sessionRRForAnalysis,
    analysisSession,
    // Something the displayed session publishes, already stored there.
    analysisSessionContent,
    importedFileName,
    // Removal.
    pendingSidebarRemoval,
    sidebarRemovalError,
};

} // namespace rythmora
