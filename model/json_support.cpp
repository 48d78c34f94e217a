/*
 * Encoders and readers for stored JSON values; every fault throws JsonError, whose message starts
 * with the key or the caller's label. The typed readers first ask absent(), so a required reader
 * fails with "missing" and an optional one returns none, and only a present value reaches the type
 * checks. Integers and dates are built on readDouble, UUIDs and bytes on readString. Dates pass
 * through referenceSeconds and fromReferenceSeconds, and isStorableReferenceSeconds is checked
 * both when writing and when reading, so a date that is written reads back. No state is shared
 * between calls.
 */
#include "model/json_support.h"

#include <cmath>

namespace rythmora::json {

namespace {

// The message is "key: problem", for example "rmssd: missing". [[noreturn]] lets callers go on
// after a failed check without returning a value.
[[noreturn]] void fail(const QString &key, const char *problem) {
    throw JsonError((key + QStringLiteral(": ") + QString::fromLatin1(problem)).toStdString());
}

// JSON numbers that are integers in the double sense and within the exactly representable range.
bool integral(double value) {
    // The bound is 2^53, which keeps the later cast to int64_t in range: 3.0 passes, while 3.5,
    // 1e300 and NaN fail.
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= 9007199254740992.0;
}

} // namespace

QJsonValue number(double value) {
    // readDouble refuses the same values, which keeps this encoder and the readers in step.
    if (!std::isfinite(value)) throw JsonError("non-finite number cannot be stored");
    return QJsonValue(value);
}

double referenceSeconds(const QDateTime &value) {
    // For example, 2001-01-01T00:00:00Z is 978307200000 ms since 1970, which gives 978307200 −
    // 978307200 = 0 seconds.
    return static_cast<double>(value.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
}

QDateTime fromReferenceSeconds(double seconds) {
    // Rounding to the nearest millisecond absorbs the error of the double arithmetic, so 0.0004 s
    // becomes 978307200000 ms. The result is always given in UTC.
    const double ms = std::round((seconds + kReferenceDateOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

bool isStorableReferenceSeconds(double seconds) {
    // Both date() and readDate apply this bound. At 1e12 s the milliseconds are about 1e15, far
    // inside the qint64 range that fromReferenceSeconds casts to.
    return std::isfinite(seconds) && std::fabs(seconds) <= 1e12;
}

QJsonValue date(const QDateTime &value) {
    // The checks run in order: validity, then range, then number()'s finiteness check.
    if (!value.isValid()) throw JsonError("invalid date cannot be stored");
    const double seconds = referenceSeconds(value);
    if (!isStorableReferenceSeconds(seconds)) throw JsonError("date out of range cannot be stored");
    return number(seconds);
}

// The stored text has no braces and is upper-case, 36 characters, which is the length readUuid
// requires.
QString uuidText(const QUuid &value) { return value.toString(QUuid::WithoutBraces).toUpper(); }

QJsonValue uuid(const QUuid &value) {
    // readUuid rejects the nil UUID as well, so what is written here reads back.
    if (value.isNull()) throw JsonError("nil UUID cannot be stored");
    return uuidText(value);
}

// The result is standard Base64 with padding and no line breaks, which readBytes decodes with
// aborting on errors.
QJsonValue bytes(const QByteArray &value) { return QString::fromLatin1(value.toBase64()); }

QJsonObject object(const QJsonValue &value, const char *what) {
    // `what` labels the message, because a plain value has no key.
    if (!value.isObject()) throw JsonError(std::string(what) + ": expected an object");
    return value.toObject();
}

QJsonArray array(const QJsonValue &value, const char *what) {
    if (!value.isArray()) throw JsonError(std::string(what) + ": expected an array");
    return value.toArray();
}

bool absent(const QJsonObject &object, const QString &key) {
    const QJsonValue v = object.value(key);
    // An explicit null counts as missing. On an optional key it reads as none; on a required key
    // it fails with "missing".
    return v.isUndefined() || v.isNull();
}

double toDouble(const QJsonValue &value, const char *what) {
    // isDouble holds for any JSON number. A number too large for a double is refused here as
    // infinity.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw JsonError(std::string(what) + ": expected a number");
    return value.toDouble();
}

int64_t toInteger(const QJsonValue &value, const char *what) {
    const double v = toDouble(value, what);
    if (!integral(v)) throw JsonError(std::string(what) + ": expected an integer");
    // integral() has already bounded v to ±2^53, so the cast stays in the range of int64_t.
    return static_cast<int64_t>(v);
}

QString toString(const QJsonValue &value, const char *what) {
    if (!value.isString()) throw JsonError(std::string(what) + ": expected a string");
    return value.toString();
}

double readDouble(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) fail(key, "missing");
    const QJsonValue v = o.value(key);
    // A number too large for a double parses as infinity; it is as unreadable as text.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) fail(key, "expected a number");
    return v.toDouble();
}

std::optional<double> readOptionalDouble(const QJsonObject &o, const QString &key) {
    // Only a missing or null key gives none. A present value of the wrong type still throws; it is
    // not treated as absent.
    if (absent(o, key)) return std::nullopt;
    return readDouble(o, key);
}

int64_t readInteger(const QJsonObject &o, const QString &key) {
    const double v = readDouble(o, key);
    // The number check runs first, so "x" fails with "expected a number" and 2.5 with "expected an
    // integer".
    if (!integral(v)) fail(key, "expected an integer");
    return static_cast<int64_t>(v);
}

std::optional<int64_t> readOptionalInteger(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) return std::nullopt;
    return readInteger(o, key);
}

bool readBool(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) fail(key, "missing");
    const QJsonValue v = o.value(key);
    if (!v.isBool()) fail(key, "expected a boolean");
    return v.toBool();
}

std::optional<bool> readOptionalBool(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) return std::nullopt;
    return readBool(o, key);
}

QString readString(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) fail(key, "missing");
    const QJsonValue v = o.value(key);
    if (!v.isString()) fail(key, "expected a string");
    return v.toString();
}

