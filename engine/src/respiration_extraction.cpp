#include "respiration_extraction.h"

#include "fft.h"
#include "spline.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace hrv {

namespace {

constexpr double kAccRateHz = 25.0;
constexpr double kEdrRateHz = 10.0;
constexpr std::size_t kMinSpectrumSamples = 32;
constexpr std::size_t kMinTransform = 512;
constexpr std::size_t kMaxTransform = std::size_t{1} << 20;

BiquadSection pass_through() { return BiquadSection{1, 0, 0, 0, 0}; }

} // namespace

BandpassFilter design_bandpass(double fs, double fl, double fh) {
    using C = std::complex<double>;
    BandpassFilter f;
    f.fs = fs;
    f.fl = fl;
    f.fh = fh;
    // An infinite rate would turn every coefficient into NaN; pass the signal through instead.
    if (!(fs > 0 && std::isfinite(fs) && fl > 0 && fl < fh && fh < 0.5 * fs)) {
        f.sections.push_back(pass_through());
        return f;
    }
    const double wl = 2 * fs * std::tan(M_PI * fl / fs);
    const double wh = 2 * fs * std::tan(M_PI * fh / fs);
    const double w0 = std::sqrt(wl * wh);
    const double bw = wh - wl;
    const C p = bw * C(-0.7071067811865475, 0.7071067811865475);
    const C root = std::sqrt(p * p - 4 * w0 * w0);
    const C poles[2] = {(p + root) / 2.0, (p - root) / 2.0};
    for (const C &s : poles) {
        const C z = (2 * fs + s) / (2 * fs - s);
        BiquadSection sec;
        sec.b0 = 1;
        sec.b1 = 0;
        sec.b2 = -1;
        sec.a1 = -2 * z.real();
        sec.a2 = (std::isinf(z.real()) || std::isinf(z.imag())) ? HUGE_VAL : std::norm(z);
        f.sections.push_back(sec);
    }
    const double omega = 2 * M_PI * std::sqrt(fl * fh) / fs;
    const C e1 = std::polar(1.0, -omega), e2 = std::polar(1.0, -2 * omega);
    C product(1, 0);
    for (const BiquadSection &sec : f.sections)
        product *= (1.0 - e2) / (1.0 + sec.a1 * e1 + sec.a2 * e2);
    const double gain = std::abs(product);
    if (gain > 1e-12) {
        const double scale = 1 / std::sqrt(gain);
        for (BiquadSection &sec : f.sections) {
            sec.b0 = scale;
            sec.b2 = -scale;
        }
    }
    return f;
}

namespace {

void filter_in_place(const BandpassFilter &filter, double *y, std::size_t n) {
    for (const BiquadSection &s : filter.sections) {
        double w1 = 0, w2 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = y[i] - s.a1 * w1 - s.a2 * w2;
            y[i] = s.b0 * w + s.b1 * w1 + s.b2 * w2;
            w2 = w1;
            w1 = w;
        }
    }
}

} // namespace

Vec<double> filter_forward(const BandpassFilter &filter, const double *x, std::size_t n) {
    Vec<double> y(x, x + n);
    filter_in_place(filter, y.data(), n);
    return y;
}

Vec<double> filtfilt(const BandpassFilter &filter, const double *x, std::size_t n) {
    if (n <= 3) return Vec<double>(x, x + n);
    const std::size_t pad = std::min<std::size_t>(n - 1, 16);
    // Both passes run in the one extended copy, which then gives up its ends.
    Vec<double> ext;
    ext.reserve(n + 2 * pad);
    for (std::size_t k = pad; k >= 1; --k)
        ext.push_back(2 * x[0] - x[k]);
    ext.insert(ext.end(), x, x + n);
    for (std::size_t k = 1; k <= pad; ++k)
        ext.push_back(2 * x[n - 1] - x[n - 1 - k]);

    filter_in_place(filter, ext.data(), ext.size());
    std::reverse(ext.begin(), ext.end());
    filter_in_place(filter, ext.data(), ext.size());
    std::reverse(ext.begin(), ext.end());
    ext.erase(ext.begin(), ext.begin() + static_cast<std::ptrdiff_t>(pad));
    ext.resize(n);
    return ext;
}

SpectralPeakResult spectral_peak(const double *x, std::size_t n, double fs, double low_hz, double high_hz) {
    const PeakBuffersLease buffers;
    return spectral_peak(x, n, fs, low_hz, high_hz, *buffers);
}

