/*
 * Runs a dbus-daemon of its own inside a temporary directory. start() writes a session-type config
 * that listens on a socket folder there, spawns the daemon with its standard output piped back and
 * takes the first line it prints as the bus address. pause() and resume() send SIGSTOP and SIGCONT
 * and track the state in paused_. The destructor continues a paused daemon before terminating it
 * and then reaps it. address() is empty until start() succeeds.
 */
#include "tests/support/bus_daemon.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the daemon inherits the test process's environment.
extern char **environ;

namespace rythmora::testsupport {

PrivateBusDaemon::~PrivateBusDaemon() {
    if (pid_ <= 0) return;
    // A stopped process holds SIGTERM pending, so without SIGCONT the waitpid below would block
    // for good.
    if (paused_) ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Retries when a signal interrupts the wait. Reaping leaves no zombie behind.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool PrivateBusDaemon::start() {
    // QTemporaryDir can fail to create its folder, and nothing works without it.
    if (!root_.isValid()) return false;
    const QString socketDir = root_.path() + QStringLiteral("/bus");
    if (!QDir().mkpath(socketDir)) return false;
    const QString configPath = root_.path() + QStringLiteral("/bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) return false;
    // The policy lets any client own any name and send anywhere.
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(socketDir)
            .toUtf8());
    config.close();

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end. Both original descriptors are closed
    // there, so only fd 1 holds the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    // A test that aborts leaves the bus behind; holding the test's error output it would keep
    // CTest waiting for that test forever.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string configArg = "--config-file=" + QFile::encodeName(configPath).toStdString();
    std::string program = "dbus-daemon";
    std::string noFork = "--nofork";
    // Tells the daemon to print its address on fd 1, which is the pipe.
    std::string printAddress = "--print-address=1";
    // argv needs non-const char pointers. The strings outlive the spawn call that reads them.
    char *argv[] = {program.data(), const_cast<char *>(configArg.c_str()), noFork.data(), printAddress.data(),
                    nullptr};
    const int spawned = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        // Cleared so the destructor signals and waits for no process.
        pid_ = -1;
        ::close(pipeFds[0]);
        return false;
    }

    std::string address;
    char c = 0;
    // Reads one byte at a time up to the newline. End-of-file or an error stops with what was
    // read, and an empty address makes start() fail.
    while (true) {
        const ssize_t n = ::read(pipeFds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        address.push_back(c);
    }
    ::close(pipeFds[0]);
    address_ = QString::fromStdString(address);
    return !address_.isEmpty();
}

void PrivateBusDaemon::pause() {
    // paused_ changes only when the signal was sent, so resume() and the destructor act on the
    // real state.
    if (pid_ > 0 && !paused_ && ::kill(pid_, SIGSTOP) == 0) paused_ = true;
}

void PrivateBusDaemon::resume() {
    if (pid_ > 0 && paused_ && ::kill(pid_, SIGCONT) == 0) paused_ = false;
}

} // namespace rythmora::testsupport
