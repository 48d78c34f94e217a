// Shared rules of the stored JSON forms: a fault anywhere fails the whole value (JsonError),
// non-finite numbers are refused on encoding (Qt would silently write null), a missing or null
// key reads as absent, dates are seconds since 2001-01-01 UTC, UUIDs upper-case text.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace rythmora::json {

class JsonError : public std::runtime_error {
  public:
    explicit JsonError(const std::string &what) : std::runtime_error(what) {}
};

// Seconds between 1970-01-01 and 2001-01-01 UTC.
inline constexpr double kReferenceDateOffset = 978307200.0;

// ---- encoding (throws JsonError on a value that would not read back the same) ----
// Each encoder refuses exactly what its reader below refuses, so that whatever is written reads.
QJsonValue number(double value);
// Refuses an invalid date and one beyond ±1e12 s of the reference date.
QJsonValue date(const QDateTime &value);
// Refuses the nil UUID, which names nothing.
QJsonValue uuid(const QUuid &value);
QJsonValue bytes(const QByteArray &value);

// The stored text of a UUID (36 upper-case characters), also for messages; no check.
QString uuidText(const QUuid &value);

// ---- decoding (throws JsonError on any fault) ----
QJsonObject object(const QJsonValue &value, const char *what);
QJsonArray array(const QJsonValue &value, const char *what);
// True when the key is missing or null.
bool absent(const QJsonObject &object, const QString &key);

double readDouble(const QJsonObject &object, const QString &key);
std::optional<double> readOptionalDouble(const QJsonObject &object, const QString &key);
int64_t readInteger(const QJsonObject &object, const QString &key);
std::optional<int64_t> readOptionalInteger(const QJsonObject &object, const QString &key);
bool readBool(const QJsonObject &object, const QString &key);
std::optional<bool> readOptionalBool(const QJsonObject &object, const QString &key);
QString readString(const QJsonObject &object, const QString &key);
std::optional<QString> readOptionalString(const QJsonObject &object, const QString &key);
QDateTime readDate(const QJsonObject &object, const QString &key);
std::optional<QDateTime> readOptionalDate(const QJsonObject &object, const QString &key);
QUuid readUuid(const QJsonObject &object, const QString &key);
QByteArray readBytes(const QJsonObject &object, const QString &key);
QJsonArray readArray(const QJsonObject &object, const QString &key);
QJsonObject readObject(const QJsonObject &object, const QString &key);

// Plain-value forms, for array elements.
double toDouble(const QJsonValue &value, const char *what);
int64_t toInteger(const QJsonValue &value, const char *what);
QString toString(const QJsonValue &value, const char *what);

// Dates as stored numbers.
double referenceSeconds(const QDateTime &value);
QDateTime fromReferenceSeconds(double seconds);
// True for the stored numbers a date may have: finite and within ±1e12 s (about ±31 700 years).
bool isStorableReferenceSeconds(double seconds);

} // namespace rythmora::json
