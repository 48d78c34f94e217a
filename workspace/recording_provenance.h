// Where a recorded file came from: its "# Date:" and "# Device:" lines. They are written once,
// when the recording completes (the moment of completion, the strap that recorded), and every
// later rewrite of the file writes them back as the file holds them, so that annotating a
// recording a week later with another strap connected does not change its provenance.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace rythmora {

struct RecordingProvenance {
    std::optional<QString> date;   // the "# Date:" value as written; none: the file has no such line
    std::optional<QString> device; // the "# Device:" value as written; none: no such line

    bool operator==(const RecordingProvenance &) const = default;
};

// The lines of a recording completed at the moment, with the strap (none without one): the moment
// in UTC with whole seconds and a Z (2025-03-14T09:26:53Z), the strap's name on one line.
RecordingProvenance provenanceOfRecording(const QDateTime &completedAt,
                                          const std::optional<QString> &strapName);

} // namespace rythmora
