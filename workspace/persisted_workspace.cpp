#include "workspace/persisted_workspace.h"

#include "model/json_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace rythmora {

namespace {

namespace key {
const QString id = QStringLiteral("id");
const QString displayName = QStringLiteral("displayName");
const QString origin = QStringLiteral("origin");
const QString intervals = QStringLiteral("intervals");
const QString filterLevel = QStringLiteral("filterLevel");
const QString profile = QStringLiteral("profile");
const QString confoundingFactors = QStringLiteral("confoundingFactors");
const QString bandCutoffs = QStringLiteral("bandCutoffs");
const QString respirationMetrics = QStringLiteral("respirationMetrics");
const QString respirationCoherence = QStringLiteral("respirationCoherence");
const QString markers = QStringLiteral("markers");
const QString fileURL = QStringLiteral("fileURL");
const QString bookmarkData = QStringLiteral("bookmarkData");
const QString dateAdded = QStringLiteral("dateAdded");
const QString fileCreationDate = QStringLiteral("fileCreationDate");
const QString recordingProvenance = QStringLiteral("recordingProvenance");
const QString provenanceDate = QStringLiteral("date");
const QString provenanceDevice = QStringLiteral("device");
const QString records = QStringLiteral("records");
const QString selectedRecordID = QStringLiteral("selectedRecordID");
const QString sortOption = QStringLiteral("sortOption");
const QString sortAscending = QStringLiteral("sortAscending");
} // namespace key

[[noreturn]] void fail(const QString &what) { throw json::JsonError(what.toStdString()); }

QString errorText(const json::JsonError &error) { return QString::fromStdString(error.what()); }

// Strict encoding raises the first fault; the saving form notes it and leaves the part out.
class Faults {
  public:
    static Faults raising() { return Faults(nullptr); }
    static Faults noting(QStringList &leftOut) { return Faults(&leftOut); }

    template <typename Encode> void insert(QJsonObject &object, const QString &key, Encode &&encode) const {
        try {
            object.insert(key, encode());
        } catch (const json::JsonError &error) {
            handle(key, error);
        }
    }
    template <typename Encode> void append(QJsonArray &array, const QString &what, Encode &&encode) const {
        try {
            array.append(encode());
        } catch (const json::JsonError &error) {
            handle(what, error);
        }
    }

  private:
    explicit Faults(QStringList *leftOut) : leftOut_(leftOut) {}
    void handle(const QString &what, const json::JsonError &error) const {
        if (!leftOut_) fail(what + QStringLiteral(": ") + errorText(error));
        leftOut_->append(what + QStringLiteral(" (") + errorText(error) + QStringLiteral(")"));
    }

    QStringList *leftOut_;
};

// The URL a stored text names, in the form its own encoded text reads back as; none when the
// reader refuses the text. Qt keeps some characters as they were typed ("f:##" holds a raw "#" in
// its fragment) yet encodes them when writing, so the URL as typed would not survive a save.
std::optional<QUrl> urlFromText(const QString &text) {
    const QUrl typed(text, QUrl::StrictMode);
    if (text.isEmpty() || !typed.isValid() || typed.isRelative()) return std::nullopt;
    const QUrl url(typed.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode) != url)
        return std::nullopt;
    return url;
}

// The reader's own test on the written text: no URL is written that would not read back as itself.
QJsonValue urlToJson(const QUrl &url) {
    const QString text = url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
    const std::optional<QUrl> back = urlFromText(text);
    if (!back) throw json::JsonError("invalid URL cannot be stored");
    if (*back != url) throw json::JsonError("URL would not read back as it is");
    return text;
}

QUrl urlFromJson(const QJsonObject &object, const QString &name) {
    const std::optional<QUrl> url = urlFromText(json::readString(object, name));
    if (!url) fail(name + QStringLiteral(": expected a URL"));
    return *url;
}

QJsonObject provenanceToJson(const RecordingProvenance &provenance) {
    QJsonObject o;
    if (provenance.date) o.insert(key::provenanceDate, *provenance.date);
    if (provenance.device) o.insert(key::provenanceDevice, *provenance.device);
    return o;
}

RecordingProvenance provenanceFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "recordingProvenance");
    RecordingProvenance provenance;
    provenance.date = json::readOptionalString(o, key::provenanceDate);
    provenance.device = json::readOptionalString(o, key::provenanceDevice);
    return provenance;
}