SpectralPeakResult spectral_peak(const double *x, std::size_t n, double fs, double low_hz, double high_hz,
                                 PeakBuffers &buffers) {
    SpectralPeakResult r;
    if (!(low_hz < high_hz) || !(fs > 0) || n < kMinSpectrumSamples) return r;

    std::size_t length = kMinTransform;
    while (length < n && length < kMaxTransform)
        length <<= 1;
    const std::size_t used = std::min(n, length);
    r.samples_used = used;
    r.truncated = n > length;
    const double *tail = x + (n - used);

    double mean = 0;
    for (std::size_t j = 0; j < used; ++j)
        mean += tail[j];
    mean /= static_cast<double>(used);
    Vec<double> &re = buffers.re, &im = buffers.im;
    re.resize(length);
    im.resize(length);
    const double span = static_cast<double>(used - 1);
    Vec<double> &hann = buffers.hann;
    if (hann.size() != used) {
        hann.resize(used);
        for (std::size_t j = 0; j < used; ++j)
            hann[j] = 1 - std::cos(2 * M_PI * static_cast<double>(j) / span);
    }
    for (std::size_t j = 0; j < used; ++j)
        re[j] = (tail[j] - mean) * 0.5 * hann[j];
    std::fill(re.begin() + static_cast<std::ptrdiff_t>(used), re.end(), 0.0);
    std::fill(im.begin(), im.end(), 0.0);
    if (buffers.twiddles.n != length) buffers.twiddles = make_fft_twiddles(length);
    fft_radix2(re.data(), im.data(), buffers.twiddles);

    const double df = fs / static_cast<double>(length);
    const std::size_t half = length / 2;
    // Bounds are settled in floating point first, so infinite edges never reach an integer cast.
    const double first_bin = std::max(std::ceil(low_hz / df), 1.0);
    const double last_bin = std::min(static_cast<double>(half), std::floor(high_hz / df));
    if (!(first_bin <= last_bin)) return r;
    const std::size_t first = static_cast<std::size_t>(first_bin);
    const std::size_t last = static_cast<std::size_t>(last_bin);

    auto power = [&](std::size_t k) { return re[k] * re[k] + im[k] * im[k]; };
    r.band_found = true;
    double band = 0;
    std::size_t peak = first;
    for (std::size_t k = first; k <= last; ++k) {
        band += power(k);
        if (power(k) > power(peak)) peak = k;
    }
    const double peak_power = power(peak);
    if (!(peak_power > 0) || !(band > 0)) return r;

    double position = static_cast<double>(peak);
    if (first < peak && peak < last) {
        const double a = std::log(std::max(power(peak - 1), 1e-300));
        const double b = std::log(peak_power);
        const double c = std::log(std::max(power(peak + 1), 1e-300));
        const double d = a - 2 * b + c;
        if (std::fabs(d) > 1e-12) {
            const double delta = 0.5 * (a - c) / d;
            if (std::fabs(delta) <= 1) position += delta;
        }
    }

    Vec<double> &away = buffers.away;
    away.clear();
    away.reserve(last - first + 1);
    for (std::size_t k = first; k <= last; ++k)
        if ((k > peak ? k - peak : peak - k) > 2) away.push_back(power(k));
    double noise = 0;
    if (!away.empty()) {
        auto middle = away.begin() + static_cast<std::ptrdiff_t>(away.size() / 2);
        std::nth_element(away.begin(), middle, away.end());
        noise = *middle;
    }

    r.peak_frequency = std::clamp(df * position, low_hz, high_hz);
    r.peak_power = peak_power;
    r.band_power = band;
    r.noise_floor = noise;
    r.prominence = peak_power / band;
    r.snr_db = noise > 0 ? 10 * std::log10(peak_power / noise) : 0;
    return r;
}

bool detect_apnea(const double *waveform, std::size_t n) {
    constexpr std::size_t kBlock = 25;
    if (n < 10 * kBlock) return false;
    int quiet = 0;
    for (std::size_t start = 0; start + kBlock <= n; start += kBlock) {
        const auto [lo, hi] = std::minmax_element(waveform + start, waveform + start + kBlock);
        if (*hi - *lo < 4) {
            if (++quiet >= 10) return true;
        } else {
            quiet = 0;
        }
    }
    return false;
}

bool detect_sigh(const double *waveform, std::size_t n) {
    if (n < 2) return false;
    double mean = 0;
    for (std::size_t i = 0; i < n; ++i)
        mean += waveform[i];
    mean /= static_cast<double>(n);
    double ss = 0;
    for (std::size_t i = 0; i < n; ++i)
        ss += (waveform[i] - mean) * (waveform[i] - mean);
    const double sd = std::sqrt(ss / static_cast<double>(n - 1));
    if (!(sd > 1e-4)) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(waveform[i] - mean) > 2.5 * sd) return true;
    return false;
}

