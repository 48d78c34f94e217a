/*
 * Builds the display strings of the spectrum tab from frequencies, breathing rates and powers.
 * Most of them append " Hz" to fixedText with two decimals. The cursor read-out sends large values
 * through groupedRounded, which rounds first and then asks the locale-aware decimalText for a
 * grouped form. The two band-editor power texts round the same way but never group.
 */
#include "views/spectrum_texts.h"

#include <cmath>

namespace rythmora {

namespace {
// The leading space lets each caller append the unit straight after the number.
const QString kHz = QStringLiteral(" Hz");

// The read-out's formatter on a rounded value; its plain digits should the formatter give nothing.
QString groupedRounded(double value, const FormatLocale &locale) {
    // Rounding comes first so decimalText, with zero fraction digits, only ever sees an integer; a
    // value roundedInteger rejects gives the missing-value text.
    const std::optional<int64_t> rounded = roundedInteger(value);
    if (!rounded) return kMissingValueText;
    QString grouped = decimalText(static_cast<double>(*rounded), 0, locale);
    // Fallback to bare digits: 1234.6 rounds to 1235, and if the formatter gives nothing usable,
    // "1235" is shown.
    if (grouped.isEmpty() || grouped == kMissingValueText) return QString::number(*rounded);
    return grouped;
}
} // namespace

std::optional<QString> frequencyAxisLabel(double hz) {
    // NaN gives no label at all; infinities are not caught here and still reach fixedText.
    if (std::isnan(hz)) return std::nullopt;
    return fixedText(hz, 2) + kHz;
}

QString spectralPeakLabelText(const QString &label, double hz) {
    return label + QLatin1Char(' ') + fixedText(hz, 2) + kHz;
}

QString respirationRateLabelText(double hz, double cyclesPerMinute) {
    return QStringLiteral("Resp ") + fixedText(hz, 2) + QStringLiteral(" Hz (") +
           fixedText(cyclesPerMinute, 1) + QStringLiteral(" cpm)");
}

QString respirationRateSymbolName(bool isSlowBreathingBias) {
    return isSlowBreathingBias ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("wind");
}

QString cutoffTagText(double hz) { return fixedText(hz, 2) + kHz; }

QString cursorFrequencyText(double hz) { return fixedText(hz, 2) + kHz; }

QString cursorPSDText(double psd, const FormatLocale &locale) {
    // From 100 upward the value is rounded and grouped; 42.37 gives one decimal. NaN fails the
    // comparison and goes to fixedText.
    if (psd >= 100) return groupedRounded(psd, locale);
    return fixedText(psd, 1);
}

QString cursorBandPowerText(double bandPower, const FormatLocale &locale) {
    return groupedRounded(bandPower, locale);
}

QString peakBadgeText(const QString &peakName) { return peakName + QLatin1Char(' ') + localizedText("PEAK"); }

// Goes through formatKey with a printf-style key, unlike cutoffTagText's fixedText.
QString cutoffValueText(double hz) { return formatKey("%.2f Hz", hz); }

QString bandRangeText(double lowHz, double highHz) {
    return fixedText(lowHz, 2) + QStringLiteral(" – ") + fixedText(highHz, 2) + kHz;
}

QString bandPowerText(double power) {
    const std::optional<int64_t> rounded = roundedInteger(power);
    if (!rounded) return kMissingValueText;
    // Plain digits, never grouped.
    return QString::number(*rounded) + QStringLiteral(" ms²");
}

QString totalPowerText(double power) {
    const std::optional<int64_t> rounded = roundedInteger(power);
    if (!rounded) return kMissingValueText;
    // Same rounding as bandPowerText, but the int64_t is filled into the "%lld ms²" key by
    // formatKey.
    return formatKey("%lld ms²", *rounded);
}

} // namespace rythmora
