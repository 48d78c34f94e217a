// How numbers, dates and user-visible texts are written: the fixed formats and the translated
// texts of model/text_format.h, and the locale's styles.
//
// - Dates, percentages and grouped decimals come from ICU in the user's current locale, which
//   is read again at every call (so a locale change shows at the next redraw) or given by tests.
#pragma once

#include "model/text_format.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace rythmora {

// ---- Locale styles (ICU) -------------------------------------------------------------------

struct FormatLocale {
    QByteArray localeId;   // an ICU locale such as "en_US", "fr_FR" or "en_US_POSIX"
    QByteArray timeZoneId; // an IANA zone such as "Europe/Paris"; empty for the system's zone

    // The application's current locale (QLocale(), which follows the system unless the
    // application chose another) and the system's time zone, read at this call.
    static FormatLocale current();
    bool operator==(const FormatLocale &) const = default;
};

// Month name, day and year without the weekday: "January 5, 2024" in U.S. English.
QString longDateText(const QDateTime &moment, const FormatLocale &locale = FormatLocale::current());
// Abbreviated month, day and year: "Jan 5, 2024" in U.S. English.
QString mediumDateText(const QDateTime &moment, const FormatLocale &locale = FormatLocale::current());
// Short date and short time: "1/5/24, 3:07 PM" in U.S. English (a narrow space before PM).
QString shortDateTimeText(const QDateTime &moment, const FormatLocale &locale = FormatLocale::current());

// A fraction (0.85) as a percentage with the locale's default precision ("85%" in English,
// "85 %" in French); rounding is the locale formatter's (halves to even). "—" when not finite.
QString percentText(double fraction, const FormatLocale &locale = FormatLocale::current());
// The same with exactly one fraction digit: 0.03456 gives "3.5%".
QString percentTextOneDecimal(double fraction, const FormatLocale &locale = FormatLocale::current());
// A decimal number with the locale's grouping and separator and at most maxFractionDigits
// digits after it: 12345.6 with none gives "12,346" in English. "—" when not finite.
QString decimalText(double value, int maxFractionDigits,
                    const FormatLocale &locale = FormatLocale::current());

} // namespace rythmora
