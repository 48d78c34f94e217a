// The number texts of the spectrum tab: axis labels, peak, breathing and cutoff tags, the cursor
// read-out and the band editor's figures. Fixed formats never follow the locale; only the large
// numbers of the read-out are grouped the locale's way.
#pragma once

#include "ui/formatting.h"

#include <QString>

#include <optional>

namespace rythmora {

// "0.10 Hz"; none for a value that is not a number.
std::optional<QString> frequencyAxisLabel(double hz);
// The axis marks of the power and breathing spectra, in Hz.
inline constexpr double kFrequencyAxisMarks[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5};

// "LF Peak 0.10 Hz" for the looked-up label and the peak frequency.
QString spectralPeakLabelText(const QString &label, double hz);
// "Resp 0.25 Hz (15.0 cpm)".
QString respirationRateLabelText(double hz, double cyclesPerMinute);
// The breathing label's symbol: a warning when slow breathing biases the spectrum.
QString respirationRateSymbolName(bool isSlowBreathingBias);
// "0.15 Hz" on the tag of the active cutoff.
QString cutoffTagText(double hz);

// Read-out card.
QString cursorFrequencyText(double hz);
// One decimal below 100, else the rounded value grouped as the locale groups.
QString cursorPSDText(double psd, const FormatLocale &locale = FormatLocale::current());
QString cursorBandPowerText(double bandPower, const FormatLocale &locale = FormatLocale::current());
// "LF PEAK".
QString peakBadgeText(const QString &peakName);

// Band editor.
QString cutoffValueText(double hz);
// "0.04 – 0.15 Hz" (en dash).
QString bandRangeText(double lowHz, double highHz);
// Rounded, no grouping: "1235 ms²"; "—" for a power that is not a finite number in range.
QString bandPowerText(double power);
QString totalPowerText(double power);

} // namespace rythmora
