#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace rythmora::testsupport {

namespace {

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "test environment: %s\n", what.c_str());
    std::exit(2);
}

void setVariable(const char *name, const QString &value) {
    if (::setenv(name, QFile::encodeName(value).constData(), 1) != 0) fail(std::string("setenv ") + name);
}

QString makeFolder(const QString &path) {
    if (!QDir().mkpath(path)) fail("cannot create " + path.toStdString());
    return path;
}

} // namespace

IsolatedEnvironment::IsolatedEnvironment(bool withSessionBus) {
    if (!root_.isValid()) fail("no temporary folder");
    const QString base = root_.path();
    const QString home = makeFolder(base + QStringLiteral("/home"));
    setVariable("HOME", home);
    setVariable("XDG_CONFIG_HOME", makeFolder(home + QStringLiteral("/.config")));
    setVariable("XDG_DATA_HOME", makeFolder(home + QStringLiteral("/.local/share")));
    setVariable("XDG_CACHE_HOME", makeFolder(home + QStringLiteral("/.cache")));
    setVariable("XDG_STATE_HOME", makeFolder(home + QStringLiteral("/.local/state")));
    const QString runtime = makeFolder(base + QStringLiteral("/runtime"));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setVariable("XDG_RUNTIME_DIR", runtime);
    // No user-dirs.dirs file: Downloads is $HOME/Downloads, as on a fresh account.
    ::unsetenv("XDG_DOWNLOAD_DIR");
    setVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    ::unsetenv("DBUS_SESSION_BUS_PID");
    if (withSessionBus) {
        startBus();
    } else {
        // Nothing to connect to: a session bus used by mistake fails instead of reaching the desktop.
        setVariable("DBUS_SESSION_BUS_ADDRESS",
                    QStringLiteral("unix:path=") + base + QStringLiteral("/no-bus"));
    }
}

IsolatedEnvironment::~IsolatedEnvironment() {
    if (busPid_ > 0) {
        ::kill(busPid_, SIGTERM);
        int status = 0;
        while (::waitpid(busPid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

QString IsolatedEnvironment::home() const { return root_.path() + QStringLiteral("/home"); }

void IsolatedEnvironment::startBus() {
    // Our own configuration: no service folders, so nothing on the machine can be activated.
    const QString socketDir = makeFolder(root_.path() + QStringLiteral("/bus"));
    const QString configPath = root_.path() + QStringLiteral("/bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) fail("cannot write the bus configuration");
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
    if (::pipe(pipeFds) != 0) fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    // A test that aborts leaves the bus behind; holding the test's error output it would keep
    // CTest waiting for that test forever.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string configArg = "--config-file=" + QFile::encodeName(configPath).toStdString();
    std::string program = "dbus-daemon";
    std::string noFork = "--nofork";
    std::string printAddress = "--print-address=1";
    char *argv[] = {program.data(), const_cast<char *>(configArg.c_str()), noFork.data(), printAddress.data(),
                    nullptr};
    const int spawned = ::posix_spawnp(&busPid_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        busPid_ = -1;
        fail(std::string("cannot start dbus-daemon: ") + std::strerror(spawned));
    }

    std::string address;
    char c = 0;
    while (true) {
        const ssize_t n = ::read(pipeFds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        address.push_back(c);
    }
    ::close(pipeFds[0]);
    if (address.empty()) fail("dbus-daemon printed no address");
    setVariable("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
}

int runQtTests(int argc, char **argv, bool withSessionBus) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs neither a bus nor an application.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    IsolatedEnvironment environment(withSessionBus);
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

} // namespace rythmora::testsupport
