// The other direction of the workspace file: any state the program may hold in memory, nil
// identifiers, non-finite numbers, dates far out and odd URLs included, is saved in a form that
// the reader takes at the next start: the strict form refuses such a state or reads back equal to
// it, and the saving form reads back with every record it did not name in its problems whole.
#include "model/json_support.h"
#include "workspace/persisted_workspace.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

using namespace rythmora;

namespace {

// Draws values from the fuzzer's bytes; zeros once they run out.
class Bytes {
  public:
    Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return byte() & 1; }
    uint64_t word() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | byte();
        return value;
    }
    double number() {
        switch (byte() % 6) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity() * (flag() ? 1 : -1);
        case 2:
            return static_cast<int8_t>(byte());
        default: {
            const uint64_t bits = word();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            // A JSON number keeps no sign of zero (Qt holds a whole double as an integer), and
            // Qt's lists of doubles compare bit for bit, so −0 would read back "different".
            return value == 0 ? 0.0 : value;
        }
        }
    }
    QUuid uuid() {
        if (byte() % 4 == 0) return QUuid();
        QUuid id;
        id.data1 = static_cast<uint>(word());
        id.data2 = static_cast<ushort>(word());
        id.data3 = static_cast<ushort>(word());
        for (uchar &b : id.data4)
            b = byte();
        return id;
    }
    QString text() {
        QString s;
        for (int n = byte() % 8; n > 0; --n)
            s.append(QChar(static_cast<char16_t>(0x20 + byte() % 0x60)));
        return s;
    }
    QDateTime date() {
        if (byte() % 5 == 0) return QDateTime();
        // Anything from a few milliseconds to far beyond the readable ±1e12 s.
        const int64_t ms = static_cast<int64_t>(word()) >> (byte() % 40);
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    QUrl url() {
        static const char *const samples[] = {
            "file:///home/a/b.txt",    "records/a.txt", "http://[::1", "", "file:",
            "https://example.org/%zz", "mailto:x"};
        if (flag()) return QUrl(QString::fromLatin1(samples[byte() % std::size(samples)]));
        return QUrl(text());
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

PersistedOpenedRecord record(Bytes &in) {
    PersistedOpenedRecord r;
    r.id = in.uuid();
    r.displayName = in.text();
    r.origin = in.flag() ? RecordOrigin::recorded : RecordOrigin::imported;
    for (int n = in.byte() % 6; n > 0; --n)
        r.intervals.append(in.number());
    if (in.flag()) r.filterLevel = ArtifactCorrectionLevel::medium;
    if (in.flag())
        r.profile = DemographicProfile::stored(in.uuid(), AgeBracket::age45_54,
                                               static_cast<int64_t>(in.word()) >> (in.byte() % 64),
                                               BiologicalSex::female);
    if (in.flag()) r.confoundingFactors = ConfoundingFactors{in.flag(), in.flag(), false, false, in.flag()};
    if (in.flag()) r.bandCutoffs = FrequencyBandCutoffs{in.number(), in.number(), in.number()};
    if (in.flag()) {
        RespirationMetrics m;
        m.respirationRateCpm = in.number();
        m.waveformPoints.append({in.number(), in.number()});
        m.selectedAxis = static_cast<int64_t>(in.word());
        r.respirationMetrics = m;
    }
    if (in.flag()) {
        RespirationCoherence c;
        c.segmentCount = static_cast<int64_t>(in.word()) >> (in.byte() % 64);
        c.coherence = {in.number(), in.number()};
        r.respirationCoherence = c;
    }
    if (in.flag()) {
        QList<ChronogramMarker> markers;
        for (int n = in.byte() % 4; n > 0; --n) {
            std::optional<int64_t> beat;
            if (in.flag()) beat = static_cast<int64_t>(in.word()) >> (in.byte() % 64);
            markers.append({in.uuid(), in.number(), beat, in.text()});
        }
        r.markers = markers;
    }
    if (in.flag()) r.fileURL = in.url();
    if (in.flag()) r.bookmarkData = in.text().toUtf8();
    if (in.flag()) r.dateAdded = in.date();
    if (in.flag()) r.fileCreationDate = in.date();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Bytes in(data, size);
    PersistedWorkspaceState state;
    for (int n = in.byte() % 4; n > 0; --n)
        state.records.append(record(in));
    if (in.flag()) state.selectedRecordID = in.uuid();
    if (in.flag()) state.sortOption = RecordSortOption::fileCreationDate;
    if (in.flag()) state.sortAscending = in.flag();

    // What is saved always reads, and each record the saving form does not name comes back whole.
    const StorableWorkspace storable = storableJson(state);
    PersistedWorkspaceState saved;
    try {
        saved = decodeWorkspaceDocument(encodeWorkspaceDocument(storable.json));
    } catch (const json::JsonError &) {
        std::abort();
    }
    for (const PersistedOpenedRecord &record : state.records) {
        const QString id = json::uuidText(record.id);
        bool named = false;
        for (const QString &problem : storable.problems)
            named |= problem.contains(QStringLiteral("record ") + id);
        if (named || record.id.isNull()) continue;
        if (!saved.records.contains(record)) std::abort();
    }
    if (storable.problems.isEmpty() && !(saved == state)) std::abort();
    // The strict form refuses, or writes what reads without a fault.
    QJsonObject strict;
    try {
        strict = toJson(state);
    } catch (const json::JsonError &) {
        return 0;
    }
    if (!storable.problems.isEmpty()) std::abort(); // strict took what the saving form left out
    try {
        if (!(decodeWorkspaceDocument(encodeWorkspaceDocument(strict)) == state)) std::abort();
    } catch (const json::JsonError &) {
        std::abort();
    }
    return 0;
}
