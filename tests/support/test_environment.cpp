/*
 * Points HOME and the XDG folders at subfolders of a fresh temporary folder and selects the
 * offscreen platform. It then either starts a private bus daemon or points the session bus address
 * at a socket path that nothing serves. runQtTests builds this environment before the application
 * object and lets it outlive that object, so the folders and bus exist for the whole life of the
 * application. Any setup failure ends the process with status 2.
 */
#include "tests/support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rythmora::testsupport {

namespace {

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "test environment: %s\n", what.c_str());
    std::exit(2);
}

void setVariable(const char *name, const QString &value) {
    // QFile::encodeName gives the bytes the file system expects for the path.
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
    // The XDG base directory rules require the runtime folder to be accessible by its owner only,
    // and Qt warns when it is not.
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

IsolatedEnvironment::~IsolatedEnvironment() = default;

// Rebuilds the same path that the constructor created.
QString IsolatedEnvironment::home() const { return root_.path() + QStringLiteral("/home"); }

void IsolatedEnvironment::startBus() {
    if (!bus_.start()) fail("cannot start dbus-daemon");
    setVariable("DBUS_SESSION_BUS_ADDRESS", bus_.address());
}

int runQtTests(int argc, char **argv, bool withSessionBus, TestApplication application) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs neither a bus nor an application.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Built only after list_tests is handled, so listing the tests creates no folders and starts
    // no daemon.
    IsolatedEnvironment environment(withSessionBus);
    int result = 0;
    if (application == TestApplication::widgets) {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    } else {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

} // namespace rythmora::testsupport
