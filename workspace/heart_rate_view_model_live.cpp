// Live data from the strap: the measurements and the sample batches of a running recording.
#include "workspace/heart_rate_view_model.h"

namespace rythmora {

void HeartRateViewModel::handleMeasurement(const QList<double> &rrIntervals) {
    // The recording coordinator keeps what a running recording can use.
    recordingCoordinator_->record(rrIntervals);
}

template <typename Sample>
void HeartRateViewModel::appendSamples(const QList<Sample> &samples, QList<Sample> &buffer) {
    if (isRecording_) buffer.append(samples);
}

template void HeartRateViewModel::appendSamples(const QList<AccSample> &, QList<AccSample> &);
template void HeartRateViewModel::appendSamples(const QList<EcgSample> &, QList<EcgSample> &);

} // namespace rythmora
