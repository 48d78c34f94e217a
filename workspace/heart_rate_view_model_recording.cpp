// The recording coordinator's states as the window follows them.
#include "workspace/heart_rate_view_model.h"

namespace rythmora {

void HeartRateViewModel::handleRecordingState(const RecordingSessionState &state) {
    setIsRecording(state.isRecording());
    setRemainingSeconds(state.remainingSeconds());
    setElapsedSeconds(state.elapsedSeconds());
    // The live view stays in front while a recording runs.
    if (state.isRecording() && selectedRecordID_) select(std::nullopt);
}

} // namespace rythmora
