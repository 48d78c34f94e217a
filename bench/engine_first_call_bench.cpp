// The first analysis in a fresh process: every iteration starts the probe (engine_first_call_probe.cpp)
// as a new process, which analyses the 24-hour recording once; the time is what the probe measured
// around hrv_core_analyze alone (start-up and reading the file excluded). Nothing of an earlier
// iteration can help: the cache, the working storage and the helper threads die with each probe.
#include "hrv_core.h"
#include "tests/support/recordings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Nanoseconds the probe reported, or -1.
long long probe(const std::string &recording, int32_t level) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string level_text = std::to_string(level);
    char *const argv[] = {const_cast<char *>(RYTHMORA_FIRST_CALL_PROBE),
                          const_cast<char *>(recording.c_str()), const_cast<char *>(level_text.c_str()),
                          nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, RYTHMORA_FIRST_CALL_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::stoll(text);
}

// Argument: level.
void BM_FirstCallInFreshProcess(benchmark::State &state) {
    const std::string recording = rythmora::testsupport::recordingPath("nsr2db_nsr001_24h.txt");
    if (!std::ifstream(recording)) {
        state.SkipWithError("nsr2db_nsr001_24h.txt not found beside the checkout");
        return;
    }
    for (auto _ : state) {
        const long long ns = probe(recording, static_cast<int32_t>(state.range(0)));
        if (ns < 0) {
            state.SkipWithError("the probe failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
    state.SetLabel("nsr2db_nsr001_24h.txt");
}
BENCHMARK(BM_FirstCallInFreshProcess)
    ->ArgName("level")
    ->Arg(HRV_CORE_LEVEL_NONE)
    ->Arg(HRV_CORE_LEVEL_AUTOMATIC)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
