#include "app/file_hand_over.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace rythmora {

std::optional<QString> handedOverFilePath(const QString &argument, const QString &workingDirectory) {
    if (argument.isEmpty()) return std::nullopt;
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        // file://otherhost/… is a file on another machine.
        const bool onThisMachine = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        if (!url.isValid() || !url.isLocalFile() || !onThisMachine || url.path().isEmpty())
            return std::nullopt;
        path = url.path();
    } else {
        // "scheme://…" names something other than a local file (http, sftp, …); a plain path may
        // still hold a colon of its own.
        static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (otherScheme.match(argument).hasMatch()) return std::nullopt;
    }
    // No file's path holds a NUL ("file:///tmp/a%00b" decodes to one); the hand-over to a running
    // instance would cut the path there and open another file.
    if (path.contains(QChar(0))) return std::nullopt;
    // Only "/" starts an absolute path: Qt takes ":/…" for one of its resources.
    if (!path.startsWith(QLatin1Char('/'))) path = workingDirectory + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

QStringList handedOverFilePaths(const QStringList &arguments, const QString &workingDirectory) {
    QStringList paths;
    for (const QString &argument : arguments) {
        if (auto path = handedOverFilePath(argument, workingDirectory)) paths << *path;
    }
    return paths;
}

QByteArray encodeForwardedFiles(const QStringList &paths) {
    QByteArray payload;
    for (const QString &path : paths) {
        payload += QFile::encodeName(path);
        payload += '\0';
    }
    QByteArray message(kForwardMagic, kForwardMagicSize);
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), length);
    message.append(length, 4);
    message += payload;
    return message;
}

bool isAcceptableForwardedPath(const QByteArray &entry) {
    if (!entry.startsWith('/')) return false;
    // Bytes that are not UTF-8 would name another file once decoded.
    return QFile::encodeName(QFile::decodeName(entry)) == entry;
}

ForwardedFiles decodeForwardedFiles(const QByteArray &received) {
    ForwardedFiles result;
    const qsizetype magicSeen = std::min(received.size(), kForwardMagicSize);
    if (QByteArrayView(received).first(magicSeen) != QByteArrayView(kForwardMagic, magicSeen)) {
        result.status = ForwardedMessageStatus::invalid;
        return result;
    }
    if (received.size() < kForwardHeaderSize) return result;
    const quint32 length = qFromBigEndian<quint32>(received.constData() + kForwardMagicSize);
    if (length > static_cast<quint32>(kMaxForwardPayloadBytes)) {
        result.status = ForwardedMessageStatus::invalid;
        return result;
    }
    const qsizetype total = kForwardHeaderSize + static_cast<qsizetype>(length);
    if (received.size() < total) return result;

    const QByteArrayView payload = QByteArrayView(received).sliced(kForwardHeaderSize, length);
    if (!payload.isEmpty() && !payload.endsWith('\0')) {
        result.status = ForwardedMessageStatus::invalid; // a path cut short
        return result;
    }
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf('\0', start);
        const QByteArrayView entry = payload.sliced(start, end - start);
        start = end + 1;
        if (isAcceptableForwardedPath(entry.toByteArray())) {
            result.paths << QFile::decodeName(entry.toByteArray());
        } else {
            ++result.refused;
        }
    }
    result.status = ForwardedMessageStatus::complete;
    result.messageSize = total;
    return result;
}

} // namespace rythmora
