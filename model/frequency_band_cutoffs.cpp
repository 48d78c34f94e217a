/*
 * Turns three cutoff frequencies into the four spectral bands and normalises user-chosen cutoffs
 * with clamped(). It recognises named presets by comparing within a small tolerance, and converts
 * presets and boundaries to and from stored text. Cutoffs read from JSON skip clamped(), so the
 * ordering it enforces holds only for values that went through it or came from a preset.
 */
#include "model/frequency_band_cutoffs.h"

#include "model/json_support.h"
#include "model/text_format.h"

#include <QHashFunctions>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

// Half a hundredth rounds away from zero.
double roundedToHundredth(double value) { return std::round(value * 100.0) / 100.0; }

// Presets are recognised within this distance, so values that went through a text form still match.
constexpr double kMatchTolerance = 0.0001;
// Strict less-than: a value off by exactly 0.0001 does not match, and NaN never matches.
bool matches(double value, double target) { return std::fabs(value - target) < kMatchTolerance; }

} // namespace

size_t qHash(const FrequencyBand &band, size_t seed) noexcept {
    return qHashMulti(seed, band.name, band.minFrequency, band.maxFrequency);
}

// Example: clamped(0.01, 0.03, 0.9) gives 0.02 for the first cutoff. The second becomes 0.04,
// because 0.03 lies within minBandWidth of 0.02, and the third is capped at 0.48. The caps 0.44,
// 0.46 and 0.48 leave room for the two gaps above the first cutoff and keep every cutoff below the
// 0.5 Hz spectrum top.
FrequencyBandCutoffs FrequencyBandCutoffs::clamped(double vlfLf, double lfHf, double hfVhf) {
    // A NaN would survive every comparison below and end up in stored state; the standard value stands in.
    const FrequencyBandCutoffs standard = taskForceStandard();
    if (std::isnan(vlfLf)) vlfLf = standard.vlfLfCutoff;
    if (std::isnan(lfHf)) lfHf = standard.lfHfCutoff;
    if (std::isnan(hfVhf)) hfVhf = standard.hfVhfCutoff;

    double first = std::max(roundedToHundredth(vlfLf), minBandWidth);
    first = std::min(first, 0.44);

    double second = roundedToHundredth(lfHf);
    if (second <= first + minBandWidth) second = first + minBandWidth;
    second = std::min(second, 0.46);

    double third = roundedToHundredth(hfVhf);
    if (third <= second + minBandWidth) third = second + minBandWidth;
    third = std::min(third, 0.48);

    return {first, second, third};
}

bool FrequencyBandCutoffs::isTaskForceStandard() const {
    return matches(vlfLfCutoff, 0.04) && matches(lfHfCutoff, 0.15) && matches(hfVhfCutoff, 0.40);
}

FrequencyBandPreset FrequencyBandCutoffs::preset() const {
    if (!matches(vlfLfCutoff, 0.04)) return FrequencyBandPreset::custom;
    for (FrequencyBandPreset candidate : kAllFrequencyBandPresets) {
        if (candidate == FrequencyBandPreset::custom) continue;
        const FrequencyBandCutoffs c = cutoffs(candidate);
        if (matches(lfHfCutoff, c.lfHfCutoff) && matches(hfVhfCutoff, c.hfVhfCutoff)) return candidate;
    }
    return FrequencyBandPreset::custom;
}

// Neighbouring bands share their boundary value; VLF starts at 0 Hz and VHF ends at
// kSpectrumTopFrequency. Which band owns a boundary is left to callers such as nearestBin.
FrequencyBand FrequencyBandCutoffs::vlfBand() const { return {QStringLiteral("VLF"), 0.0, vlfLfCutoff}; }
FrequencyBand FrequencyBandCutoffs::lfBand() const { return {QStringLiteral("LF"), vlfLfCutoff, lfHfCutoff}; }
FrequencyBand FrequencyBandCutoffs::hfBand() const { return {QStringLiteral("HF"), lfHfCutoff, hfVhfCutoff}; }
FrequencyBand FrequencyBandCutoffs::vhfBand() const {
    return {QStringLiteral("VHF"), hfVhfCutoff, kSpectrumTopFrequency};
}

