// Welch spectrum. Placeholder until it lands: the empty spectrum only.
#include "steps.h"

namespace hrv {

namespace {
constexpr std::size_t kBins = 513;
}

SpectrumResult empty_frequency_domain(hrv_core_band_cutoffs cutoffs) {
    SpectrumResult s;
    s.frequencies_hz.resize(kBins);
    for (std::size_t m = 0; m < kBins; ++m) s.frequencies_hz[m] = static_cast<double>(m) / 256.0;
    s.psd.assign(kBins, 0.0);
    s.cutoffs = cutoffs;
    return s;
}

SpectrumResult welch_psd(const double *, std::size_t, double, DetrendOptions, hrv_core_band_cutoffs cutoffs) {
    return empty_frequency_domain(cutoffs);
}

} // namespace hrv