QJsonValue intervalsArray(const PersistedOpenedRecord &r) {
    QJsonArray intervals;
    for (double interval : r.intervals)
        intervals.append(json::number(interval));
    return intervals;
}

// The intervals' value in a record's object; throws json::JsonError when they cannot be stored.
using IntervalsForm = QJsonValue (*)(const PersistedOpenedRecord &r, void *context);

QJsonValue plainIntervals(const PersistedOpenedRecord &r, void *) { return intervalsArray(r); }

// Throws for the required fields whatever the policy: without them there is no record to store.
QJsonObject encodeRecord(const PersistedOpenedRecord &r, const Faults &faults,
                         IntervalsForm intervalsForm = plainIntervals, void *context = nullptr) {
    QJsonObject o;
    o.insert(key::id, json::uuid(r.id));
    o.insert(key::displayName, r.displayName);
    o.insert(key::origin, toJson(r.origin));
    try {
        o.insert(key::intervals, intervalsForm(r, context));
    } catch (const json::JsonError &error) {
        fail(key::intervals + QStringLiteral(": ") + errorText(error));
    }

    if (r.filterLevel) o.insert(key::filterLevel, toJson(*r.filterLevel));
    if (r.profile) faults.insert(o, key::profile, [&] { return toJson(*r.profile); });
    if (r.confoundingFactors) o.insert(key::confoundingFactors, toJson(*r.confoundingFactors));
    if (r.bandCutoffs) faults.insert(o, key::bandCutoffs, [&] { return toJson(*r.bandCutoffs); });
    if (r.respirationMetrics)
        faults.insert(o, key::respirationMetrics, [&] { return toJson(*r.respirationMetrics); });
    if (r.respirationCoherence)
        faults.insert(o, key::respirationCoherence, [&] { return toJson(*r.respirationCoherence); });
    if (r.markers) {
        // One bad marker should not take the user's other markers with it.
        QJsonArray markers;
        for (const ChronogramMarker &marker : *r.markers)
            faults.append(markers, QStringLiteral("marker ") + json::uuidText(marker.id),
                          [&] { return toJson(marker); });
        o.insert(key::markers, markers);
    }
    if (r.fileURL) faults.insert(o, key::fileURL, [&] { return urlToJson(*r.fileURL); });
    if (r.bookmarkData) o.insert(key::bookmarkData, json::bytes(*r.bookmarkData));
    if (r.dateAdded) faults.insert(o, key::dateAdded, [&] { return json::date(*r.dateAdded); });
    if (r.fileCreationDate)
        faults.insert(o, key::fileCreationDate, [&] { return json::date(*r.fileCreationDate); });
    if (r.recordingProvenance) o.insert(key::recordingProvenance, provenanceToJson(*r.recordingProvenance));
    return o;
}

QJsonObject encodeStateFields(const PersistedWorkspaceState &state, const QJsonArray &records,
                              const Faults &faults) {
    QJsonObject o;
    o.insert(key::records, records);
    if (state.selectedRecordID)
        faults.insert(o, key::selectedRecordID, [&] { return json::uuid(*state.selectedRecordID); });
    if (state.sortOption) o.insert(key::sortOption, storedText(*state.sortOption));
    if (state.sortAscending) o.insert(key::sortAscending, *state.sortAscending);
    return o;
}

QString describe(const PersistedOpenedRecord &record) {
    return QStringLiteral("record %1 (\"%2\")").arg(json::uuidText(record.id), record.displayName);
}

template <typename Decode> auto decodeOptional(const QJsonObject &o, const QString &name, Decode &&decode) {
    using Value = decltype(decode(o.value(name)));
    if (json::absent(o, name)) return std::optional<Value>();
    try {
        return std::optional<Value>(decode(o.value(name)));
    } catch (const json::JsonError &error) {
        fail(name + QStringLiteral(": ") + errorText(error));
    }
}

} // namespace

QJsonObject toJson(const PersistedOpenedRecord &record) { return encodeRecord(record, Faults::raising()); }