// Hashes the exact doubles, whereas preset() compares with a tolerance, so cutoffs that report the
// same preset can still hash differently.
size_t qHash(const FrequencyBandCutoffs &c, size_t seed) noexcept {
    return qHashMulti(seed, c.vlfLfCutoff, c.lfHfCutoff, c.hfVhfCutoff);
}

QJsonObject toJson(const FrequencyBandCutoffs &cutoffs) {
    QJsonObject o;
    o.insert(QStringLiteral("vlfLfCutoff"), json::number(cutoffs.vlfLfCutoff));
    o.insert(QStringLiteral("lfHfCutoff"), json::number(cutoffs.lfHfCutoff));
    o.insert(QStringLiteral("hfVhfCutoff"), json::number(cutoffs.hfVhfCutoff));
    return o;
}

// Reads the three keys as stored, without clamped(), so an unordered triple in the JSON stays
// unordered.
FrequencyBandCutoffs frequencyBandCutoffsFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "band cutoffs");
    return {json::readDouble(o, QStringLiteral("vlfLfCutoff")),
            json::readDouble(o, QStringLiteral("lfHfCutoff")),
            json::readDouble(o, QStringLiteral("hfVhfCutoff"))};
}

// This string is the persisted identifier and also feeds the stored-text reader and qHash; the
// return after the switch covers values outside the enum.
QString storedText(FrequencyBandPreset preset) {
    switch (preset) {
    case FrequencyBandPreset::standard:
        return QStringLiteral("standard");
    case FrequencyBandPreset::resonanceBreathing:
        return QStringLiteral("resonanceBreathing");
    case FrequencyBandPreset::pediatric:
        return QStringLiteral("pediatric");
    case FrequencyBandPreset::custom:
        return QStringLiteral("custom");
    }
    return QStringLiteral("custom");
}

// Searches through storedText, so reader and writer use the same strings; matching is exact and
// case-sensitive.
std::optional<FrequencyBandPreset> frequencyBandPresetFromStoredText(const QString &text) {
    for (FrequencyBandPreset preset : kAllFrequencyBandPresets)
        if (storedText(preset) == text) return preset;
    return std::nullopt;
}

QString displayTitle(FrequencyBandPreset preset) {
    switch (preset) {
    case FrequencyBandPreset::standard:
        return localizedText("Standard (Task Force 1996)");
    case FrequencyBandPreset::resonanceBreathing:
        return localizedText("Resonance / Slow Breathing (0.11 Hz)");
    case FrequencyBandPreset::pediatric:
        return localizedText("Pediatric / Rapid Respiration");
    case FrequencyBandPreset::custom:
        return localizedText("Custom");
    }
    return {};
}

// Every case keeps 0.04 Hz as the VLF/LF cutoff, which preset() relies on for its early custom
// check.
FrequencyBandCutoffs cutoffs(FrequencyBandPreset preset) {
    switch (preset) {
    case FrequencyBandPreset::standard:
        return {0.04, 0.15, 0.40};
    case FrequencyBandPreset::resonanceBreathing:
        return {0.04, 0.11, 0.40};
    case FrequencyBandPreset::pediatric:
        return {0.04, 0.20, 0.45};
    case FrequencyBandPreset::custom:
        return {0.04, 0.15, 0.40};
    }
    return FrequencyBandCutoffs::taskForceStandard();
}

// Hashes the stored text, so the hash follows the identifier rather than the enum's numeric order.
size_t qHash(FrequencyBandPreset preset, size_t seed) noexcept { return qHash(storedText(preset), seed); }

QString storedText(BandCutoffBoundary boundary) {
    switch (boundary) {
    case BandCutoffBoundary::vlfLf:
        return QStringLiteral("vlfLf");
    case BandCutoffBoundary::lfHf:
        return QStringLiteral("lfHf");
    case BandCutoffBoundary::hfVhf:
        return QStringLiteral("hfVhf");
    }
    return QStringLiteral("vlfLf");
}

std::optional<BandCutoffBoundary> bandCutoffBoundaryFromStoredText(const QString &text) {
    for (BandCutoffBoundary boundary : kAllBandCutoffBoundaries)
        if (storedText(boundary) == text) return boundary;
    return std::nullopt;
}

size_t qHash(BandCutoffBoundary boundary, size_t seed) noexcept { return qHash(storedText(boundary), seed); }

} // namespace rythmora
