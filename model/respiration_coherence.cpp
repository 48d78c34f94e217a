/*
 * Turns a breathing–R-R coherence result into a verdict and writes it both as R-R file header
 * lines and as JSON, then reads both forms back. synthesis() first checks the stale, degraded and
 * coherence flags, then compares the LF energy share with its fixed threshold and the LF coherence
 * with the 95% level. The header form holds six summary figures plus an optional spectrum block,
 * so parsing it rebuilds the flags from the algorithm version and segment count and leaves the
 * other figures at zero. The JSON form writes every field, and its reader requires each one.
 */
#include "model/respiration_coherence.h"

#include "model/header_lines.h"
#include "model/json_support.h"
#include "model/text_format.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace rythmora {

// `inconclusive` falls through to the line after the switch, as does any value outside the named
// cases.
QString storedText(RespirationSynthesis synthesis) {
    switch (synthesis) {
    case RespirationSynthesis::noRespiratoryInfluence:
        return QStringLiteral("noRespiratoryInfluence");
    case RespirationSynthesis::respiratoryInfluence:
        return QStringLiteral("respiratoryInfluence");
    case RespirationSynthesis::energyWithoutLinearLink:
        return QStringLiteral("energyWithoutLinearLink");
    case RespirationSynthesis::inconclusive:
        break;
    }
    return QStringLiteral("inconclusive");
}

// Covers every field that operator== compares: two qHashMulti passes over the scalars, then the
// elements of frequencies, rrPsd, respirationPsd and coherence, in that order.
size_t qHash(const RespirationCoherence &c, size_t seed) noexcept {
    seed =
        qHashMulti(seed, static_cast<int>(c.method), c.segmentSeconds, c.segmentCount, c.coherenceBiasFloor,
                   c.significanceLevel95, c.isDegraded, c.hasCoherence, c.respirationLfPower,
                   c.respirationTotalPower, c.respirationLfPowerRatio, c.coherenceLf, c.coherenceLfMax);
    seed = qHashMulti(seed, c.coherenceLfMaxFrequencyHz, c.respirationPeakFrequencyHz, c.respirationPeakPower,
                      c.analyzedSeconds, c.isStale);
    for (const QList<double> *list : {&c.frequencies, &c.rrPsd, &c.respirationPsd, &c.coherence})
        seed = qHashRange(list->cbegin(), list->cend(), seed);
    return seed;
}

// Some traces: a ratio of 0.25 (at least 0.1) with coherenceLf 0.6 above a 0.4 threshold gives
// respiratoryInfluence. The same ratio with coherenceLf 0.3 gives energyWithoutLinearLink. A ratio
// of 0.05 gives noRespiratoryInfluence whatever the coherence.
RespirationSynthesis RespirationCoherence::synthesis() const {
    if (isStale || isDegraded || !hasCoherence) return RespirationSynthesis::inconclusive;
    // Comparisons with NaN are false: a NaN ratio means no influence, a NaN coherence no link.
    if (respirationLfPowerRatio >= lfEnergyPresenceThreshold)
        return coherenceLf > significanceLevel95 ? RespirationSynthesis::respiratoryInfluence
                                                 : RespirationSynthesis::energyWithoutLinearLink;
    return RespirationSynthesis::noRespiratoryInfluence;
}

// Segments of 120 s give 2 / 120 ≈ 0.0167 Hz. A zero, negative or NaN length fails the comparison
// and gives 0.
double RespirationCoherence::resolutionHz() const { return segmentSeconds > 0 ? 2.0 / segmentSeconds : 0.0; }

QString RespirationCoherence::segmentLabel() const {
    // A header can carry a length with no integer form; show 0 for it rather than fail.
    int64_t seconds = 0;
    // Truncates toward zero: 59.9 shows 59 and -3.7 shows -3. Values at or beyond ±9.2e18 clamp to
    // the int64_t limits, and NaN or an infinity keeps 0.
    if (std::isfinite(segmentSeconds)) {
        const double whole = std::trunc(segmentSeconds);
        if (whole >= 9.2e18)
            seconds = std::numeric_limits<int64_t>::max();
        else if (whole <= -9.2e18)
            seconds = std::numeric_limits<int64_t>::min();
        else
            seconds = static_cast<int64_t>(whole);
    }
    return formatKey("Welch %lld s · %lld segment(s)", seconds, segmentCount);
}

