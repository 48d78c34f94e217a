// How an opened record came into the workspace.
#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

enum class RecordOrigin { imported, recorded };

inline constexpr std::array<RecordOrigin, 2> kAllRecordOrigins{RecordOrigin::imported,
                                                               RecordOrigin::recorded};

// "imported" or "recorded".
QString storedText(RecordOrigin origin);
// Exact, case-sensitive stored name; anything else gives no origin.
std::optional<RecordOrigin> recordOriginFromStoredText(const QString &text);

// The stored name as a JSON string. The decoder throws json::JsonError on any other value.
QJsonValue toJson(RecordOrigin origin);
RecordOrigin recordOriginFromJson(const QJsonValue &value);

size_t qHash(RecordOrigin origin, size_t seed = 0) noexcept;

} // namespace rythmora
