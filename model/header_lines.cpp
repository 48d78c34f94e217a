#include "model/header_lines.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace rythmora::header {

namespace {

// Large enough for any double in fixed notation (309 integer digits) with a few decimals.
constexpr int kMaxDecimals = 17;
constexpr size_t kNumberBuffer = 400;

QString toCharsText(double value, std::chars_format format, int precision) {
    char buffer[kNumberBuffer];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The text as ASCII bytes, or none when it holds anything else (no number does).
std::optional<QByteArray> asciiBytes(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        if (ch.unicode() > 0x7F) return std::nullopt;
        bytes.append(static_cast<char>(ch.unicode()));
    }
    return bytes;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The POSIX locale, made once: strtod_l reads with it whatever setlocale did to the process.
locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
           c == u'\u2029';
}

int base64Value(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

// Nearest single-precision value, ties to even, with the out-of-range cases spelled out so that
// no conversion is left to the compiler's definition of overflow.
float nearestFloat(double value) {
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (std::isfinite(value) && std::fabs(value) > maxFloat) {
        // Halfway between FLT_MAX and the next power of two rounds to even, which is infinity.
        const double halfway = maxFloat + std::ldexp(1.0, 103);
        const float magnitude = std::fabs(value) >= halfway ? std::numeric_limits<float>::infinity()
                                                            : std::numeric_limits<float>::max();
        return value < 0 ? -magnitude : magnitude;
    }
    return static_cast<float>(value);
}

} // namespace

bool isHeaderWhiteSpace(QChar ch) { return ch == u'\t' || ch.category() == QChar::Separator_Space; }

QStringView trimmedHeaderWhiteSpace(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHeaderWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && isHeaderWhiteSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

std::optional<HeaderField> splitHeaderLine(QStringView line) {
    QStringView rest = trimmedHeaderWhiteSpace(line);
    if (!rest.startsWith(u'#')) return std::nullopt;
    rest = trimmedHeaderWhiteSpace(rest.sliced(1));

    // Empty parts do not count: leading colons are skipped, a final colon gives no value.
    qsizetype start = 0;
    while (start < rest.size() && rest[start] == u':')
        ++start;
    const qsizetype colon = rest.indexOf(u':', start);
    if (start == rest.size() || colon < 0 || colon + 1 == rest.size()) return std::nullopt;

    return HeaderField{trimmedHeaderWhiteSpace(rest.sliced(start, colon - start)).toString(),
                       trimmedHeaderWhiteSpace(rest.sliced(colon + 1)).toString()};
}

QString headerLine(QStringView key, QStringView value) {
    QString line;
    line.reserve(key.size() + value.size() + 4);
    line.append(u"# ").append(key).append(u": ").append(value);
    return line;
}

QString formatFixed(double value, int decimals) {
    return toCharsText(value, std::chars_format::fixed, std::clamp(decimals, 0, kMaxDecimals));
}

QString formatGeneral6(double value) { return toCharsText(value, std::chars_format::general, 6); }

QString formatInteger(int64_t value) { return QString::number(value); }

QString formatFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString cleanedFreeText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out.append(u' ');
            ++i;
        } else if (isLineBreak(c)) {
            out.append(u' ');
        } else {
            out.append(text[i]);
        }
    }
    return trimmedHeaderWhiteSpace(out).toString();
}

std::optional<int64_t> readInteger(QStringView value) {
    const auto bytes = asciiBytes(value);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    const char *begin = bytes->constData();
    const char *end = begin + bytes->size();
    // from_chars takes a minus sign itself but no plus sign; digits must follow either.
    const bool minus = *begin == '-';
    if (*begin == '+') ++begin;
    const char *digits = minus ? begin + 1 : begin;
    if (digits == end || !isAsciiDigit(*digits)) return std::nullopt;
    int64_t result = 0;
    const auto parsed = std::from_chars(begin, end, result);
    if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    return result;
}

std::optional<double> readReal(QStringView value) {
    const auto bytes = asciiBytes(value);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    const locale_t locale = posixLocale();
    if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
    // strtod would skip leading white space; a value is already trimmed, anything left is not a number.
    const unsigned char first = static_cast<unsigned char>(bytes->front());
    if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
    const char *begin = bytes->constData();
    char *end = nullptr;
    // Out-of-range values read as strtod gives them (±HUGE_VAL or a tiny number), as in the file's writer.
    const double result = strtod_l(begin, &end, locale);
    if (end != begin + bytes->size()) return std::nullopt; // also catches an embedded NUL
    return result;
}

std::optional<double> readFiniteReal(QStringView value) {
    const auto result = readReal(value);
    if (!result || !std::isfinite(*result)) return std::nullopt;
    return result;
}

QString encodeFloat32Base64(const QList<double> &values) {
    QByteArray bytes;
    bytes.reserve(values.size() * 4);
    for (double value : values) {
        const float f = nearestFloat(value);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((bits >> shift) & 0xFF));
    }
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QList<double>> decodeFloat32Base64(QStringView text, int64_t count) {
    if (count <= 0) return std::nullopt;
    const qsizetype length = text.size();
    if (length == 0 || length % 4 != 0) return std::nullopt;
    qsizetype padding = 0;
    while (padding < 2 && text[length - 1 - padding] == u'=')
        ++padding;

    // The count comes from the file: compare it with the length the text can hold before
    // allocating anything (division, so no product can overflow).
    const uint64_t byteCount = static_cast<uint64_t>(length / 4) * 3 - static_cast<uint64_t>(padding);
    if (byteCount % 4 != 0 || byteCount / 4 != static_cast<uint64_t>(count)) return std::nullopt;

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(byteCount));
    const qsizetype dataLength = length - padding;
    uint32_t accumulator = 0;
    int bits = 0;
    for (qsizetype i = 0; i < dataLength; ++i) {
        const int v = base64Value(text[i].unicode());
        if (v < 0) return std::nullopt; // white space, a misplaced "=", any other character
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    if (static_cast<uint64_t>(bytes.size()) != byteCount) return std::nullopt;

    QList<double> values;
    values.reserve(static_cast<qsizetype>(count));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int64_t i = 0; i < count; ++i) {
        const unsigned char *group = data + i * 4;
        const uint32_t raw = uint32_t(group[0]) | uint32_t(group[1]) << 8 | uint32_t(group[2]) << 16 |
                             uint32_t(group[3]) << 24;
        float f = 0;
        std::memcpy(&f, &raw, sizeof f);
        // A spectrum ends up in stored state, which holds finite numbers only.
        if (!std::isfinite(f)) return std::nullopt;
        values.append(static_cast<double>(f));
    }
    return values;
}

} // namespace rythmora::header