QStringList formattedHeaderLines(const RespirationCoherence &c) {
    // The six summary lines always come first, in this order. Ratio, coherence and threshold are
    // written with four decimals, the segment length with one.
    QStringList lines = {
        header::headerLine(u"RespirationLFEnergyRatio", header::formatFixed(c.respirationLfPowerRatio, 4)),
        header::headerLine(u"RespirationCoherenceLF", header::formatFixed(c.coherenceLf, 4)),
        header::headerLine(u"RespirationCoherenceThreshold", header::formatFixed(c.significanceLevel95, 4)),
        header::headerLine(u"RespirationSegments", header::formatInteger(c.segmentCount)),
        header::headerLine(u"RespirationSegmentSeconds", header::formatFixed(c.segmentSeconds, 1)),
        header::headerLine(u"RespirationAlgorithmVersion",
                           header::formatInteger(RespirationCoherence::algorithmVersion)),
    };
    // Without frequencies no spectrum block is written, and a reader of this header gets empty
    // lists and a zero peak power.
    if (c.frequencies.isEmpty()) return lines;
    lines.append(header::headerLine(u"RespirationSpectrumFormat",
                                    header::formatInteger(RespirationCoherence::spectrumFormatVersion)));
    // The bin count goes out before the arrays because the parser decodes every array with this
    // count.
    lines.append(header::headerLine(u"RespirationSpectrumBins", header::formatInteger(c.frequencies.size())));
    lines.append(
        header::headerLine(u"RespirationSpectrumPeakPower", header::formatGeneral6(c.respirationPeakPower)));
    // The three arrays go on separate lines, and the parser restores them only if all three
    // decode.
    lines.append(header::headerLine(u"RespirationSpectrumFrequenciesBase64",
                                    header::encodeFloat32Base64(c.frequencies)));
    lines.append(header::headerLine(u"RespirationSpectrumRRPsdBase64", header::encodeFloat32Base64(c.rrPsd)));
    lines.append(header::headerLine(u"RespirationSpectrumRespPsdBase64",
                                    header::encodeFloat32Base64(c.respirationPsd)));
    // The coherence line is optional; when it is absent or unreadable the parser leaves an empty
    // list.
    if (!c.coherence.isEmpty())
        lines.append(header::headerLine(u"RespirationSpectrumCoherenceBase64",
                                        header::encodeFloat32Base64(c.coherence)));
    return lines;
}

