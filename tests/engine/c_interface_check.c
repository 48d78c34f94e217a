/* The public header must stay plain C: this file is compiled as C and linked with the engine. */
#include "hrv_core.h"

#include <string.h>

int hrv_core_c_interface_check(void) {
    hrv_core_analysis_input input;
    hrv_core_analysis_result result;
    double rr[3] = {800.0, 810.0, 790.0};
    hrv_core_status status;
    memset(&input, 0, sizeof input);
    memset(&result, 0, sizeof result);
    input.rr_ms = rr;
    input.rr_count = 3;
    input.cutoffs.vlf_lf_hz = 0.04;
    input.cutoffs.lf_hf_hz = 0.15;
    input.cutoffs.hf_vhf_hz = 0.40;
    status = hrv_core_analyze(&input, &result);
    hrv_core_free(&result);
    return (int)status;
}
