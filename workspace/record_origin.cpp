/*
 * Maps each record origin to its stored name and back. The reverse lookup tries every value in
 * kAllRecordOrigins against storedText, so both directions always agree. The JSON decoder turns an
 * unknown name into a json::JsonError.
 */
#include "workspace/record_origin.h"

#include "model/json_support.h"

#include <QHashFunctions>

namespace rythmora {

QString storedText(RecordOrigin origin) {
    switch (origin) {
    case RecordOrigin::imported:
        return QStringLiteral("imported");
    case RecordOrigin::recorded:
        return QStringLiteral("recorded");
    }
    // Only a value outside the enumeration gets here, and it is stored as imported.
    return QStringLiteral("imported");
}

std::optional<RecordOrigin> recordOriginFromStoredText(const QString &text) {
    for (RecordOrigin origin : kAllRecordOrigins)
        if (storedText(origin) == text) return origin;
    return std::nullopt;
}

QJsonValue toJson(RecordOrigin origin) { return storedText(origin); }

RecordOrigin recordOriginFromJson(const QJsonValue &value) {
    const auto origin = recordOriginFromStoredText(json::toString(value, "origin"));
    if (!origin) throw json::JsonError("origin: unknown value");
    return *origin;
}

size_t qHash(RecordOrigin origin, size_t seed) noexcept { return ::qHash(static_cast<int>(origin), seed); }

} // namespace rythmora