// Each recognised key assigns its optional, so a later line with the same key replaces an earlier
// one, including with an unreadable value. Unknown keys and lines that splitHeaderLine rejects are
// skipped.
std::optional<RespirationCoherence> parseRespirationCoherenceFromHeader(const QStringList &lines) {
    std::optional<double> ratio, coherenceLf, threshold, segmentSeconds, peakPower;
    std::optional<int64_t> segments, algorithmVersion, spectrumFormat, bins;
    std::optional<QString> frequenciesText, rrPsdText, respPsdText, coherenceText;

    for (const QString &line : lines) {
        const auto field = header::splitHeaderLine(line);
        if (!field) continue;
        const QString &key = field->key;
        const QString &value = field->value;
        // Figures end up in stored state, so a non-finite one is as unreadable as garbage.
        if (key == u"RespirationLFEnergyRatio")
            ratio = header::readFiniteReal(value);
        else if (key == u"RespirationCoherenceLF")
            coherenceLf = header::readFiniteReal(value);
        else if (key == u"RespirationCoherenceThreshold")
            threshold = header::readFiniteReal(value);
        else if (key == u"RespirationSegmentSeconds")
            segmentSeconds = header::readFiniteReal(value);
        else if (key == u"RespirationSpectrumPeakPower")
            peakPower = header::readFiniteReal(value);
        else if (key == u"RespirationSegments")
            segments = header::readInteger(value);
        else if (key == u"RespirationAlgorithmVersion")
            algorithmVersion = header::readInteger(value);
        else if (key == u"RespirationSpectrumFormat")
            spectrumFormat = header::readInteger(value);
        else if (key == u"RespirationSpectrumBins")
            bins = header::readInteger(value);
        else if (key == u"RespirationSpectrumFrequenciesBase64")
            frequenciesText = value;
        else if (key == u"RespirationSpectrumRRPsdBase64")
            rrPsdText = value;
        else if (key == u"RespirationSpectrumRespPsdBase64")
            respPsdText = value;
        else if (key == u"RespirationSpectrumCoherenceBase64")
            coherenceText = value;
    }
    // Only these four are required; segment length, peak power, version and spectrum may all be
    // missing.
    if (!ratio || !coherenceLf || !threshold || !segments) return std::nullopt;

    RespirationCoherence c;
    // The header carries no extraction method, so it is always `none` here.
    c.method = RespirationExtractionMethod::none;
    // A summary from another algorithm version cannot be trusted for a verdict.
    c.isStale = !algorithmVersion || *algorithmVersion != RespirationCoherence::algorithmVersion;
    // Coherence counts only for the current version with at least four segments. Version 1 with 3
    // segments gives hasCoherence false and isDegraded true, so synthesis() says inconclusive; a
    // stale record is always degraded too.
    c.hasCoherence = !c.isStale && *segments >= 4;
    c.isDegraded = !c.hasCoherence;
    // A missing segment length becomes 0, so resolutionHz() gives 0 for it.
    c.segmentSeconds = segmentSeconds.value_or(0);
    c.segmentCount = *segments;
    // The bias floor is 1 / segments: 8 segments give 0.125, and a zero or negative count gives 0.
    c.coherenceBiasFloor = *segments > 0 ? 1.0 / static_cast<double>(*segments) : 0.0;
    c.significanceLevel95 = *threshold;
    c.respirationLfPowerRatio = *ratio;
    c.coherenceLf = *coherenceLf;

    // Decodes one array with the header's bin count; with no text or no bin count there is no
    // array.
    const auto decoded = [&](const std::optional<QString> &text) -> std::optional<QList<double>> {
        if (!text || !bins) return std::nullopt;
        return header::decodeFloat32Base64(*text, *bins);
    };
    // A missing format line compares unequal here, so the spectrum is restored only for the
    // current format and a positive bin count. If any of the three required arrays fails to
    // decode, all lists stay empty but the summary is still returned.
    if (spectrumFormat == RespirationCoherence::spectrumFormatVersion && bins && *bins > 0) {
        auto frequencies = decoded(frequenciesText);
        auto rrPsd = decoded(rrPsdText);
        auto respPsd = decoded(respPsdText);
        if (frequencies && rrPsd && respPsd) {
            c.frequencies = std::move(*frequencies);
            c.rrPsd = std::move(*rrPsd);
            c.respirationPsd = std::move(*respPsd);
            // A missing or unreadable coherence array gives an empty list without dropping the
            // other three.
            c.coherence = decoded(coherenceText).value_or(QList<double>());
            // Peak power is set only together with a restored spectrum; otherwise it stays 0, like
            // respirationLfPower, coherenceLfMax and the other figures the header does not carry.
            c.respirationPeakPower = peakPower.value_or(0);
        }
    }
    return c;
}

