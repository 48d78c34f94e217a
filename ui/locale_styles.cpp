// The locale styles of formatting.h, on ICU's C interface.
#include "ui/formatting.h"

#include <QLocale>

#include <unicode/udat.h>
#include <unicode/unum.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rythmora {

namespace {

// Closes the ICU format when its unique_ptr goes out of scope, early returns included.
struct DateFormatCloser {
    void operator()(UDateFormat *format) const { udat_close(format); }
};
struct NumberFormatCloser {
    void operator()(UNumberFormat *format) const { unum_close(format); }
};
using DateFormat = std::unique_ptr<UDateFormat, DateFormatCloser>;
using NumberFormat = std::unique_ptr<UNumberFormat, NumberFormatCloser>;

// Runs an ICU writer into a buffer, once more with the size it asks for when the first is short.
template <typename Writer> std::optional<QString> icuText(Writer write) {
    // A first try with 64 UTF-16 units; most dates and numbers fit.
    std::vector<UChar> buffer(64);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
    // On overflow ICU returns the length it needs. The retry adds one unit for the terminator, so
    // a 90-unit text gets a buffer of 91.
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        buffer.resize(static_cast<size_t>(length) + 1);
        status = U_ZERO_ERROR;
        length = write(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
    }
    // Any ICU failure, or a negative length, gives nullopt, which the callers turn into the
    // missing-value text.
    if (U_FAILURE(status) || length < 0) return std::nullopt;
    // Only length units are taken, so the terminator is left out.
    return QString::fromUtf16(buffer.data(), length);
}

std::optional<QString> dateText(const QDateTime &moment, UDateFormatStyle dateStyle,
                                UDateFormatStyle timeStyle, const FormatLocale &locale) {
    // An invalid moment never reaches ICU.
    if (!moment.isValid()) return std::nullopt;
    // An empty zone id is passed as a null pointer with length −1, which makes ICU use its default
    // zone.
    const std::u16string zone = QString::fromLatin1(locale.timeZoneId).toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    // udat_open takes the time style before the date style, the reverse of this function's
    // parameter order.
    DateFormat format(udat_open(timeStyle, dateStyle, locale.localeId.constData(),
                                zone.empty() ? nullptr : zone.data(),
                                zone.empty() ? -1 : static_cast<int32_t>(zone.size()), nullptr, -1, &status));
    if (U_FAILURE(status) || !format) return std::nullopt;
    // UDate counts milliseconds since the epoch as a double, the same unit as toMSecsSinceEpoch.
    const UDate when = static_cast<UDate>(moment.toMSecsSinceEpoch());
    return icuText([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
        return udat_format(format.get(), when, buffer, capacity, nullptr, error);
    });
}

std::optional<QString> numberText(double value, UNumberFormatStyle style, std::optional<int> fractionDigits,
                                  int maxFractionDigits, const FormatLocale &locale) {
    // NaN and infinities give nullopt without opening a formatter.
    if (!std::isfinite(value)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Opens the locale's own style with no pattern.
    NumberFormat format(unum_open(style, nullptr, 0, locale.localeId.constData(), nullptr, &status));
    if (U_FAILURE(status) || !format) return std::nullopt;
    // A fixed digit count sets both the minimum and the maximum. Otherwise a non-negative maximum
    // allows 0 up to that many digits. A negative one, as percentText passes, keeps the locale's
    // default.
    if (fractionDigits) {
        unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, *fractionDigits);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, *fractionDigits);
    } else if (maxFractionDigits >= 0) {
        unum_setAttribute(format.get(), UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, maxFractionDigits);
    }
    return icuText([&](UChar *buffer, int32_t capacity, UErrorCode *error) {
        return unum_formatDouble(format.get(), value, buffer, capacity, nullptr, error);
    });
}

} // namespace

FormatLocale FormatLocale::current() {
    const QLocale locale;
    // Qt's "C" locale is the POSIX one; ICU's nearest is U.S. English without grouping quirks.
    const QByteArray id =
        locale.language() == QLocale::C ? QByteArray("en_US_POSIX") : locale.name().toLatin1();
    // The empty zone id means the system's zone at format time.
    return FormatLocale{id, QByteArray()};
}

QString longDateText(const QDateTime &moment, const FormatLocale &locale) {
    // UDAT_NONE for the time style gives the date alone.
    return dateText(moment, UDAT_LONG, UDAT_NONE, locale).value_or(kMissingValueText);
}

QString mediumDateText(const QDateTime &moment, const FormatLocale &locale) {
    return dateText(moment, UDAT_MEDIUM, UDAT_NONE, locale).value_or(kMissingValueText);
}

QString shortDateTimeText(const QDateTime &moment, const FormatLocale &locale) {
    // Short styles for both the date and the time give a single date-and-time text.
    return dateText(moment, UDAT_SHORT, UDAT_SHORT, locale).value_or(kMissingValueText);
}

QString percentText(double fraction, const FormatLocale &locale) {
    return numberText(fraction, UNUM_PERCENT, std::nullopt, -1, locale).value_or(kMissingValueText);
}

QString percentTextOneDecimal(double fraction, const FormatLocale &locale) {
    // Exactly one digit: 0.03456 is 3.456 percent, written "3.5%".
    return numberText(fraction, UNUM_PERCENT, 1, -1, locale).value_or(kMissingValueText);
}

QString decimalText(double value, int maxFractionDigits, const FormatLocale &locale) {
    // Clamped to 0 through 20, so −3 gives 0 and 50 gives 20. A maximum is therefore always
    // applied.
    return numberText(value, UNUM_DECIMAL, std::nullopt, std::clamp(maxFractionDigits, 0, 20), locale)
        .value_or(kMissingValueText);
}

} // namespace rythmora
