// Reading a record's file as text, safely whatever the path names: only a regular file is read, a
// size no R-R file reaches is refused before anything is read, and the bytes must be UTF-8.
#pragma once

#include <QString>

#include <optional>

namespace rythmora {

// Far beyond any R-R record (a day of beats is about 0.6 MB), well below what memory allows.
inline constexpr qint64 kMaximumRecordFileBytes = 64 * 1024 * 1024;

enum class RecordFileProblem {
    gone,           // no such file in a folder that is there: deleted or moved away
    unreachable,    // its folder is missing too (an unmounted disk), or opening it failed
    notRegularFile, // a folder, a pipe, a device
    tooLarge,       // above kMaximumRecordFileBytes
    notUtf8,
};

struct RecordFileText {
    QString text;
    std::optional<RecordFileProblem> problem; // none when text holds the file
};

RecordFileText readRecordFile(const QString &path);

} // namespace rythmora
