/*
 * Holds one analysis's band powers and spectrum and answers the lookups made on them: interpolated
 * PSD, band power by name, the LF and HF peak points, and the bin nearest a pointer. The peak
 * lookups check the stored cutoffs, then go through the private pointAtPeak; nearestBin reuses
 * them to flag peak bins. zero() hands out one shared empty instance built on first use.
 */
#include "model/frequency_domain_metrics.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace rythmora {

namespace {

constexpr double kPeakMatchTolerance = 0.00001; // Hz
// Bins a hair above the top still count, so that a bin computed as 0.5000001 Hz is not lost.
constexpr double kNearestBinLimit = 0.500001;

// 513 bins at k/256 Hz, 0 to 2 Hz in steps of about 0.0039 Hz; nearestBin only reaches those up to
// 0.5 Hz.
FrequencyDomainMetrics makeZero() {
    FrequencyDomainMetrics m;
    m.frequencies.reserve(513);
    for (int k = 0; k <= 512; ++k)
        m.frequencies.push_back(k / 256.0);
    m.powerSpectralDensity.fill(0.0, 513);
    m.cutoffs = FrequencyBandCutoffs::taskForceStandard();
    return m;
}

} // namespace

const FrequencyDomainMetrics &FrequencyDomainMetrics::zero() {
    static const FrequencyDomainMetrics value = makeZero();
    return value;
}

// Finds the first pair of bins enclosing x and interpolates: bins 0.10 and 0.11 Hz with PSD 2 and
// 4 give 3 at 0.105 Hz. Two equal neighbouring frequencies give t = 0, the lower bin's value.
double FrequencyDomainMetrics::psd(double x) const {
    const auto &f = frequencies;
    const auto &p = powerSpectralDensity;
    if (f.empty() || f.size() != p.size()) return 0;
    if (x <= f.front()) return p.front();
    if (x >= f.back()) return p.back();
    for (qsizetype i = 0; i + 1 < f.size(); ++i) {
        const double f0 = f[i], f1 = f[i + 1];
        if (f0 <= x && x <= f1) {
            const double t = f1 > f0 ? (x - f0) / (f1 - f0) : 0.0;
            return p[i] + (p[i + 1] - p[i]) * t;
        }
    }
    return 0; // x is not a number
}

double FrequencyDomainMetrics::power(const FrequencyBand &band) const {
    if (band.name == QLatin1String("VLF")) return vlfPower;
    if (band.name == QLatin1String("LF")) return lfPower;
    if (band.name == QLatin1String("HF")) return hfPower;
    if (band.name == QLatin1String("VHF")) return vhfPower;
    return 0;
}

std::optional<SpectralPoint> FrequencyDomainMetrics::pointAtPeak(double peakFrequency) const {
    for (qsizetype i = 0; i < frequencies.size(); ++i) {
        if (std::fabs(frequencies[i] - peakFrequency) < kPeakMatchTolerance) {
            // Only the first matching bin counts, even if a later one would have a positive PSD.
            if (i < powerSpectralDensity.size() && powerSpectralDensity[i] > 0)
                return SpectralPoint{peakFrequency, powerSpectralDensity[i]};
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<SpectralPoint> FrequencyDomainMetrics::peakPointHalfOpen(double peakFrequency, double lower,
                                                                       double upper) const {
    // The negated test also rejects a NaN peak or bound, which fails every comparison.
    if (!(lower <= peakFrequency && peakFrequency < upper)) return std::nullopt;
    return pointAtPeak(peakFrequency);
}

std::optional<SpectralPoint> FrequencyDomainMetrics::peakPointClosed(double peakFrequency, double lower,
                                                                     double upper) const {
    if (!(lower <= peakFrequency && peakFrequency <= upper)) return std::nullopt;
    return pointAtPeak(peakFrequency);
}

// Half-open: an LF peak exactly on the LF/HF cutoff is rejected, while hfPeakPoint's closed range
// accepts an HF peak exactly on the HF/VHF cutoff.
std::optional<SpectralPoint> FrequencyDomainMetrics::lfPeakPoint() const {
    return peakPointHalfOpen(lfPeakFrequency, cutoffs.vlfLfCutoff, cutoffs.lfHfCutoff);
}

std::optional<SpectralPoint> FrequencyDomainMetrics::hfPeakPoint() const {
    return peakPointClosed(hfPeakFrequency, cutoffs.lfHfCutoff, cutoffs.hfVhfCutoff);
}

std::optional<SpectrumBinReadout> FrequencyDomainMetrics::nearestBin(double x) const {
    const auto &f = frequencies;
    if (f.empty() || f.size() != powerSpectralDensity.size()) return std::nullopt;
    // Pointer positions at or below 0 snap to 0, those above 0.5 Hz to 0.5.
    const double target = x <= 0 ? 0.0 : std::min(x, kSpectrumTopFrequency);

    std::optional<qsizetype> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < f.size(); ++i) {
        // Frequencies ascend, so the scan stops at the first bin past the limit; the strict
        // comparison below keeps the earlier bin on a tie.
        if (f[i] > kNearestBinLimit) break;
        const double distance = std::fabs(f[i] - target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (!best) return std::nullopt; // no bin within the spectrum's range, or a NaN pointer

    SpectrumBinReadout readout;
    readout.freq = f[*best];
    readout.psd = powerSpectralDensity[*best];
    const double bin = readout.freq;
    // A bin exactly on a cutoff belongs to the band above it, so 0.15 Hz with standard cutoffs is
    // HF.
    if (bin < cutoffs.vlfLfCutoff)
        readout.band = cutoffs.vlfBand();
    else if (bin < cutoffs.lfHfCutoff)
        readout.band = cutoffs.lfBand();
    else if (bin < cutoffs.hfVhfCutoff)
        readout.band = cutoffs.hfBand();
    else
        readout.band = cutoffs.vhfBand();

    // Slightly over one bin spacing, so the peak's bin and its direct neighbours are flagged:
    // 1/256 Hz spacing gives about 0.0041 Hz. A one-bin spectrum uses 1/256 as its spacing.
    const double tolerance = f.size() > 1 ? 1.05 * (f[1] - f[0]) : 1.05 / 256.0;
    // LF is checked first, so a bin within tolerance of both peaks is labelled LF.
    if (const auto lf = lfPeakPoint(); lf && std::fabs(bin - lf->freq) <= tolerance) {
        readout.isPeak = true;
        readout.peakName = QStringLiteral("LF");
    } else if (const auto hf = hfPeakPoint(); hf && std::fabs(bin - hf->freq) <= tolerance) {
        readout.isPeak = true;
        readout.peakName = QStringLiteral("HF");
    }
    return readout;
}

// Covers every field the defaulted operator== compares, spectra included, so equal metrics hash
// alike.
size_t qHash(const FrequencyDomainMetrics &m, size_t seed) noexcept {
    seed = qHashMulti(seed, m.vlfPower, m.lfPower, m.hfPower, m.vhfPower, m.totalPower, m.lfHfRatio, m.lfNu,
                      m.hfNu, m.lfPeakFrequency, m.hfPeakFrequency, m.cutoffs, m.isDegradedResolution);
    seed = qHashRange(m.frequencies.begin(), m.frequencies.end(), seed);
    return qHashRange(m.powerSpectralDensity.begin(), m.powerSpectralDensity.end(), seed);
}

} // namespace rythmora
