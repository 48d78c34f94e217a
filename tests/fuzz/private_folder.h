// A fuzz target's own folder, in memory (/dev/shm) where there is some, made on first use and
// removed when the process exits; optionally the home of the process, so that nothing of the
// user's is read or touched.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace rythmora::fuzzing {

// The folder's path; `name` goes into the folder's name. One folder per process.
inline const QString &privateFolder(const char *name) {
    static QTemporaryDir *dir = nullptr;
    static const QString path = [name] {
        const QString pattern = QStringLiteral("/rythmora-%1-fuzz-XXXXXX").arg(QLatin1String(name));
        dir = new QTemporaryDir(
            (QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
            pattern);
        if (!dir->isValid()) {
            std::fprintf(stderr, "no private folder for the fuzz target\n");
            std::abort();
        }
        std::atexit([] { dir->remove(); });
        return dir->path();
    }();
    return path;
}

// Points HOME and the XDG folders into subfolders of the private folder. Before the application
// object is created.
inline void isolateHome(const char *name) {
    const QString root = privateFolder(name);
    const auto set = [&root](const char *variable, const char *sub) {
        const QString path = root + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        qputenv(variable, path.toUtf8());
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_DATA_HOME", "data");
    set("XDG_CACHE_HOME", "cache");
    set("XDG_STATE_HOME", "state");
    set("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace rythmora::fuzzing
