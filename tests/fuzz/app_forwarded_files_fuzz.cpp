// What a later launch sends to the running window comes from another process: any bytes must be
// read as incomplete, invalid or a list of absolute paths, and a list that is read must be sent
// and read again unchanged.
#include "app/file_hand_over.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace rythmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ForwardedFiles read = decodeForwardedFiles(bytes);
    if (read.status != ForwardedMessageStatus::complete) {
        if (!read.paths.isEmpty()) std::abort();
        return 0;
    }
    if (read.messageSize > bytes.size() || read.messageSize < kForwardHeaderSize) std::abort();
    for (const QString &path : read.paths) {
        if (!path.startsWith(QLatin1Char('/'))) std::abort();
    }
    const ForwardedFiles again = decodeForwardedFiles(encodeForwardedFiles(read.paths));
    if (again.status != ForwardedMessageStatus::complete || again.paths != read.paths || again.refused != 0)
        std::abort();
    return 0;
}
