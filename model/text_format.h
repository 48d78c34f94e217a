// How user-visible texts are written: keys looked up in the translations, placeholders filled in
// the manner of printf, and numbers in fixed formats.
//
// - Fixed formats ("%.2f", "%lld", "%02d") never follow the locale: a point, no grouping.
//   fixedText follows printf exactly (the binary value is rounded, so 2.5 gives "2" and -0.5
//   gives "-0" at no decimals); roundedText rounds halves away from zero (2.5 gives "3").
// - Every double that becomes an integer goes through roundedInteger or truncatedInteger, which
//   refuse NaN, infinities and values outside the 64-bit range; their texts show "—" instead.
// - Localised texts are English keys looked up with QCoreApplication::translate in one context;
//   without a translation the key itself is shown. Placeholders ("%@", "%d", "%.1f") are filled
//   after the lookup, never with QString::arg. scripts/extract-texts has lupdate read the calls of
//   localizedText and formatKey; a key that is not a literal at its call is marked where it is
//   written with QT_TRANSLATE_NOOP("Rythmora", ...).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace rythmora {

// Shown wherever a number cannot be written: an em dash.
inline const QString kMissingValueText = QStringLiteral("\u2014");

// The context of every lookup in the translation catalogues.
inline constexpr const char kTranslationContext[] = "Rythmora";

// ---- Guards and fixed-point texts ----------------------------------------------------------

// Halves away from zero; none for NaN, infinities and results outside the int64 range.
std::optional<int64_t> roundedInteger(double value);
// Toward zero; none for NaN, infinities and results outside the int64 range.
std::optional<int64_t> truncatedInteger(double value);

// printf "%.Nf": the exact binary value rounded to `decimals` places (ties to even), a point as
// separator, no grouping; "—" for NaN and infinities. decimals is kept within 0…100.
QString fixedText(double value, int decimals);
// The rounded integer in decimal digits ("%lld" of the rounded value), or "—".
QString roundedText(double value);

// ---- Localised keys and placeholders -------------------------------------------------------

// One argument of a formatted text. Integers, floating-point numbers and texts are kept as they
// are and converted by the placeholder they fill.
class FormatArgument {
  public:
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>) FormatArgument(T value)
        : value_(static_cast<int64_t>(value)) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
        FormatArgument(T value)
        : value_(static_cast<uint64_t>(value)) {}
    FormatArgument(double value) : value_(value) {}
    FormatArgument(float value) : value_(static_cast<double>(value)) {}
    FormatArgument(const QString &text) : value_(text) {}
    FormatArgument(QStringView text) : value_(text.toString()) {}
    FormatArgument(const char *utf8) : value_(QString::fromUtf8(utf8)) {}

    using Value = std::variant<int64_t, uint64_t, double, QString>;
    const Value &value() const { return value_; }

  private:
    Value value_;
};

// Fills the placeholders of a format in the manner of printf and of the platform's "%@":
// %d %i %u %ld %lld (integers; a floating-point argument is rounded, halves away from zero),
// %f %.Nf %e %g (floating point, printf rules, never the locale), %x %X, %@ and %s (texts; a
// number gives its shortest decimal form), %% for a percent sign; flags "-+ 0", a width and
// argument positions ("%2$@") for translations that reorder. A non-finite number gives "—".
// A placeholder without an argument, or one it does not know, is left as it stands.
QString formatText(QStringView format, std::span<const FormatArgument> arguments);

// The text of a key in the current translation (the key itself when there is none). Not
// formatted: a key without placeholders is shown exactly, "%" included.
QString localizedText(const char *key);
QString localizedText(const QString &key);

// The looked-up text with its placeholders filled: formatKey("%d artifact(s) (%@)", 3, text).
template <typename Key, typename... Args> QString formatKey(const Key &key, const Args &...args) {
    const std::vector<FormatArgument> arguments{FormatArgument(args)...};
    return formatText(localizedText(key), arguments);
}

} // namespace rythmora
