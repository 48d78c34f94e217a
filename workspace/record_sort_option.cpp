/*
 * Gives each sort key a stored name and a display title. Decoding walks kAllRecordSortOptions and
 * compares each option's stored name with the text, so only a name storedText produces will match.
 * The hash uses the enumerator's integer value.
 */
#include "workspace/record_sort_option.h"

#include "model/text_format.h"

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
    // Only a value outside the enumeration gets here, and it is stored as "name".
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
        return localizedText("Name");
    case RecordSortOption::dateAdded:
        return localizedText("Date Added");
    case RecordSortOption::fileCreationDate:
        return localizedText("File Creation Date");
    }
    // A value outside the enumeration gets an empty title.
    return {};
}

size_t qHash(RecordSortOption option, size_t seed) noexcept {
    return ::qHash(static_cast<int>(option), seed);
}

} // namespace rythmora
