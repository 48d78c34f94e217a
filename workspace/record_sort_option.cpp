#include "workspace/record_sort_option.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace rythmora {

QString storedText(RecordSortOption option) {
    switch (option) {
    case RecordSortOption::name:
        return QStringLiteral("name");
    case RecordSortOption::dateAdded:
        return QStringLiteral("dateAdded");
    case RecordSortOption::fileCreationDate:
        return QStringLiteral("fileCreationDate");
    }
    return QStringLiteral("name");
}

std::optional<RecordSortOption> recordSortOptionFromStoredText(const QString &text) {
    for (RecordSortOption option : kAllRecordSortOptions)
        if (storedText(option) == text) return option;
    return std::nullopt;
}

QString localizedTitle(RecordSortOption option) {
    switch (option) {
    case RecordSortOption::name:
        return QCoreApplication::translate("RecordSortOption", "Name");
    case RecordSortOption::dateAdded:
        return QCoreApplication::translate("RecordSortOption", "Date Added");
    case RecordSortOption::fileCreationDate:
        return QCoreApplication::translate("RecordSortOption", "File Creation Date");
    }
    return {};
}

size_t qHash(RecordSortOption option, size_t seed) noexcept {
    return ::qHash(static_cast<int>(option), seed);
}

} // namespace rythmora
