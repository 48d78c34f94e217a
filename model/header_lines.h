// Shared machinery of the R-R file header lines "# Key: value": recognising and splitting a line,
// writing numbers independently of the C library's locale, and reading values back.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace rythmora::header {

struct HeaderField {
    QString key;
    QString value;
};

// White space of header lines: Unicode space separators and the horizontal tab, no line breaks.
bool isHeaderWhiteSpace(QChar ch);
QStringView trimmedHeaderWhiteSpace(QStringView text);

// Key and value of a header line, or none when the line is not one. The line may be untrimmed;
// the value keeps any colons after the one that ends the key.
std::optional<HeaderField> splitHeaderLine(QStringView line);

// "# " + key + ": " + value.
QString headerLine(QStringView key, QStringView value);

// printf "%.<decimals>f" in the C locale, whatever the process locale (nan, inf, -inf as printf).
QString formatFixed(double value, int decimals);
// printf "%.6g" in the C locale.
QString formatGeneral6(double value);
QString formatInteger(int64_t value);
QString formatFlag(bool value);

// Free text made safe for one header line: every line break the file reader splits at
// (CR LF, LF, CR, VT, FF, NEL, U+2028, U+2029) becomes one space, then blanks are trimmed.
QString cleanedFreeText(QStringView text);

// Optional sign, decimal digits, nothing else, within the signed 64-bit range.
std::optional<int64_t> readInteger(QStringView value);
// The whole value as one strtod number in the POSIX locale (hexadecimal, inf and nan included).
std::optional<double> readReal(QStringView value);
// readReal, but a non-finite number counts as unreadable: for values that enter stored state.
std::optional<double> readFiniteReal(QStringView value);

// Values as little-endian IEEE single precision, standard Base64 with padding, no line breaks.
QString encodeFloat32Base64(const QList<double> &values);
// Exactly `count` values (count > 0) from padded standard Base64 of 4 × count bytes; none on any
// other text, on a count that does not match the text, or when a value is not finite.
std::optional<QList<double>> decodeFloat32Base64(QStringView text, int64_t count);

} // namespace rythmora::header
