// The stored forms of the workspace: each opened record with its session's state, and the list
// with its selection and order, as kept in the workspace file.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/chronogram_marker.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "model/frequency_band_cutoffs.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"
#include "workspace/record_origin.h"
#include "workspace/record_sort_option.h"
#include "workspace/recording_provenance.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace rythmora {

// One opened record. Equality compares every field, nested values by their own equality.
struct PersistedOpenedRecord {
    QUuid id;
    QString displayName;
    RecordOrigin origin = RecordOrigin::imported;
    QList<double> intervals; // ms, as the record was opened
    std::optional<ArtifactCorrectionLevel> filterLevel;
    std::optional<DemographicProfile> profile;
    std::optional<ConfoundingFactors> confoundingFactors;
    std::optional<FrequencyBandCutoffs> bandCutoffs;
    std::optional<RespirationMetrics> respirationMetrics;
    std::optional<RespirationCoherence> respirationCoherence;
    std::optional<QList<ChronogramMarker>> markers;
    std::optional<QUrl> fileURL;
    std::optional<QByteArray> bookmarkData;
    std::optional<QDateTime> dateAdded;
    std::optional<QDateTime> fileCreationDate;
    // A recorded file's date and device lines: {"date": …, "device": …}, each member only when
    // the file has that line. Earlier versions neither write nor need it.
    std::optional<RecordingProvenance> recordingProvenance;

    bool operator==(const PersistedOpenedRecord &) const = default;
};

// The whole workspace. The empty state has no records and none of the optional values.
struct PersistedWorkspaceState {
    QList<PersistedOpenedRecord> records; // in the order of the workspace's list
    std::optional<QUuid> selectedRecordID;
    std::optional<RecordSortOption> sortOption;
    std::optional<bool> sortAscending;

    bool operator==(const PersistedWorkspaceState &) const = default;
};

// JSON forms: keys are the field names; an absent optional field is left out. Encoders throw
// json::JsonError on a value that cannot be stored, which is exactly what the decoders would
// refuse (a non-finite number, a nil identifier, an invalid or out-of-range date, a URL that does
// not read back); decoders throw it on any fault anywhere, so a document is read whole or not at
// all.
QJsonObject toJson(const PersistedOpenedRecord &record);
PersistedOpenedRecord persistedOpenedRecordFromJson(const QJsonValue &value);
QJsonObject toJson(const PersistedWorkspaceState &state);
PersistedWorkspaceState persistedWorkspaceStateFromJson(const QJsonValue &value);

// The saving form, which stores whatever can be stored: an optional part of a record that cannot
// be stored is left out (a marker on its own, any other field whole) and reads back as absent; a
// record whose required fields cannot be stored is left out whole, and so is a selection that
// cannot. Each omission is described in `problems`, naming the record. What it writes always
// reads back.
struct StorableWorkspace {
    QJsonObject json;
    QStringList problems;
};
StorableWorkspace storableJson(const PersistedWorkspaceState &state);

// The saving form's file, written again and again: the same bytes and problems as
// encodeWorkspaceDocument(storableJson(state).json). A day-long record's intervals are most of
// the file and change only when a record is opened, while the rest changes with every setting, so
// each record's intervals are kept encoded from one save to the next, made again only when they
// differ bit for bit.
class WorkspaceDocumentWriter {
  public:
    struct Document {
        QByteArray bytes;
        QStringList problems;
    };
    Document write(const PersistedWorkspaceState &state);

  private:
    struct EncodedIntervals {
        // Held, so that a list sharing its buffer holds the same values.
        QList<double> intervals;
        bool checked = false;
        std::optional<QString> fault;
        // The array's lines between its brackets, for elements indented by `indent` spaces.
        QByteArray lines;
        qsizetype indent = -1;
    };
    static QJsonValue intervalsForm(const PersistedOpenedRecord &record, void *writer);
    EncodedIntervals &encoded(const PersistedOpenedRecord &record);

    QHash<QUuid, EncodedIntervals> kept_;
};

// The workspace file's contents: UTF-8 JSON. Decoding throws json::JsonError on any fault.
QByteArray encodeWorkspaceDocument(const QJsonObject &state); // pretty-printed
PersistedWorkspaceState decodeWorkspaceDocument(const QByteArray &bytes);

} // namespace rythmora