bool accelerometer_respiration(const hrv_core_acc_sample *samples, std::size_t n, double low_hz,
                               double high_hz, AccRespiration &out) {
    out = AccRespiration{};
    if (n < 25 || !samples) return false;
    Vec<double> times = seconds_since_first(samples, n);
    const BandpassFilter filter = design_bandpass(kAccRateHz, low_hz, high_hz);

    Vec<double> axis(n);
    Vec<double> best_series;
    const PeakBuffersLease buffers;
    SpectralPeakResult best_peak;
    double best_power = 0, best_prominence = -1;
    int32_t best_axis = -1;
    for (int32_t a = 0; a < 3; ++a) {
        double mean = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const hrv_core_acc_sample &s = samples[i];
            axis[i] = a == 0 ? s.x : a == 1 ? s.y : s.z;
            mean += axis[i];
        }
        mean /= static_cast<double>(n);
        for (double &v : axis)
            v -= mean;
        Vec<double> filtered = filtfilt(filter, axis.data(), n);
        if (filtered.size() < kMinSpectrumSamples) continue;
        const SpectralPeakResult peak =
            spectral_peak(filtered.data(), filtered.size(), kAccRateHz, low_hz, high_hz, *buffers);
        if (!peak.band_found) continue;
        if (peak.peak_power > best_power ||
            (peak.peak_power == best_power && peak.prominence > best_prominence)) {
            best_power = peak.peak_power;
            best_prominence = peak.prominence;
            best_axis = a;
            best_peak = peak;
            best_series = std::move(filtered);
        }
    }
    if (best_axis < 0 || best_series.empty()) return false;

    out.amplitude = *std::max_element(best_series.begin(), best_series.end()) -
                    *std::min_element(best_series.begin(), best_series.end());
    out.apnea = detect_apnea(best_series.data(), best_series.size());
    out.sigh = detect_sigh(best_series.data(), best_series.size());
    out.selected_axis = best_axis;
    out.peak = best_peak;
    out.times = std::move(times);
    out.values = std::move(best_series);
    return true;
}

RWaves detect_r_waves(const double *v, std::size_t n) {
    RWaves waves;
    if (n < 10) return waves;
    // Accepted peaks lie at least 16 samples apart.
    waves.indices.reserve(n / 16 + 1);
    waves.amplitudes.reserve(n / 16 + 1);
    double sum_sq = 0;
    for (std::size_t i = 1; i < n; ++i)
        sum_sq += (v[i] - v[i - 1]) * (v[i] - v[i - 1]);
    const double threshold = 2 * std::sqrt(sum_sq / static_cast<double>(n));

    std::size_t last_peak = 0;
    for (std::size_t j = 2;; ++j) {
        if (j - last_peak >= 32 && std::fabs(v[j] - v[j - 1]) > threshold) {
            std::size_t peak = j >= 3 ? j - 3 : 0;
            const std::size_t peak_end = std::min(j + 5, n - 1);
            for (std::size_t i = peak; i <= peak_end; ++i)
                if (v[i] > v[peak]) peak = i;
            const double trough = *std::min_element(v + peak, v + std::min(peak + 8, n - 1) + 1);
            const double amplitude = v[peak] - trough;
            if (amplitude > 50) {
                waves.indices.push_back(peak);
                waves.amplitudes.push_back(amplitude);
                last_peak = peak;
                j = peak + 16;
            }
        }
        if (j + 9 >= n) break;
    }
    return waves;
}

bool ecg_derived_respiration(const hrv_core_ecg_sample *samples, std::size_t n, double low_hz, double high_hz,
                             EcgRespiration &out) {
    out = EcgRespiration{};
    if (n < 260 || !samples) return false;
    Vec<double> microvolts;
    microvolts.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        microvolts.push_back(samples[i].microvolts);

    const RWaves waves = detect_r_waves(microvolts.data(), n);
    const std::size_t beats = waves.indices.size();
    if (beats < 4) return false;
    // Only the beats' times are needed; the clock still reads every sample up to the last beat.
    Vec<double> beat_times(beats);
    SampleClock clock(samples[0].timestamp_ns);
    for (std::size_t i = 0, b = 0; b < beats; ++i) {
        const double t = clock.seconds(samples[i].timestamp_ns);
        if (i == waves.indices[b]) beat_times[b++] = t;
    }
    const auto spline = build_cubic_spline(beat_times.data(), waves.amplitudes.data(), beats);
    if (!spline) return false;

    const double first = beat_times.front();
    const double span = beat_times.back() - first;
    if (!(span >= 2)) return false;
    // A 10 Hz grid drawn from a 130 Hz stream is far shorter than the stream; one longer than the
    // stream itself means the timestamps are mostly gap, and would only cost unbounded memory.
    const double points = std::floor(span * kEdrRateHz) + 1;
    if (!(points <= static_cast<double>(n))) return false;
    const std::size_t m = static_cast<std::size_t>(points);

    Vec<double> grid_times(m), grid_values(m);
    for (std::size_t k = 0; k < m; ++k) {
        grid_times[k] = first + static_cast<double>(k) * 0.1;
        grid_values[k] = evaluate_cubic_spline(*spline, false, grid_times[k]);
    }
    const BandpassFilter filter = design_bandpass(kEdrRateHz, low_hz, high_hz);
    Vec<double> waveform = filtfilt(filter, grid_values.data(), m);
    if (waveform.empty()) return false;
    out.amplitude = *std::max_element(waveform.begin(), waveform.end()) -
                    *std::min_element(waveform.begin(), waveform.end());
    out.times = std::move(grid_times);
    out.values = std::move(waveform);
    return true;
}

} // namespace hrv
