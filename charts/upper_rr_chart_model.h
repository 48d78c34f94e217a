// The upper chart of the monitoring screen without its widgets: what it is handed, and what the
// live chart is built with.
#pragma once

#include "charts/live_rolling_chart_model.h"
#include "model/chart_metric.h"
#include "model/chronogram_marker.h"

#include <QList>
#include <QUuid>

#include <cstdint>

namespace rythmora {

class ClinicalAnalysisSession;

inline constexpr double kLiveChartWindowSeconds = 45;

struct UpperChartInput {
    ClinicalAnalysisSession *analysisSession = nullptr; // the displayed record's, or none
    QUuid selectedRecordID = {};
    QList<LiveChartPoint> rrHistory = {};
    QList<ChronogramMarker> liveMarkers = {};
    int64_t instantaneousBPM = 0;
    bool isMarkerPlacementArmed = false;
    ChartMetric metric = ChartMetric::rr;
};

// What the live chart is built with: the window is always 45 seconds.
LiveChartInput liveChartInput(const UpperChartInput &input);

} // namespace rythmora
