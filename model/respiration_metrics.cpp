/*
 * Gives the breathing extraction methods their stored names and display names, hashes the
 * measurement and sample types, and writes and reads the measurements as R-R file header lines and
 * as JSON. The header form carries seven fields (method, two rates, amplitude and three flags),
 * and parsing it leaves every other field at its default. The JSON form carries every field; the
 * first seven and the waveform are required on read, and the keys after them are optional with
 * neutral defaults. Method names are matched exactly against storedText on both read paths.
 */
#include "model/respiration_metrics.h"

#include "model/header_lines.h"
#include "model/json_support.h"
#include "model/text_format.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace rythmora {

// `none` and any value outside the named cases give "none".
QString storedText(RespirationExtractionMethod method) {
    switch (method) {
    case RespirationExtractionMethod::accelerometer:
        return QStringLiteral("accelerometer");
    case RespirationExtractionMethod::edr:
        return QStringLiteral("edr");
    case RespirationExtractionMethod::none:
        break;
    }
    return QStringLiteral("none");
}

// Exact, case-sensitive match: "EDR" gives no method, and the header parser then falls back to
// accelerometer.
std::optional<RespirationExtractionMethod> respirationExtractionMethodFromStoredText(const QString &text) {
    for (RespirationExtractionMethod method : kAllRespirationExtractionMethods)
        if (text == storedText(method)) return method;
    return std::nullopt;
}

// Every title goes through localizedText; `none` and unnamed values share the final fallback.
QString displayName(RespirationExtractionMethod method) {
    switch (method) {
    case RespirationExtractionMethod::accelerometer:
        return localizedText("Mechanical (Accelerometer)");
    case RespirationExtractionMethod::edr:
        return localizedText("Electrical (EDR)");
    case RespirationExtractionMethod::none:
        break;
    }
    return localizedText("None");
}

size_t qHash(const AccSample &s, size_t seed) noexcept {
    return qHashMulti(seed, s.timestampNs, s.x, s.y, s.z);
}

size_t qHash(const EcgSample &s, size_t seed) noexcept {
    return qHashMulti(seed, s.timestampNs, s.microvolts);
}

size_t qHash(const RespirationWaveformPoint &p, size_t seed) noexcept {
    return qHashMulti(seed, p.timeSeconds, p.value);
}

// Hash order: the scalar fields, then each waveform point in order, then the later analysis
// fields.
size_t qHash(const RespirationMetrics &m, size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(m.method), m.respirationRateCpm, m.respirationRateHz,
                      m.peakToPeakAmplitude, m.isSlowBreathingBias, m.apneaDetected, m.sighDetected);
    seed = qHashRange(m.waveformPoints.cbegin(), m.waveformPoints.cend(), seed);
    return qHashMulti(seed, m.temporalRateCpm, m.spectralTemporalDeltaCpm, m.selectedAxis, m.peakPower,
                      m.peakProminence, m.bandPower, m.snrDb, m.analyzedSeconds, m.truncated);
}

// Only these seven fields are written, so the waveform, SNR, selected axis and the other analysis
// fields are lost in a header round trip.
QStringList formattedHeaderLines(const RespirationMetrics &m) {
    return {header::headerLine(u"RespirationMethod", storedText(m.method)),
            header::headerLine(u"RespirationRateCpm", header::formatFixed(m.respirationRateCpm, 2)),
            header::headerLine(u"RespirationRateHz", header::formatFixed(m.respirationRateHz, 4)),
            header::headerLine(u"RespirationAmplitude", header::formatFixed(m.peakToPeakAmplitude, 2)),
            header::headerLine(u"RespirationSlowBreathingBias", header::formatFlag(m.isSlowBreathingBias)),
            header::headerLine(u"RespirationApneaDetected", header::formatFlag(m.apneaDetected)),
            header::headerLine(u"RespirationSighDetected", header::formatFlag(m.sighDetected))};
}

