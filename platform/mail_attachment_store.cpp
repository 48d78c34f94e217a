#include "platform/mail_attachment_store.h"

#include "model/text_format.h"
#include "platform/application_folders.h"
#include "platform/platform_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rythmora {

namespace {

constexpr qsizetype kMaximumNameBytes = 255;

QString systemError(int error) { return qt_error_string(error); }

bool isPlainName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0))) return false;
    return QFile::encodeName(name).size() <= kMaximumNameBytes;
}

// The base folder exists, is a real folder of ours, and nobody else may enter it. A folder of ours
// that others could enter is closed; one that is a link or someone else's is refused.
std::optional<QString> ensurePrivateFolder(const QString &folder) {
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.path())) return formatKey("The folder %@ could not be created.", info.path());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return systemError(errno);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return systemError(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return formatKey("The folder %@ is not private to this user.", folder);
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return systemError(errno);
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

QString MailAttachmentStore::defaultBaseFolder() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache + QLatin1Char('/') + kApplicationFolderName +
                           QStringLiteral("/mail-attachments"));
}

MailAttachmentStore::MailAttachmentStore(const QString &baseFolder)
    : baseFolder_(QDir::cleanPath(QDir(baseFolder).absolutePath())) {}

MailAttachmentStore::Written MailAttachmentStore::write(const QString &fileName,
                                                        const QByteArray &bytes) const {
    if (!isPlainName(fileName))
        return {std::nullopt, formatKey("\"%@\" is not a valid file name.", fileName)};
    if (const auto error = ensurePrivateFolder(baseFolder_)) return {std::nullopt, *error};

    // mkdtemp makes a folder of a new name with mode 0700 in one step.
    std::string folderTemplate = QFile::encodeName(baseFolder_ + QStringLiteral("/XXXXXX")).toStdString();
    if (::mkdtemp(folderTemplate.data()) == nullptr) return {std::nullopt, systemError(errno)};
    const QString folder = QFile::decodeName(folderTemplate.c_str());
    const QByteArray partial = QFile::encodeName(folder + QStringLiteral("/.attachment.part"));
    const QString finalPath = folder + QLatin1Char('/') + fileName;
    const QByteArray target = QFile::encodeName(finalPath);

    const auto fail = [&](int error) {
        ::unlink(partial.constData());
        QDir(folder).removeRecursively();
        return Written{std::nullopt, systemError(error)};
    };
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno);
    // The umask can only take permissions away; this makes the mode exact whatever it is.
    if (::fchmod(fd, 0600) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(partial.constData(), target.constData()) != 0) return fail(errno);
    return {finalPath, QString()};
}

void MailAttachmentStore::discard(const QString &attachmentPath) const {
    const QString folder = QFileInfo(QDir::cleanPath(attachmentPath)).path();
    if (QFileInfo(folder).path() != baseFolder_ || QFileInfo(folder).isSymLink()) return;
    QDir(folder).removeRecursively();
}

int MailAttachmentStore::removeStale(const QDateTime &now, std::chrono::seconds maxAge) const {
    struct stat base {};
    if (::lstat(QFile::encodeName(baseFolder_).constData(), &base) != 0 || !S_ISDIR(base.st_mode)) return 0;
    const QDir dir(baseFolder_);
    int removed = 0;
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        const QDateTime changed = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
        if (changed.secsTo(now) <= maxAge.count()) continue;
        const bool gone = S_ISDIR(st.st_mode) ? QDir(path).removeRecursively()
                                              : ::unlink(QFile::encodeName(path).constData()) == 0;
        if (gone)
            ++removed;
        else
            qCWarning(platformLog).noquote()
                << "[MailAttachmentStore] cannot remove the old attachment" << path;
    }
    return removed;
}

} // namespace rythmora
