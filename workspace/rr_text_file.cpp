#include "workspace/rr_text_file.h"

#include "platform/atomic_file.h"

#include "model/header_lines.h"
#include "model/numeric.h"
#include "platform/file_urls.h"
#include "workspace/opened_record.h"
#include "workspace/workspace_log.h"

#include <QDir>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <memory>

namespace rythmora {

namespace {

// Every character the reader ends a line at; a carriage return and line feed pair gives an
// empty line between them, which reads as nothing.
bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' ||
           c == u'\u2029';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign, digits with an optional "." fraction (at least one digit in all), optional
// exponent with digits, nothing else: strtod would also take hexadecimal, "inf" and "nan".
bool isDecimalNumber(QStringView text) {
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    if (p != end && (*p == u'+' || *p == u'-')) ++p;
    const char16_t *const mantissa = p;
    while (p != end && isDigit(*p))
        ++p;
    bool hasDigits = p != mantissa;
    if (p != end && *p == u'.') {
        const char16_t *const fraction = ++p;
        while (p != end && isDigit(*p))
            ++p;
        hasDigits = hasDigits || p != fraction;
    }
    if (!hasDigits) return false;
    if (p != end && (*p == u'e' || *p == u'E')) {
        ++p;
        if (p != end && (*p == u'+' || *p == u'-')) ++p;
        const char16_t *const exponent = p;
        while (p != end && isDigit(*p))
            ++p;
        if (p == exponent) return false;
    }
    return p == end;
}

std::optional<double> readInterval(QStringView line) {
    const QStringView trimmed = header::trimmedHeaderWhiteSpace(line);
    if (!isDecimalNumber(trimmed)) return std::nullopt;
    // ASCII now, so Latin-1 is exact. from_chars reads a decimal number as strtod does in the C
    // locale, whatever the process locale, but takes no plus sign.
    const QByteArray bytes = trimmed.toLatin1();
    const char *begin = bytes.constData();
    const char *const end = begin + bytes.size();
    if (*begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // Out of range (beyond a double, or below its smallest magnitude) does not read.
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    if (!(value > 0)) return std::nullopt;
    // A value that could not be written back as whole milliseconds stays out of the record.
    if (!exactRoundedInt(value)) return std::nullopt;
    return value;
}

// The text atomically over the file; the error's description on failure.
std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty()) return QStringLiteral("not a local file");
    return writeFileAtomically(path, bytes);
}

} // namespace

std::optional<QString> rrBodyLine(double intervalMs) {
    const auto whole = exactRoundedInt(intervalMs);
    if (!whole) return std::nullopt;
    return QString::number(*whole);
}

RecordingProvenance provenanceOfRecording(const QDateTime &completedAt,
                                          const std::optional<QString> &strapName) {
    RecordingProvenance provenance;
    provenance.date = completedAt.toUTC().toString(Qt::ISODate);
    // The strap names itself: a line break in its name must not open a header line of its own.
    if (strapName) provenance.device = header::cleanedFreeText(*strapName);
    return provenance;
}

QString composeRRText(const QDateTime &writtenAt, const std::optional<QString> &connectedStrapName,
                      const std::optional<RespirationMetrics> &respiration,
                      const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                      const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                      const QList<double> &intervals) {
    return composeRRText(provenanceOfRecording(writtenAt, connectedStrapName), respiration, coherence,
                         profile, confoundingFactors, markers, intervals);
}

