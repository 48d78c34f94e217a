/*
 * Copies the history, metric, live markers and BPM, and fixes the window at
 * kLiveChartWindowSeconds.
 */
#include "charts/upper_rr_chart_model.h"

namespace rythmora {

LiveChartInput liveChartInput(const UpperChartInput &input) {
    return {input.rrHistory, input.metric, input.liveMarkers, kLiveChartWindowSeconds,
            input.instantaneousBPM};
}

} // namespace rythmora
