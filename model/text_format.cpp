/*
 * Implements the locale-free number texts and the printf-like placeholder filling. formatText
 * walks the format once and copies plain characters. For each placeholder it parses an optional
 * position, flags, width, precision and length letters into a Spec; convert then turns the chosen
 * argument into text, and padded applies the sign and width. Floating conversions go through
 * std::to_chars, so the locale never affects them. Doubles meant as integers pass checkedInteger,
 * whose refusal shows as the em dash.
 */
#include "model/text_format.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace rythmora {

namespace {

// 2^63: the first double outside the int64 range (every double below it converts exactly).
constexpr double kInt64Bound = 9223372036854775808.0;

// The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does, so the lower
// bound is inclusive; 9.3e18 returns none.
std::optional<int64_t> checkedInteger(double whole) {
    if (!std::isfinite(whole) || whole >= kInt64Bound || whole < -kInt64Bound) return std::nullopt;
    return static_cast<int64_t>(whole);
}

QString latin1(const char *first, const char *last) {
    return QString::fromLatin1(first, static_cast<qsizetype>(last - first));
}

// printf's %f, %e or %g of a finite value; to_chars follows the same rules and ignores the locale.
QString floatingText(double value, char conversion, int precision) {
    // Clamping bounds the buffer below, and a negative precision becomes 0.
    precision = std::clamp(precision, 0, 100);
    // to_chars writes lowercase only, so uppercase conversions uppercase the finished text: %E of
    // 12345.0 gives 1.234500E+04.
    const bool upper = conversion == 'E' || conversion == 'G' || conversion == 'F';
    std::chars_format format = std::chars_format::fixed;
    if (conversion == 'e' || conversion == 'E') format = std::chars_format::scientific;
    if (conversion == 'g' || conversion == 'G') format = std::chars_format::general;
    // Fixed notation of the largest double has 309 digits before the point.
    std::string buffer(static_cast<size_t>(330 + precision), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    // If to_chars reports an error, the em dash is shown instead of a partial text.
    if (result.ec != std::errc()) return kMissingValueText;
    const QString text = latin1(buffer.data(), result.ptr);
    return upper ? text.toUpper() : text;
}

QString shortestText(double value) {
    if (!std::isfinite(value)) return kMissingValueText;
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double, so
    // 0.1 gives "0.1"; the input is finite here.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return latin1(buffer, result.ptr);
}

struct Spec {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    int width = 0;
    std::optional<int> precision;
    char conversion = 0;
};

// Pads a converted value to the width: zeros go after the sign of a number.
QString padded(QString text, const Spec &spec, bool numeric) {
    // Sign flags and zero padding apply only to real numbers; the em dash is only space-padded.
    if (numeric && text != kMissingValueText) {
        const bool negative = text.startsWith(u'-');
        if (!negative && spec.plusSign)
            text.prepend(u'+');
        else if (!negative && spec.spaceSign)
            text.prepend(u' ');
        if (spec.zeroPad && !spec.leftAlign && text.size() < spec.width) {
            const qsizetype signLength =
                (text.startsWith(u'-') || text.startsWith(u'+') || text.startsWith(u' ')) ? 1 : 0;
            // Zeros go after the sign: %+06d of 42 makes "+42", then three zeros give "+00042".
            text.insert(signLength, QString(spec.width - text.size(), u'0'));
        }
    }
    if (text.size() < spec.width) {
        const QString fill(spec.width - text.size(), u' ');
        // Left alignment wins over zero padding, as in printf: %-05d of 7 gives "7" followed by
        // four spaces.
        text = spec.leftAlign ? text + fill : fill + text;
    }
    return text;
}

// A double is rounded half away from zero first, so %d of 2.5 gives 3; a text argument passes
// through unchanged.
QString integerText(const FormatArgument::Value &value, int base) {
    if (const auto *i = std::get_if<int64_t>(&value)) return QString::number(*i, base);
    if (const auto *u = std::get_if<uint64_t>(&value)) return QString::number(*u, base);
    if (const auto *d = std::get_if<double>(&value)) {
        const auto rounded = roundedInteger(*d);
        return rounded ? QString::number(*rounded, base) : kMissingValueText;
    }
    return std::get<QString>(value);
}

QString convert(const FormatArgument::Value &value, const Spec &spec) {
    switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'u':
        return padded(integerText(value, 10), spec, true);
    case 'x':
        return padded(integerText(value, 16), spec, true);
    case 'X':
        return padded(integerText(value, 16).toUpper(), spec, true);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        double number = 0;
        if (const auto *d = std::get_if<double>(&value))
            number = *d;
        else if (const auto *i = std::get_if<int64_t>(&value))
            number = static_cast<double>(*i);
        else if (const auto *u = std::get_if<uint64_t>(&value))
            number = static_cast<double>(*u);
        else
            return padded(std::get<QString>(value), spec, false);
        // Non-finite numbers become the em dash, padded as text so that no sign or zeros are
        // added.
        if (!std::isfinite(number)) return padded(kMissingValueText, spec, false);
        // Precision defaults to six as in printf: %f of 1.5 gives 1.500000.
        return padded(floatingText(number, spec.conversion, spec.precision.value_or(6)), spec, true);
    }
    default: { // '@' and 's'
        QString text;
        if (const auto *s = std::get_if<QString>(&value))
            text = *s;
        else if (const auto *i = std::get_if<int64_t>(&value))
            text = QString::number(*i);
        else if (const auto *u = std::get_if<uint64_t>(&value))
            text = QString::number(*u);
        else
            text = shortestText(std::get<double>(value));
        // A precision cuts the text like printf's %.Ns: %.3@ of "abcdef" gives "abc"; this also
        // applies to a number's shortest form.
        if (spec.precision && text.size() > *spec.precision) text.truncate(*spec.precision);
        return padded(text, spec, false);
    }
    }
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits at `at`; none when there are none. Stops growing at an absurd width.
std::optional<int> readNumber(QStringView text, qsizetype &at) {
    if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
    int number = 0;
    while (at < text.size() && isDigit(text[at])) {
        // The cap at 10000 keeps the int from overflowing on long digit runs, since number*10+9
        // stays far below the int limit.
        number = std::min(number * 10 + (text[at].unicode() - u'0'), 10000);
        ++at;
    }
    return number;
}

} // namespace

