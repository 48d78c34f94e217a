// Header lines come from files anyone can hand the application: every parser must take any
// bytes without crashing, and whatever it reads must survive being written and read again.
#include "model/chronogram_marker.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "model/header_lines.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace rythmora;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool allFinite(const QList<double> &values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The first eight bytes, when present, are also a bin count for the Base64 decoder.
    int64_t count = 0;
    if (size >= 8) std::memcpy(&count, data, sizeof count);

    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    const QStringList lines = text.split(breaks);

    for (const QString &line : lines) {
        if (const auto field = header::splitHeaderLine(line)) {
            check(!field->value.isEmpty());
            header::readInteger(field->value);
            header::readReal(field->value);
            if (const auto v = header::readFiniteReal(field->value)) check(std::isfinite(*v));
            if (const auto values = header::decodeFloat32Base64(field->value, count)) {
                check(values->size() == count && allFinite(*values));
                check(header::encodeFloat32Base64(*values) == field->value || field->value.endsWith(u'='));
            }
        }
    }
    check(header::cleanedFreeText(text).split(breaks).size() == 1);
    if (const auto values = header::decodeFloat32Base64(text, count))
        check(values->size() == count && allFinite(*values));

    if (const auto profile = parseDemographicProfileFromHeader(lines)) {
        check(profile->age() >= 18 && profile->age() <= 99);
        // Written lines carry the bracket, which wins over an explicit age: only the second trip is exact.
        const auto again = parseDemographicProfileFromHeader(formattedHeaderLines(*profile));
        check(again && again->ageBracket() == profile->ageBracket() && again->sex() == profile->sex());
        check(parseDemographicProfileFromHeader(formattedHeaderLines(*again)) == *again);
    }
    if (const auto factors = parseConfoundingFactorsFromHeader(lines))
        check(parseConfoundingFactorsFromHeader(formattedHeaderLines(*factors)) == *factors);

    const QList<ChronogramMarker> markers = parseChronogramMarkersFromHeader(lines);
    for (const ChronogramMarker &m : markers)
        check(std::isfinite(m.timeSeconds) && m.timeSeconds >= 0);
    const QStringList markerLines = formattedHeaderLines(markers);
    check(markerLines.size() == markers.size());
    // A label read from a file and written again stays on its own line and keeps its marker.
    check(parseChronogramMarkersFromHeader(markerLines).size() == markers.size());

    if (const auto metrics = parseRespirationMetricsFromHeader(lines)) {
        check(std::isfinite(metrics->respirationRateCpm) && std::isfinite(metrics->respirationRateHz) &&
              std::isfinite(metrics->peakToPeakAmplitude));
        const auto again = parseRespirationMetricsFromHeader(formattedHeaderLines(*metrics));
        check(again && again->method == metrics->method && again->sighDetected == metrics->sighDetected);
    }
    if (const auto c = parseRespirationCoherenceFromHeader(lines)) {
        check(allFinite(c->frequencies) && allFinite(c->rrPsd) && allFinite(c->respirationPsd) &&
              allFinite(c->coherence));
        check(c->rrPsd.size() == c->frequencies.size() && c->respirationPsd.size() == c->frequencies.size());
        check(c->coherence.isEmpty() || c->coherence.size() == c->frequencies.size());
        c->synthesis();
        c->segmentLabel();
        const auto again = parseRespirationCoherenceFromHeader(formattedHeaderLines(*c));
        check(again && again->frequencies == c->frequencies && again->coherence == c->coherence);
    }
    return 0;
}
