// Frequency-domain metrics of one analysis with the power spectrum they were computed from, and the
// lookups every consumer of the spectrum shares.
#pragma once

#include "model/frequency_band_cutoffs.h"

#include <QString>

#include <QList>
#include <cstddef>
#include <optional>

namespace rythmora {

struct SpectralPoint {
    double freq = 0; // Hz
    double psd = 0;  // ms²/Hz

    friend bool operator==(const SpectralPoint &, const SpectralPoint &) = default;
};

// The spectrum bin nearest to the pointer.
struct SpectrumBinReadout {
    double freq = 0;
    double psd = 0;
    FrequencyBand band;
    bool isPeak = false;
    std::optional<QString> peakName; // "LF" or "HF"

    friend bool operator==(const SpectrumBinReadout &, const SpectrumBinReadout &) = default;
};

// The lookups expect ascending frequencies and two lists of the same length, and check the length.
struct FrequencyDomainMetrics {
    double vlfPower = 0; // ms²
    double lfPower = 0;
    double hfPower = 0;
    double vhfPower = 0;
    double totalPower = 0;
    double lfHfRatio = 0;
    double lfNu = 0;
    double hfNu = 0;
    double lfPeakFrequency = 0;         // Hz
    double hfPeakFrequency = 0;         // Hz
    QList<double> frequencies;          // Hz, ascending
    QList<double> powerSpectralDensity; // ms²/Hz, one per frequency
    FrequencyBandCutoffs cutoffs;       // the cutoffs this spectrum was divided with
    bool isDegradedResolution = false;

    // No powers, 513 zero bins from 0 to 2 Hz, standard cutoffs.
    static const FrequencyDomainMetrics &zero();

    // Linear interpolation; the end values outside the spectrum; 0 without a usable spectrum.
    double psd(double frequency) const;
    // Looked up by the band's name only; 0 for any other name.
    double power(const FrequencyBand &band) const;

    // The peak's own frequency with the PSD of the first bin within 0.00001 Hz of it, when that PSD
    // is positive; lower ≤ p < upper, or lower ≤ p ≤ upper for the closed form.
    std::optional<SpectralPoint> peakPointHalfOpen(double peakFrequency, double lower, double upper) const;
    std::optional<SpectralPoint> peakPointClosed(double peakFrequency, double lower, double upper) const;
    std::optional<SpectralPoint> lfPeakPoint() const;
    std::optional<SpectralPoint> hfPeakPoint() const;

    // The bin nearest to a frequency within 0 … 0.5 Hz; the earlier bin wins a tie.
    std::optional<SpectrumBinReadout> nearestBin(double frequency) const;

    friend bool operator==(const FrequencyDomainMetrics &, const FrequencyDomainMetrics &) = default;

  private:
    std::optional<SpectralPoint> pointAtPeak(double peakFrequency) const;
};

size_t qHash(const FrequencyDomainMetrics &metrics, size_t seed = 0) noexcept;

} // namespace rythmora
