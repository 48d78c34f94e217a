// A labelled point in time on a recording, optionally tied to a beat.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// Equality includes the identifier; hasSameContent leaves it out.
struct ChronogramMarker {
    QUuid id;
    double timeSeconds = 0;           // from the start of the recording
    std::optional<int64_t> beatIndex; // the beat the marker is tied to
    QString label;

    // The tied beat's time when the index is in range, 0 for a negative index, else timeSeconds.
    double resolvedTimeSeconds(const QList<double> &beatTimesSeconds) const;
    bool hasSameContent(const ChronogramMarker &other) const;

    bool operator==(const ChronogramMarker &) const = default;
};

size_t qHash(const ChronogramMarker &marker, size_t seed = 0) noexcept;

// One "# Marker: time;beat;label" line per marker, in order; the label cleaned of line breaks.
QStringList formattedHeaderLines(const QList<ChronogramMarker> &markers);
// Every readable Marker line of an R-R file, in file order, each with a new identifier.
QList<ChronogramMarker> parseChronogramMarkersFromHeader(const QStringList &lines);

// {"id", "timeSeconds", "beatIndex" (left out when absent), "label"}. Decoder throws json::JsonError.
QJsonObject toJson(const ChronogramMarker &marker);
ChronogramMarker chronogramMarkerFromJson(const QJsonValue &value);

} // namespace rythmora
