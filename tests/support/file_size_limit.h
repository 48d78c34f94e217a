// Runs a piece of work as on a full disk: in a forked child whose files cannot grow past a limit
// (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write past it fails with EFBIG instead of ending
// the process. The test process itself is never limited.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace rythmora::testsupport {

struct LimitedRun {
    bool exited = false; // the child ran the work to its end
    std::string report;  // what the work returned, for the parent to check
};

// `work` runs in the child only; what it changes in memory is lost, what it writes to disk stays.
// It returns a text that the parent receives (log lines, alert texts, results).
LimitedRun runWithFileSizeLimit(std::size_t limitBytes, const std::function<std::string()> &work);

// How Qt's files tell a write past the limit: the system's words for EFBIG, in the language the
// process runs in ("File too large" in English, "Fichier trop gros" in French).
QString fileTooLargeText();

} // namespace rythmora::testsupport
