// The key by which the workspace orders its list of records.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

enum class RecordSortOption { name, dateAdded, fileCreationDate };

inline constexpr std::array<RecordSortOption, 3> kAllRecordSortOptions{
    RecordSortOption::name, RecordSortOption::dateAdded, RecordSortOption::fileCreationDate};

// "name", "dateAdded", "fileCreationDate"; also the option's identifier.
QString storedText(RecordSortOption option);
inline QString id(RecordSortOption option) { return storedText(option); }
// Exact, case-sensitive stored name; anything else gives no option.
std::optional<RecordSortOption> recordSortOptionFromStoredText(const QString &text);
// Localised "Name", "Date Added", "File Creation Date".
QString localizedTitle(RecordSortOption option);

size_t qHash(RecordSortOption option, size_t seed = 0) noexcept;

} // namespace rythmora