QString composeRRText(const RecordingProvenance &provenance,
                      const std::optional<RespirationMetrics> &respiration,
                      const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                      const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                      const QList<double> &intervals) {
    QStringList lines;
    lines.reserve(24 + intervals.size());
    lines.append(kRRFileTitleLine);
    // Kept values were read from one line each; cleaning them again changes nothing of those.
    if (provenance.date) lines.append(QStringLiteral("# Date: ") + header::cleanedFreeText(*provenance.date));
    if (provenance.device)
        lines.append(QStringLiteral("# Device: ") + header::cleanedFreeText(*provenance.device));
    if (respiration) lines.append(formattedHeaderLines(*respiration));
    if (coherence) lines.append(formattedHeaderLines(*coherence));
    lines.append(formattedHeaderLines(profile));
    lines.append(formattedHeaderLines(confoundingFactors));
    if (!markers.isEmpty()) lines.append(formattedHeaderLines(markers));
    lines.append(kRRFileSeparatorLine);
    for (double interval : intervals) {
        if (const auto line = rrBodyLine(interval)) lines.append(*line);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool writeRRFile(const QUrl &url, const std::optional<RespirationMetrics> &respiration,
                 const std::optional<RespirationCoherence> &coherence, const DemographicProfile &profile,
                 const ConfoundingFactors &confoundingFactors, const QList<ChronogramMarker> &markers,
                 const QList<double> &intervals, const RRFileWriteContext &context) {
    const RecordingProvenance provenance =
        context.provenance
            ? *context.provenance
            : provenanceOfRecording(context.writtenAt.isValid() ? context.writtenAt
                                                                : QDateTime::currentDateTimeUtc(),
                                    context.connectedStrapName);
    const QByteArray bytes =
        composeRRText(provenance, respiration, coherence, profile, confoundingFactors, markers, intervals)
            .toUtf8();

    std::unique_ptr<BookmarkService> ownBookmarks;
    BookmarkService *bookmarks = context.bookmarks;
    if (!bookmarks) {
        ownBookmarks = std::make_unique<PathBookmarkService>();
        bookmarks = ownBookmarks.get();
    }
    const bool accessStarted = bookmarks->startAccess(url);
    const QString path = localPath(url);
    const auto error = replaceFile(path, bytes);
    if (accessStarted) bookmarks->stopAccess(url);

    if (error) {
        printLine(workspaceLog,
                  kRRFileErrorLine +
                      (path.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(path)) +
                      QStringLiteral(": ") + *error);
        return false;
    }
    return true;
}

bool rewriteRecordedFile(const OpenedRecord *selectedRecord, const RRFileWriteContext &context) {
    if (!selectedRecord || !selectedRecord->fileURL()) return false;
    if (selectedRecord->origin() != RecordOrigin::recorded) return false;
    const ClinicalAnalysisSession &session = selectedRecord->session();
    RRFileWriteContext kept = context;
    if (selectedRecord->provenance()) kept.provenance = selectedRecord->provenance();
    return writeRRFile(*selectedRecord->fileURL(), session.respirationMetrics(),
                       session.respirationCoherence(), session.profile(), session.confoundingFactors(),
                       session.markers(), selectedRecord->intervals(), kept);
}

namespace {

template <typename Value> bool sameHeaderLines(const std::optional<Value> &a, const std::optional<Value> &b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || formattedHeaderLines(*a) == formattedHeaderLines(*b);
}

} // namespace

bool sameInHeader(const std::optional<RespirationMetrics> &a, const std::optional<RespirationMetrics> &b) {
    return sameHeaderLines(a, b);
}

bool sameInHeader(const std::optional<RespirationCoherence> &a,
                  const std::optional<RespirationCoherence> &b) {
    return sameHeaderLines(a, b);
}

ParsedRRFile parseRRText(QStringView text) {
    ParsedRRFile parsed;
    // The header codecs look only at lines that begin with "#" once trimmed, and such a line is
    // never an interval: handing them just those lines is the same as handing them all, without
    // a copy of every body line.
    QStringList headerLines;
    const char16_t *const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !isLineBreak(data[i])) continue;
        const QStringView line = text.sliced(start, i - start);
        start = i + 1;
        if (const auto interval = readInterval(line)) {
            parsed.intervals.append(*interval);
        } else if (header::trimmedHeaderWhiteSpace(line).startsWith(u'#')) {
            headerLines.append(line.toString());
        }
    }
    parsed.respiration = parseRespirationMetricsFromHeader(headerLines);
    parsed.coherence = parseRespirationCoherenceFromHeader(headerLines);
    parsed.profile = parseDemographicProfileFromHeader(headerLines);
    parsed.confoundingFactors = parseConfoundingFactorsFromHeader(headerLines);
    parsed.markers = parseChronogramMarkersFromHeader(headerLines);
    for (const QString &line : std::as_const(headerLines)) {
        const std::optional<header::HeaderField> field = header::splitHeaderLine(line);
        if (!field) continue;
        if (!parsed.provenance.date && field->key == u"Date") parsed.provenance.date = field->value;
        if (!parsed.provenance.device && field->key == u"Device") parsed.provenance.device = field->value;
    }
    return parsed;
}

} // namespace rythmora
