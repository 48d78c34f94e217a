// Benchmarks run with the C library's allocation defaults, as the application does: memory freed by
// one analysis may go back to the system and cost fresh pages in the next. Set
// RYTHMORA_BENCH_KEEP_FREED_MEMORY=1 to keep freed memory in the process instead, which shows what
// those page faults cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

int main(int argc, char **argv) {
    if (std::getenv("RYTHMORA_BENCH_KEEP_FREED_MEMORY")) {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