QJsonObject toJson(const RespirationCoherence &c) {
    const auto numbers = [](const QList<double> &values) {
        QJsonArray array;
        for (double v : values)
            array.append(json::number(v));
        return array;
    };
    // The count is written as a double, and beyond ±2^53 not every integer has an exact double
    // (2^53 + 1 would come back as 2^53). Such counts throw before anything is built.
    if (c.segmentCount > (int64_t(1) << 53) || c.segmentCount < -(int64_t(1) << 53))
        throw json::JsonError("segmentCount: out of range");
    QJsonObject o;
    o.insert(QStringLiteral("method"), toJson(c.method));
    o.insert(QStringLiteral("segmentSeconds"), json::number(c.segmentSeconds));
    o.insert(QStringLiteral("segmentCount"), json::number(static_cast<double>(c.segmentCount)));
    o.insert(QStringLiteral("coherenceBiasFloor"), json::number(c.coherenceBiasFloor));
    o.insert(QStringLiteral("significanceLevel95"), json::number(c.significanceLevel95));
    o.insert(QStringLiteral("isDegraded"), c.isDegraded);
    o.insert(QStringLiteral("hasCoherence"), c.hasCoherence);
    o.insert(QStringLiteral("respirationLfPower"), json::number(c.respirationLfPower));
    o.insert(QStringLiteral("respirationTotalPower"), json::number(c.respirationTotalPower));
    o.insert(QStringLiteral("respirationLfPowerRatio"), json::number(c.respirationLfPowerRatio));
    o.insert(QStringLiteral("coherenceLf"), json::number(c.coherenceLf));
    o.insert(QStringLiteral("coherenceLfMax"), json::number(c.coherenceLfMax));
    o.insert(QStringLiteral("coherenceLfMaxFrequencyHz"), json::number(c.coherenceLfMaxFrequencyHz));
    o.insert(QStringLiteral("respirationPeakFrequencyHz"), json::number(c.respirationPeakFrequencyHz));
    o.insert(QStringLiteral("respirationPeakPower"), json::number(c.respirationPeakPower));
    o.insert(QStringLiteral("analyzedSeconds"), json::number(c.analyzedSeconds));
    o.insert(QStringLiteral("isStale"), c.isStale);
    // The four lists are written as plain number arrays in field order; the reader requires every
    // one, even when empty.
    o.insert(QStringLiteral("frequencies"), numbers(c.frequencies));
    o.insert(QStringLiteral("rrPsd"), numbers(c.rrPsd));
    o.insert(QStringLiteral("respirationPsd"), numbers(c.respirationPsd));
    o.insert(QStringLiteral("coherence"), numbers(c.coherence));
    return o;
}

RespirationCoherence respirationCoherenceFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "RespirationCoherence");
    const auto numbers = [&o](const char *key) {
        QList<double> values;
        for (const QJsonValue v : json::readArray(o, QLatin1String(key)))
            values.append(json::toDouble(v, key));
        return values;
    };
    RespirationCoherence c;
    // The method key is checked for presence first; an unknown method name then throws from
    // respirationExtractionMethodFromJson.
    if (json::absent(o, QStringLiteral("method"))) throw json::JsonError("method: missing");
    c.method = respirationExtractionMethodFromJson(o.value(QStringLiteral("method")));
    c.segmentSeconds = json::readDouble(o, QStringLiteral("segmentSeconds"));
    c.segmentCount = json::readInteger(o, QStringLiteral("segmentCount"));
    c.coherenceBiasFloor = json::readDouble(o, QStringLiteral("coherenceBiasFloor"));
    c.significanceLevel95 = json::readDouble(o, QStringLiteral("significanceLevel95"));
    c.isDegraded = json::readBool(o, QStringLiteral("isDegraded"));
    c.hasCoherence = json::readBool(o, QStringLiteral("hasCoherence"));
    c.respirationLfPower = json::readDouble(o, QStringLiteral("respirationLfPower"));
    c.respirationTotalPower = json::readDouble(o, QStringLiteral("respirationTotalPower"));
    c.respirationLfPowerRatio = json::readDouble(o, QStringLiteral("respirationLfPowerRatio"));
    c.coherenceLf = json::readDouble(o, QStringLiteral("coherenceLf"));
    c.coherenceLfMax = json::readDouble(o, QStringLiteral("coherenceLfMax"));
    c.coherenceLfMaxFrequencyHz = json::readDouble(o, QStringLiteral("coherenceLfMaxFrequencyHz"));
    c.respirationPeakFrequencyHz = json::readDouble(o, QStringLiteral("respirationPeakFrequencyHz"));
    c.respirationPeakPower = json::readDouble(o, QStringLiteral("respirationPeakPower"));
    c.analyzedSeconds = json::readDouble(o, QStringLiteral("analyzedSeconds"));
    // isStale is taken as stored rather than recomputed from algorithmVersion, as the header
    // parser does.
    c.isStale = json::readBool(o, QStringLiteral("isStale"));
    c.frequencies = numbers("frequencies");
    c.rrPsd = numbers("rrPsd");
    c.respirationPsd = numbers("respirationPsd");
    c.coherence = numbers("coherence");
    return c;
}

} // namespace rythmora
