/*
 * Resolves a marker's time against the recording's beats, compares and hashes markers, and moves
 * them to and from R-R file header lines and JSON. Header lines carry the time, an optional beat
 * index and the label, separated by semicolons. Parsing gives every marker a fresh identifier, so
 * markers read twice match only through hasSameContent. JSON keeps the identifier and refuses beat
 * indices that a double could not hold exactly.
 */
#include "model/chronogram_marker.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QHashFunctions>

namespace rythmora {

namespace {

// Up to 2^53 every integer has an exact double, and JSON numbers are stored as doubles.
constexpr int64_t kMaxJsonInteger = int64_t(1) << 53;

} // namespace

double ChronogramMarker::resolvedTimeSeconds(const QList<double> &beatTimesSeconds) const {
    if (!beatIndex) return timeSeconds;
    // A negative index resolves to the start of the recording; an index past the last beat falls
    // back to the stored time.
    if (*beatIndex < 0) return 0;
    if (*beatIndex < beatTimesSeconds.size()) return beatTimesSeconds[static_cast<qsizetype>(*beatIndex)];
    return timeSeconds;
}

bool ChronogramMarker::hasSameContent(const ChronogramMarker &other) const {
    return timeSeconds == other.timeSeconds && beatIndex == other.beatIndex && label == other.label;
}

size_t qHash(const ChronogramMarker &m, size_t seed) noexcept {
    // The presence flag is hashed separately, so that no beat index and index 0 hash differently.
    return qHashMulti(seed, m.id, m.timeSeconds, m.beatIndex.has_value(), m.beatIndex.value_or(0), m.label);
}

QStringList formattedHeaderLines(const QList<ChronogramMarker> &markers) {
    QStringList lines;
    lines.reserve(markers.size());
    for (const ChronogramMarker &marker : markers) {
        QString value = header::formatFixed(marker.timeSeconds, 3);
        value.append(u';');
        // With no beat, the middle field stays empty, giving "time;;label".
        if (marker.beatIndex) value.append(header::formatInteger(*marker.beatIndex));
        value.append(u';');
        // A line break in a label would let it start a header line of its own.
        value.append(header::cleanedFreeText(marker.label));
        lines.append(header::headerLine(u"Marker", value));
    }
    return lines;
}

QList<ChronogramMarker> parseChronogramMarkersFromHeader(const QStringList &lines) {
    QList<ChronogramMarker> markers;
    for (const QString &line : lines) {
        const auto field = header::splitHeaderLine(line);
        if (!field || field->key != u"Marker") continue;

        // At most three parts: the label keeps any further semicolons.
        const QStringView value = field->value;
        const qsizetype first = value.indexOf(u';');
        const qsizetype second = first < 0 ? -1 : value.indexOf(u';', first + 1);
        // Without any semicolon, the whole value is the time.
        const QStringView timeText = header::trimmedHeaderWhiteSpace(first < 0 ? value : value.first(first));

        // A non-finite time would reach stored state; it is as unreadable as any other bad value.
        const auto time = header::readFiniteReal(timeText);
        // The negated comparison also rejects NaN, which fails every comparison.
        if (!time || !(*time >= 0)) continue;

        ChronogramMarker marker{QUuid::createUuid(), *time, std::nullopt, QString()};
        // Two parts mean a time and a label with no beat. Three or more give the time, the beat
        // and the rest as the label, so "12.5;42;a;b" yields beat 42 and label "a;b".
        if (first >= 0 && second < 0) {
            marker.label = header::trimmedHeaderWhiteSpace(value.sliced(first + 1)).toString();
        } else if (second >= 0) {
            marker.beatIndex = header::readInteger(
                header::trimmedHeaderWhiteSpace(value.sliced(first + 1, second - first - 1)));
            marker.label = header::trimmedHeaderWhiteSpace(value.sliced(second + 1)).toString();
        }
        markers.append(marker);
    }
    return markers;
}

QJsonObject toJson(const ChronogramMarker &marker) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), json::uuid(marker.id));
    object.insert(QStringLiteral("timeSeconds"), json::number(marker.timeSeconds));
    if (marker.beatIndex) {
        // Beyond 2^53 the index would not read back as the same integer.
        if (*marker.beatIndex > kMaxJsonInteger || *marker.beatIndex < -kMaxJsonInteger)
            throw json::JsonError("beatIndex: out of range");
        object.insert(QStringLiteral("beatIndex"), json::number(static_cast<double>(*marker.beatIndex)));
    }
    object.insert(QStringLiteral("label"), marker.label);
    return object;
}

ChronogramMarker chronogramMarkerFromJson(const QJsonValue &value) {
    const QJsonObject object = json::object(value, "ChronogramMarker");
    ChronogramMarker marker;
    marker.id = json::readUuid(object, QStringLiteral("id"));
    marker.timeSeconds = json::readDouble(object, QStringLiteral("timeSeconds"));
    marker.beatIndex = json::readOptionalInteger(object, QStringLiteral("beatIndex"));
    marker.label = json::readString(object, QStringLiteral("label"));
    return marker;
}

} // namespace rythmora