PersistedOpenedRecord persistedOpenedRecordFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "record");
    PersistedOpenedRecord r;
    r.id = json::readUuid(o, key::id);
    r.displayName = json::readString(o, key::displayName);
    if (json::absent(o, key::origin)) fail(QStringLiteral("origin: missing"));
    r.origin = recordOriginFromJson(o.value(key::origin));
    for (const QJsonValue &interval : json::readArray(o, key::intervals))
        r.intervals.append(json::toDouble(interval, "intervals"));

    r.filterLevel = decodeOptional(o, key::filterLevel, artifactCorrectionLevelFromJson);
    r.profile = decodeOptional(o, key::profile, demographicProfileFromJson);
    r.confoundingFactors = decodeOptional(o, key::confoundingFactors, confoundingFactorsFromJson);
    r.bandCutoffs = decodeOptional(o, key::bandCutoffs, frequencyBandCutoffsFromJson);
    r.respirationMetrics = decodeOptional(o, key::respirationMetrics, respirationMetricsFromJson);
    r.respirationCoherence = decodeOptional(o, key::respirationCoherence, respirationCoherenceFromJson);
    r.markers = decodeOptional(o, key::markers, [](const QJsonValue &v) {
        QList<ChronogramMarker> markers;
        for (const QJsonValue &marker : json::array(v, "markers"))
            markers.append(chronogramMarkerFromJson(marker));
        return markers;
    });
    if (!json::absent(o, key::fileURL)) r.fileURL = urlFromJson(o, key::fileURL);
    if (!json::absent(o, key::bookmarkData)) r.bookmarkData = json::readBytes(o, key::bookmarkData);
    r.dateAdded = json::readOptionalDate(o, key::dateAdded);
    r.fileCreationDate = json::readOptionalDate(o, key::fileCreationDate);
    r.recordingProvenance = decodeOptional(o, key::recordingProvenance, provenanceFromJson);
    return r;
}

QJsonObject toJson(const PersistedWorkspaceState &state) {
    QJsonArray records;
    for (const PersistedOpenedRecord &record : state.records)
        records.append(toJson(record));
    return encodeStateFields(state, records, Faults::raising());
}

PersistedWorkspaceState persistedWorkspaceStateFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "workspace");
    PersistedWorkspaceState state;
    const QJsonArray records = json::readArray(o, key::records);
    for (qsizetype i = 0; i < records.size(); ++i) {
        try {
            state.records.append(persistedOpenedRecordFromJson(records.at(i)));
        } catch (const json::JsonError &error) {
            fail(QStringLiteral("records[%1].").arg(i) + errorText(error));
        }
    }
    if (!json::absent(o, key::selectedRecordID))
        state.selectedRecordID = json::readUuid(o, key::selectedRecordID);
    if (const auto text = json::readOptionalString(o, key::sortOption)) {
        state.sortOption = recordSortOptionFromStoredText(*text);
        if (!state.sortOption) fail(QStringLiteral("sortOption: unknown value"));
    }
    state.sortAscending = json::readOptionalBool(o, key::sortAscending);
    return state;
}

namespace {

// kept: the indices of the records stored, in order.
StorableWorkspace storableJsonWith(const PersistedWorkspaceState &state, IntervalsForm intervalsForm,
                                   void *context, QList<qsizetype> *kept) {
    StorableWorkspace result;
    QJsonArray records;
    for (qsizetype i = 0; i < state.records.size(); ++i) {
        const PersistedOpenedRecord &record = state.records.at(i);
        QStringList leftOut;
        try {
            records.append(encodeRecord(record, Faults::noting(leftOut), intervalsForm, context));
        } catch (const json::JsonError &error) {
            result.problems.append(describe(record) + QStringLiteral(" left out: ") + errorText(error));
            continue;
        }
        if (kept) kept->append(i);
        for (const QString &part : leftOut)
            result.problems.append(describe(record) + QStringLiteral(": left out ") + part);
    }
    QStringList leftOut;
    result.json = encodeStateFields(state, records, Faults::noting(leftOut));
    for (const QString &part : leftOut)
        result.problems.append(QStringLiteral("left out ") + part);
    return result;
}

} // namespace

StorableWorkspace storableJson(const PersistedWorkspaceState &state) {
    return storableJsonWith(state, plainIntervals, nullptr, nullptr);
}

namespace {

// As Qt's writer puts a number: an integral value below 2^53 as an integer, any other in the
// shortest form that reads back.
void appendNumber(std::string &out, double value, std::unordered_map<quint64, std::string> &seen) {
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<qint64>(value)).ptr;
        out.append(digits, end);
        return;
    }
    // Recorded intervals take few distinct values (a device's clock ticks), and the shortest form
    // is the costly part.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto [at, isNew] = seen.try_emplace(bits);
    if (isNew) at->second = QByteArray::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
    out += at->second;
}