std::optional<int64_t> roundedInteger(double value) { return checkedInteger(std::round(value)); }

std::optional<int64_t> truncatedInteger(double value) { return checkedInteger(std::trunc(value)); }

QString fixedText(double value, int decimals) {
    if (!std::isfinite(value)) return kMissingValueText;
    return floatingText(value, 'f', decimals);
}

QString roundedText(double value) {
    const auto rounded = roundedInteger(value);
    return rounded ? QString::number(*rounded) : kMissingValueText;
}

QString formatText(QStringView format, std::span<const FormatArgument> arguments) {
    QString out;
    out.reserve(format.size() + 16);
    // Only placeholders without a position advance nextArgument, so the two kinds can mix: in
    // "%2$@ %d" the %d still takes the first argument.
    size_t nextArgument = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype at = i + 1;
        // "%%" produces one percent sign and consumes no argument.
        if (at < format.size() && format[at] == u'%') {
            out.append(u'%');
            i = at + 1;
            continue;
        }
        Spec spec;
        std::optional<size_t> position;
        {
            // Digits count as a position only when a '$' follows; otherwise probe is dropped and
            // the same digits are read again as the width.
            qsizetype probe = at;
            if (const auto number = readNumber(format, probe);
                number && probe < format.size() && format[probe] == u'$') {
                // "%0$" is consumed but sets no position, so it falls back to the next sequential
                // argument.
                if (*number >= 1) position = static_cast<size_t>(*number - 1);
                at = probe + 1;
            }
        }
        // '#' is accepted and ignored, and flags may repeat in any order.
        for (; at < format.size(); ++at) {
            const QChar f = format[at];
            if (f == u'-')
                spec.leftAlign = true;
            else if (f == u'+')
                spec.plusSign = true;
            else if (f == u' ')
                spec.spaceSign = true;
            else if (f == u'0')
                spec.zeroPad = true;
            else if (f == u'#')
                continue;
            else
                break;
        }
        spec.width = readNumber(format, at).value_or(0);
        if (at < format.size() && format[at] == u'.') {
            ++at;
            // A point without digits means precision zero, as in printf.
            spec.precision = readNumber(format, at).value_or(0);
        }
        // Length letters such as the "ll" of %lld are skipped, because each argument already
        // carries its own type.
        while (at < format.size() &&
               (format[at] == u'l' || format[at] == u'h' || format[at] == u'q' || format[at] == u'L' ||
                format[at] == u'z' || format[at] == u'j' || format[at] == u't')) {
            ++at;
        }
        // A format that ends inside a placeholder leaves conversion 0, so the unfinished
        // placeholder is copied as written.
        const char conversion = at < format.size() ? static_cast<char>(format[at].toLatin1()) : 0;
        static constexpr std::string_view kKnown = "diuxXfFeEgG@s";
        const size_t index = position.value_or(nextArgument);
        if (conversion == 0 || kKnown.find(conversion) == std::string_view::npos ||
            index >= arguments.size()) {
            // Unknown or without an argument: shown as written, so the fault is visible, not hidden.
            const qsizetype end = conversion == 0 ? at : at + 1;
            // With one argument, "%d %d" fills the first placeholder and copies the second "%d" as
            // written.
            out.append(format.sliced(start, end - start));
            i = end;
            // A known but unfilled sequential placeholder still advances the count, just as a
            // filled one would.
            if (!position && conversion != 0 && kKnown.find(conversion) != std::string_view::npos)
                ++nextArgument;
            continue;
        }
        spec.conversion = conversion;
        out.append(convert(arguments[index].value(), spec));
        if (!position) ++nextArgument;
        i = at + 1;
    }
    return out;
}

QString localizedText(const char *key) { return QCoreApplication::translate(kTranslationContext, key); }

// The QString form converts to UTF-8 because translate takes a char key; the lookup is otherwise
// the same.
QString localizedText(const QString &key) { return localizedText(key.toUtf8().constData()); }

} // namespace rythmora
