// Benchmarks run with the allocation settings the application uses: freed memory is kept by the
// process instead of being returned to the system after every analysis, so repeated analyses
// (a cutoff drag re-runs one per pointer move) do not pay for fresh pages each time.
// Set RYTHMORA_BENCH_SYSTEM_MALLOC=1 to measure with the C library's defaults instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

int main(int argc, char **argv) {
    if (!std::getenv("RYTHMORA_BENCH_SYSTEM_MALLOC")) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