std::optional<QString> readOptionalString(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) return std::nullopt;
    return readString(o, key);
}

QDateTime readDate(const QJsonObject &o, const QString &key) {
    const double seconds = readDouble(o, key);
    // The range is checked before conversion, so fromReferenceSeconds only sees values that date()
    // could have written.
    if (!isStorableReferenceSeconds(seconds)) fail(key, "date out of range");
    return fromReferenceSeconds(seconds);
}

std::optional<QDateTime> readOptionalDate(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) return std::nullopt;
    return readDate(o, key);
}

QUuid readUuid(const QJsonObject &o, const QString &key) {
    const QString text = readString(o, key);
    const QUuid id = QUuid::fromString(text);
    // QUuid::fromString also accepts other spellings. Requiring 36 characters admits only the bare
    // form that uuidText writes, and a text that does not parse yields the nil UUID, which fails
    // too.
    if (text.size() != 36 || id.isNull()) fail(key, "expected a UUID");
    return id;
}

QByteArray readBytes(const QJsonObject &o, const QString &key) {
    const QString text = readString(o, key);
    // The abort flag makes any character outside the Base64 alphabet a failure instead of being
    // skipped.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) fail(key, "expected Base64");
    return *decoded;
}

QJsonArray readArray(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) fail(key, "missing");
    const QJsonValue v = o.value(key);
    if (!v.isArray()) fail(key, "expected an array");
    return v.toArray();
}

QJsonObject readObject(const QJsonObject &o, const QString &key) {
    if (absent(o, key)) fail(key, "missing");
    const QJsonValue v = o.value(key);
    if (!v.isObject()) fail(key, "expected an object");
    return v.toObject();
}

} // namespace rythmora::json
