// Placeholder until the breathing analysis lands: validates and answers method none.
#include "../hrv_core.h"

#include <cstring>

extern "C" {

hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *input,
                                             hrv_core_respiration_result *result) {
    if (!input || !result || (input->acc_count > 0 && !input->acc_samples) ||
        (input->ecg_count > 0 && !input->ecg_samples))
        return HRV_CORE_INVALID_ARGUMENT;
    std::memset(result, 0, sizeof(*result));
    result->spectral_temporal_delta_cpm = -1;
    result->selected_axis = -1;
    return HRV_CORE_OK;
}

void hrv_core_respiration_free(hrv_core_respiration_result *result) {
    if (!result) return;
    std::memset(result, 0, sizeof(*result));
}

} // extern "C"