// Later lines with the same key win. "RespirationRate" and "RespirationFrequency" fill the same
// slots as the Cpm and Hz keys.
std::optional<RespirationMetrics> parseRespirationMetricsFromHeader(const QStringList &lines) {
    std::optional<RespirationExtractionMethod> method;
    std::optional<double> rateCpm;
    std::optional<double> rateHz;
    std::optional<double> amplitude;
    bool slowBreathingBias = false;
    bool apnea = false;
    bool sigh = false;
    // Flags are true only for case-insensitive "true": "TRUE" sets a flag, while "1", "yes" or a
    // missing line leaves it false.
    const auto flag = [](const QString &value) { return value.toLower() == u"true"; };

    for (const QString &line : lines) {
        const auto field = header::splitHeaderLine(line);
        if (!field) continue;
        const QString &key = field->key;
        // Figures end up in stored state, so a non-finite one is as unreadable as garbage.
        if (key == u"RespirationMethod")
            method = respirationExtractionMethodFromStoredText(field->value);
        else if (key == u"RespirationRateCpm" || key == u"RespirationRate")
            rateCpm = header::readFiniteReal(field->value);
        else if (key == u"RespirationRateHz" || key == u"RespirationFrequency")
            rateHz = header::readFiniteReal(field->value);
        else if (key == u"RespirationAmplitude")
            amplitude = header::readFiniteReal(field->value);
        else if (key == u"RespirationSlowBreathingBias")
            slowBreathingBias = flag(field->value);
        else if (key == u"RespirationApneaDetected")
            apnea = flag(field->value);
        else if (key == u"RespirationSighDetected")
            sigh = flag(field->value);
    }
    // Both rates are required; a missing or unreadable amplitude becomes 0 and missing flags stay
    // false.
    if (!rateCpm || !rateHz) return std::nullopt;

    // Without a readable method line the breathing is taken as the accelerometer's, its usual source.
    RespirationMetrics m;
    m.method = method.value_or(RespirationExtractionMethod::accelerometer);
    m.respirationRateCpm = *rateCpm;
    m.respirationRateHz = *rateHz;
    m.peakToPeakAmplitude = amplitude.value_or(0);
    m.isSlowBreathingBias = slowBreathingBias;
    m.apneaDetected = apnea;
    m.sighDetected = sigh;
    return m; // the remaining fields keep their neutral defaults
}

// A method is stored in JSON as its stored-name string.
QJsonValue toJson(RespirationExtractionMethod method) { return storedText(method); }

RespirationExtractionMethod respirationExtractionMethodFromJson(const QJsonValue &value) {
    const auto method =
        respirationExtractionMethodFromStoredText(json::toString(value, "RespirationExtractionMethod"));
    // A string that names no method throws, so a stored file with an unknown method cannot be
    // read.
    if (!method) throw json::JsonError("RespirationExtractionMethod: unknown method");
    return *method;
}

QJsonObject toJson(const RespirationWaveformPoint &point) {
    QJsonObject object;
    object.insert(QStringLiteral("timeSeconds"), json::number(point.timeSeconds));
    object.insert(QStringLiteral("value"), json::number(point.value));
    return object;
}

// Both keys are required through readDouble.
RespirationWaveformPoint respirationWaveformPointFromJson(const QJsonValue &value) {
    const QJsonObject object = json::object(value, "RespirationWaveformPoint");
    return {json::readDouble(object, QStringLiteral("timeSeconds")),
            json::readDouble(object, QStringLiteral("value"))};
}

