#include "workspace/record_file_reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rythmora {

namespace {

RecordFileText failed(RecordFileProblem problem) { return {QString(), problem}; }

} // namespace

RecordFileText readRecordFile(const QString &path) {
    if (path.isEmpty()) return failed(RecordFileProblem::unreachable);
    // Non-blocking, so that opening a pipe with no writer returns at once; the type is checked on
    // what was opened, so nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return failed(RecordFileProblem::gone);
        return failed(RecordFileProblem::unreachable);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return failed(RecordFileProblem::unreachable);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed(RecordFileProblem::notRegularFile);
    }
    if (status.st_size > kMaximumRecordFileBytes) {
        ::close(fd);
        return failed(RecordFileProblem::tooLarge);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(RecordFileProblem::unreachable);
    }
    // One byte more than allowed tells a file that grew since it was measured.
    const QByteArray bytes = file.read(kMaximumRecordFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return failed(RecordFileProblem::unreachable);
    if (bytes.size() > kMaximumRecordFileBytes) return failed(RecordFileProblem::tooLarge);

    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) return failed(RecordFileProblem::notUtf8);
    return {std::move(text), std::nullopt};
}

} // namespace rythmora
