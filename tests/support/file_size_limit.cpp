/*
 * Runs a callback in a forked child under a lowered RLIMIT_FSIZE soft limit and passes its
 * returned text to the parent through a pipe. The parent reads the pipe to end of file before it
 * reaps the child, so a long report cannot block the child.
 */
#include "tests/support/file_size_limit.h"

#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rythmora::testsupport {

namespace {

void writeWhole(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write that fails or writes nothing ends the loop, and the rest of the text is not
        // sent.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

LimitedRun runWithFileSizeLimit(std::size_t limitBytes, const std::function<std::string()> &work) {
    int channel[2];
    if (::pipe(channel) != 0) return {false, "pipe: " + std::string(std::strerror(errno))};
    const pid_t child = ::fork();
    if (child < 0) return {false, "fork: " + std::string(std::strerror(errno))};
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes. A limitBytes above the hard limit makes setrlimit fail, and
        // the child then ends with status 2.
        limit.rlim_cur = limitBytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        // The pipe is no file: its writes are not limited.
        writeWhole(channel[1], work());
        ::close(channel[1]);
        // No exit handlers: they belong to the parent (and its leak check).
        ::_exit(0);
    }
    ::close(channel[1]);
    LimitedRun run;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, or one that exits with 2 after setrlimit fails, gives false.
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

QString fileTooLargeText() { return qt_error_string(EFBIG); }

} // namespace rythmora::testsupport
