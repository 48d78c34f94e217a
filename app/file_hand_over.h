// Files handed to the application: the command line of this launch, and the files of later
// launches, which pass them to the instance already running (single_instance.h) instead of opening
// a second window.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace rythmora {

// ---- Command line ----------------------------------------------------------------------------

// The absolute local path a command-line argument names: a path (relative ones against the
// working folder) or a file: URL, as desktops pass either. Empty arguments and other URL schemes
// name none.
std::optional<QString> handedOverFilePath(const QString &argument, const QString &workingDirectory);

// Every argument that names a file, in order (the program's own name excluded by the caller).
QStringList handedOverFilePaths(const QStringList &arguments, const QString &workingDirectory);

// ---- Message from a later launch -------------------------------------------------------------

// A magic line, the payload's length as four big-endian bytes, then each path followed by a NUL
// (the one byte a Linux path cannot hold).
inline constexpr char kForwardMagic[] = "RYTHMORA-OPEN/1\n";
inline constexpr qsizetype kForwardMagicSize = sizeof(kForwardMagic) - 1;
inline constexpr qsizetype kForwardHeaderSize = kForwardMagicSize + 4;
// Far above any real hand-over (a thousand long paths), small enough to refuse a flood unread.
inline constexpr qsizetype kMaxForwardPayloadBytes = 1 << 20;

QByteArray encodeForwardedFiles(const QStringList &paths);

enum class ForwardedMessageStatus {
    incomplete, // a prefix of a valid message: wait for more
    complete,
    invalid, // not our message, or a payload above the limit: drop the connection
};

struct ForwardedFiles {
    ForwardedMessageStatus status = ForwardedMessageStatus::incomplete;
    // Absolute paths only, in order; other entries are refused and counted.
    QStringList paths;
    int refused = 0;
    qsizetype messageSize = 0; // bytes the complete message took
};

// Reads the bytes received so far.
ForwardedFiles decodeForwardedFiles(const QByteArray &received);

// Whether one entry of a message is a path the application may open: absolute, and bytes that
// decode to a path and back unchanged (what encodeName wrote).
bool isAcceptableForwardedPath(const QByteArray &entry);

} // namespace rythmora