QJsonObject toJson(const RespirationMetrics &m) {
    // selectedAxis is written as a double, so magnitudes above 2^53, which a double may not hold
    // exactly, throw before anything is built.
    if (m.selectedAxis > (int64_t(1) << 53) || m.selectedAxis < -(int64_t(1) << 53))
        throw json::JsonError("selectedAxis: out of range");
    QJsonArray waveform;
    for (const RespirationWaveformPoint &point : m.waveformPoints)
        waveform.append(toJson(point));
    QJsonObject object;
    object.insert(QStringLiteral("method"), toJson(m.method));
    object.insert(QStringLiteral("respirationRateCpm"), json::number(m.respirationRateCpm));
    object.insert(QStringLiteral("respirationRateHz"), json::number(m.respirationRateHz));
    object.insert(QStringLiteral("peakToPeakAmplitude"), json::number(m.peakToPeakAmplitude));
    object.insert(QStringLiteral("isSlowBreathingBias"), m.isSlowBreathingBias);
    object.insert(QStringLiteral("apneaDetected"), m.apneaDetected);
    object.insert(QStringLiteral("sighDetected"), m.sighDetected);
    object.insert(QStringLiteral("waveformPoints"), waveform);
    object.insert(QStringLiteral("temporalRateCpm"), json::number(m.temporalRateCpm));
    object.insert(QStringLiteral("spectralTemporalDeltaCpm"), json::number(m.spectralTemporalDeltaCpm));
    object.insert(QStringLiteral("selectedAxis"), json::number(static_cast<double>(m.selectedAxis)));
    object.insert(QStringLiteral("peakPower"), json::number(m.peakPower));
    object.insert(QStringLiteral("peakProminence"), json::number(m.peakProminence));
    object.insert(QStringLiteral("bandPower"), json::number(m.bandPower));
    object.insert(QStringLiteral("snrDb"), json::number(m.snrDb));
    object.insert(QStringLiteral("analyzedSeconds"), json::number(m.analyzedSeconds));
    object.insert(QStringLiteral("truncated"), m.truncated);
    return object;
}

RespirationMetrics respirationMetricsFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "RespirationMetrics");
    RespirationMetrics m;
    // The method key must be present; its value is then decoded by
    // respirationExtractionMethodFromJson.
    if (json::absent(o, QStringLiteral("method"))) throw json::JsonError("method: missing");
    m.method = respirationExtractionMethodFromJson(o.value(QStringLiteral("method")));
    m.respirationRateCpm = json::readDouble(o, QStringLiteral("respirationRateCpm"));
    m.respirationRateHz = json::readDouble(o, QStringLiteral("respirationRateHz"));
    m.peakToPeakAmplitude = json::readDouble(o, QStringLiteral("peakToPeakAmplitude"));
    m.isSlowBreathingBias = json::readBool(o, QStringLiteral("isSlowBreathingBias"));
    m.apneaDetected = json::readBool(o, QStringLiteral("apneaDetected"));
    m.sighDetected = json::readBool(o, QStringLiteral("sighDetected"));
    // The waveform array is required, and each element is decoded in order as a point object with
    // both of its keys.
    for (const QJsonValue point : json::readArray(o, QStringLiteral("waveformPoints")))
        m.waveformPoints.append(respirationWaveformPointFromJson(point));
    // Keys added after the first stored versions: missing or null gives the neutral value.
    m.temporalRateCpm = json::readOptionalDouble(o, QStringLiteral("temporalRateCpm")).value_or(0);
    // spectralTemporalDeltaCpm and selectedAxis default to -1 rather than 0; the other optional
    // figures default to 0, and truncated to false.
    m.spectralTemporalDeltaCpm =
        json::readOptionalDouble(o, QStringLiteral("spectralTemporalDeltaCpm")).value_or(-1);
    m.selectedAxis = json::readOptionalInteger(o, QStringLiteral("selectedAxis")).value_or(-1);
    m.peakPower = json::readOptionalDouble(o, QStringLiteral("peakPower")).value_or(0);
    m.peakProminence = json::readOptionalDouble(o, QStringLiteral("peakProminence")).value_or(0);
    m.bandPower = json::readOptionalDouble(o, QStringLiteral("bandPower")).value_or(0);
    m.snrDb = json::readOptionalDouble(o, QStringLiteral("snrDb")).value_or(0);
    m.analyzedSeconds = json::readOptionalDouble(o, QStringLiteral("analyzedSeconds")).value_or(0);
    m.truncated = json::readOptionalBool(o, QStringLiteral("truncated")).value_or(false);
    return m;
}

} // namespace rythmora