QByteArray intervalLines(const QList<double> &intervals, qsizetype indent) {
    std::string lines;
    lines.reserve(size_t(intervals.size() * (indent + 12)));
    std::unordered_map<quint64, std::string> seen;
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        lines.append(size_t(indent), ' ');
        appendNumber(lines, intervals.at(i), seen);
        lines.append(i + 1 < intervals.size() ? ",\n" : "\n");
    }
    return QByteArray(lines.data(), qsizetype(lines.size()));
}

bool sameBits(const QList<double> &a, const QList<double> &b) {
    if (a.size() != b.size()) return false;
    return a.constData() == b.constData() ||
           std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0;
}

const QByteArray kIntervalsStandIn = QByteArrayLiteral("\"intervals\": \"\"");

} // namespace

WorkspaceDocumentWriter::EncodedIntervals &
WorkspaceDocumentWriter::encoded(const PersistedOpenedRecord &record) {
    EncodedIntervals &entry = kept_[record.id];
    if (entry.checked && sameBits(entry.intervals, record.intervals)) return entry;
    entry = EncodedIntervals{record.intervals, true, std::nullopt, {}, -1};
    for (double interval : record.intervals) {
        try {
            json::number(interval);
        } catch (const json::JsonError &error) {
            entry.fault = errorText(error);
            break;
        }
    }
    return entry;
}

QJsonValue WorkspaceDocumentWriter::intervalsForm(const PersistedOpenedRecord &record, void *writer) {
    const EncodedIntervals &entry = static_cast<WorkspaceDocumentWriter *>(writer)->encoded(record);
    if (entry.fault) fail(*entry.fault);
    if (record.intervals.isEmpty()) return QJsonArray();
    // Written in place of its text once the document is out.
    return QString();
}

WorkspaceDocumentWriter::Document WorkspaceDocumentWriter::write(const PersistedWorkspaceState &state) {
    QList<qsizetype> kept;
    StorableWorkspace storable = storableJsonWith(state, intervalsForm, this, &kept);
    const QByteArray outline = encodeWorkspaceDocument(storable.json);

    QSet<QUuid> present;
    for (const PersistedOpenedRecord &record : state.records)
        present.insert(record.id);
    kept_.removeIf([&](const auto &entry) { return !present.contains(entry.key()); });

    QByteArray bytes;
    qsizetype from = 0;
    for (qsizetype index : kept) {
        const PersistedOpenedRecord &record = state.records.at(index);
        if (record.intervals.isEmpty()) continue;
        const qsizetype at = outline.indexOf(kIntervalsStandIn, from);
        // A record kept is one stand-in, in order; anything else is a fault of this writer, and
        // the plain form is written rather than a wrong file.
        if (at < 0) return {encodeWorkspaceDocument(storableJson(state).json), storable.problems};
        const qsizetype indent = at - (outline.lastIndexOf('\n', at) + 1);
        EncodedIntervals &entry = encoded(record);
        if (entry.indent != indent + 4) {
            entry.lines = intervalLines(record.intervals, indent + 4);
            entry.indent = indent + 4;
        }
        if (bytes.isEmpty()) bytes.reserve(outline.size() + entry.lines.size() * kept.size());
        const qsizetype valueAt = at + kIntervalsStandIn.size() - 2;
        bytes.append(outline.constData() + from, valueAt - from);
        bytes += "[\n";
        bytes += entry.lines;
        bytes.append(indent, ' ');
        bytes += ']';
        from = valueAt + 2;
    }
    if (outline.indexOf(kIntervalsStandIn, from) >= 0)
        return {encodeWorkspaceDocument(storableJson(state).json), storable.problems};
    if (from == 0) return {outline, storable.problems};
    bytes.append(outline.constData() + from, outline.size() - from);
    return {bytes, storable.problems};
}

QByteArray encodeWorkspaceDocument(const QJsonObject &state) {
    return QJsonDocument(state).toJson(QJsonDocument::Indented);
}

PersistedWorkspaceState decodeWorkspaceDocument(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject()) fail(QStringLiteral("expected a JSON object"));
    return persistedWorkspaceStateFromJson(document.object());
}

} // namespace rythmora
