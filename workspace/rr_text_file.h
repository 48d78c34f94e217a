// The R-R text file, our own recording format and the form in which any list of R-R intervals is
// read: an optional header of "# Key: value" lines, then one interval in milliseconds per line.
//
// The full form, as written here over a recorded file: title, date (UTC) and device (those of the
// recording, kept as they are by later rewrites), breathing metrics, coherence, demographic
// profile, confounding factors, markers, the separator, then the body. UTF-8 without a byte-order mark, line
// feeds, a final line feed. The header values are written and read by the codecs of their model types.
#pragma once

#include "model/chronogram_marker.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"
#include "platform/bookmark_service.h"
#include "workspace/recording_provenance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace rythmora {

class OpenedRecord;

inline const QString kRRFileTitleLine = QStringLiteral("# Rythmora R-R Recording");
inline const QString kRRFileSeparatorLine =
    QStringLiteral("# --------------------------------------------------");
// Prefix of the console lines that report a file that could not be written.
inline const QString kRRFileErrorLine = QStringLiteral("[RRTextFile] Error writing R-R file: ");

// What a file holds, as read back.
struct ParsedRRFile {
    QList<double> intervals; // ms, in file order, each > 0
    std::optional<RespirationMetrics> respiration;
    std::optional<RespirationCoherence> coherence;
    std::optional<DemographicProfile> profile;
    std::optional<ConfoundingFactors> confoundingFactors;
    QList<ChronogramMarker> markers;
    // The first "# Date:" and "# Device:" lines' values, as written.
    RecordingProvenance provenance;
};

// The moment and the surroundings of one write.
struct RRFileWriteContext {
    // The moment written on the date line; the current time when invalid.
    QDateTime writtenAt = {};
    // The name of the strap connected at the moment of writing; no device line without one.
    std::optional<QString> connectedStrapName = std::nullopt;
    // When given, the date and device lines as they stand (an absent one is not written), in
    // place of writtenAt and connectedStrapName.
    std::optional<RecordingProvenance> provenance = std::nullopt;
    // Opens and closes access to the file; a PathBookmarkService when null.
    BookmarkService *bookmarks = nullptr;
};

// The interval as a body line: rounded half away from zero, plain base-10 digits. None when the
// rounded value is not a signed 64-bit integer (NaN, infinite, 2^63 ms or more): such a value
// has no faithful line, so writers leave it out.
std::optional<QString> rrBodyLine(double intervalMs);

// The full form. The date line is writtenAt in UTC with whole seconds and a Z; the device name is
// cleaned of line breaks so that it stays on its own line.
QString composeRRText(const QDateTime &writtenAt, const std::optional<QString> &connectedStrapName,
                      const std::optional<RespirationMetrics> &respiration,
                      const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                      const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                      const QList<double> &intervals);
// The same with the date and device lines given (each written only when present).
QString composeRRText(const RecordingProvenance &provenance,
                      const std::optional<RespirationMetrics> &respiration,
                      const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                      const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                      const QList<double> &intervals);

// Writes the full form atomically over the local file at url (written aside, then put in place),
// with access to the file opened for the write. True when the file was written. On failure the
// earlier file stays as it was and a line starting with kRRFileErrorLine is printed.
bool writeRRFile(const QUrl &url, const std::optional<RespirationMetrics> &respiration,
                 const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                 const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                 const QList<double> &intervals, const RRFileWriteContext &context = {});

// Writes the selected record's file from its analysis session: breathing results, profile,
// confounding factors and markers as they stand, and all the record's intervals whatever the
// analysis range. The date and device lines are the record's provenance when it knows it (the
// context's otherwise). Nothing happens without a record, without a file location, or for a record that
// was not recorded by us (imported files are never written). True when the file was written.
bool rewriteRecordedFile(const OpenedRecord *selectedRecord, const RRFileWriteContext &context = {});

// Whether two breathing results read the same in a file's header: equal in what the header
// carries (fixed decimals, spectra as 32-bit floats) whatever they hold beyond it (full
// precision, the waveform). Two absent results are the same; an absent and a present one are not.
// A record whose breathing results were written to its file is thus the same as what the file
// reads back.
bool sameInHeader(const std::optional<RespirationMetrics> &a, const std::optional<RespirationMetrics> &b);
bool sameInHeader(const std::optional<RespirationCoherence> &a, const std::optional<RespirationCoherence> &b);

// The intervals and header values of a file's text. Never fails: lines that are neither a number
// nor a header line of one of the codecs are ignored. A line is an interval when, trimmed of
// horizontal white space, it is a whole decimal number in the C locale (optional sign, digits with
// an optional "." fraction, optional exponent) that is finite, greater than 0 and has a
// whole-millisecond form (see rrBodyLine), so that everything read can be written again.
ParsedRRFile parseRRText(QStringView text);

} // namespace rythmora
