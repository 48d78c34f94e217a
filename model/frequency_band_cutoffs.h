// The three cutoffs that divide the spectrum into VLF, LF, HF and VHF, their named presets and the
// bands they give.
#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

// The analysed spectrum ends here, and with it the VHF band.
inline constexpr double kSpectrumTopFrequency = 0.5;

struct FrequencyBand {
    QString name;            // "VLF", "LF", "HF" or "VHF"
    double minFrequency = 0; // Hz
    double maxFrequency = 0; // Hz

    friend bool operator==(const FrequencyBand &, const FrequencyBand &) = default;
};

size_t qHash(const FrequencyBand &band, size_t seed = 0) noexcept;

enum class FrequencyBandPreset { standard, resonanceBreathing, pediatric, custom };

inline constexpr std::array<FrequencyBandPreset, 4> kAllFrequencyBandPresets{
    FrequencyBandPreset::standard, FrequencyBandPreset::resonanceBreathing, FrequencyBandPreset::pediatric,
    FrequencyBandPreset::custom};

// Which cutoff is meant while one is hovered or dragged.
enum class BandCutoffBoundary { vlfLf, lfHf, hfVhf };

inline constexpr std::array<BandCutoffBoundary, 3> kAllBandCutoffBoundaries{
    BandCutoffBoundary::vlfLf, BandCutoffBoundary::lfHf, BandCutoffBoundary::hfVhf};

// Cutoffs in Hz. Valid ones are ordered; clamped() and the presets also keep 0.02 Hz between neighbours.
// Values read from JSON are taken as stored.
struct FrequencyBandCutoffs {
    double vlfLfCutoff = 0.04;
    double lfHfCutoff = 0.15;
    double hfVhfCutoff = 0.40;

    static constexpr double minBandWidth = 0.02;
    static FrequencyBandCutoffs taskForceStandard() { return {0.04, 0.15, 0.40}; }

    // Rounded to 0.01 Hz, then ordered with gaps of at least minBandWidth inside 0.02 … 0.48 Hz.
    static FrequencyBandCutoffs clamped(double vlfLf, double lfHf, double hfVhf);

    bool isTaskForceStandard() const;
    FrequencyBandPreset preset() const;

    FrequencyBand vlfBand() const;
    FrequencyBand lfBand() const;
    FrequencyBand hfBand() const;
    FrequencyBand vhfBand() const;

    friend bool operator==(const FrequencyBandCutoffs &, const FrequencyBandCutoffs &) = default;
};

size_t qHash(const FrequencyBandCutoffs &cutoffs, size_t seed = 0) noexcept;

QJsonObject toJson(const FrequencyBandCutoffs &cutoffs);
FrequencyBandCutoffs frequencyBandCutoffsFromJson(const QJsonValue &value);

QString storedText(FrequencyBandPreset preset);
std::optional<FrequencyBandPreset> frequencyBandPresetFromStoredText(const QString &text);
QString displayTitle(FrequencyBandPreset preset);
// `custom` stands for any cutoffs no other preset matches; its own cutoffs are the standard ones.
FrequencyBandCutoffs cutoffs(FrequencyBandPreset preset);
size_t qHash(FrequencyBandPreset preset, size_t seed = 0) noexcept;

QString storedText(BandCutoffBoundary boundary);
std::optional<BandCutoffBoundary> bandCutoffBoundaryFromStoredText(const QString &text);
size_t qHash(BandCutoffBoundary boundary, size_t seed = 0) noexcept;

} // namespace rythmora
