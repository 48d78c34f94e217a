// Placeholder until the coherence analysis lands: validates and answers degraded.
#include "../hrv_core.h"

#include <cstring>

extern "C" {

hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *input,
                                               hrv_core_coherence_result *result) {
    if (!input || !result || (input->acc_count > 0 && !input->acc_samples) ||
        (input->ecg_count > 0 && !input->ecg_samples) || (input->rr_count > 0 && !input->rr_ms) ||
        !(input->sample_rate_hz > 0))
        return HRV_CORE_INVALID_ARGUMENT;
    std::memset(result, 0, sizeof(*result));
    result->is_degraded = 1;
    return HRV_CORE_OK;
}

void hrv_core_respiration_coherence_free(hrv_core_coherence_result *result) {
    if (!result) return;
    std::memset(result, 0, sizeof(*result));
}

} // extern "C"
