// The read-out of the spectrum bin under the pointer, as the analysis session publishes it.
#pragma once

#include "model/frequency_band_cutoffs.h"

#include <QString>

#include <optional>
#include <utility>

namespace rythmora {

struct SpectralCursorInspection {
    double freq = 0;      // Hz
    double psd = 0;       // ms²/Hz
    double bandPower = 0; // stored power of the band the bin lies in, ms²
    FrequencyBand band;
    bool isPeak = false;
    std::optional<QString> peakName; // "LF" or "HF" when isPeak

    SpectralCursorInspection() = default;
    SpectralCursorInspection(double freq, double psd, FrequencyBand band, double bandPower, bool isPeak,
                             std::optional<QString> peakName)
        : freq(freq), psd(psd), bandPower(bandPower), band(std::move(band)), isPeak(isPeak),
          peakName(std::move(peakName)) {}

    const QString &bandName() const { return band.name; }

    friend bool operator==(const SpectralCursorInspection &, const SpectralCursorInspection &) = default;
};

} // namespace rythmora
