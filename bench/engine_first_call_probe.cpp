// One analysis in a process of its own: what opening a record costs right after the application
// starts, before anything has been kept (no cache, no working storage, no helper thread, cold
// pages). Reads the recording untimed, then prints the nanoseconds hrv_core_analyze took.
// Run by BM_FirstCallInFreshProcess (engine_first_call_bench.cpp).
#include "hrv_core.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s recording level\n", argv[0]);
        return 2;
    }
    std::vector<double> rr;
    std::ifstream in(argv[1]);
    for (double v; in >> v;)
        rr.push_back(v);
    if (rr.size() < 2) return 3;
    hrv_core_analysis_input input{};
    input.rr_ms = rr.data();
    input.rr_count = rr.size();
    input.correction_level = std::atoi(argv[2]);
    input.demographics = {2, 40, 0};
    input.cutoffs = {0.04, 0.15, 0.40};
    hrv_core_analysis_result result{};
    const auto start = std::chrono::steady_clock::now();
    const hrv_core_status status = hrv_core_analyze(&input, &result);
    const auto end = std::chrono::steady_clock::now();
    if (status != HRV_CORE_OK) return 4;
    hrv_core_free(&result);
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
    return 0;
}
