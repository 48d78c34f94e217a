// One R-R recording open in the workspace: its intervals, how it came in, where its file lies,
// and the analysis session that the clinical views bind to.
//
// The record's own fields are plain data and are not published; everything that changes while
// the user works lives in the session, which the record creates, feeds its starting values and
// reads back when it is stored. GUI thread only.
#pragma once

#include "platform/bookmark_service.h"
#include "session/clinical_analysis_session.h"
#include "workspace/persisted_workspace.h"
#include "workspace/recording_provenance.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace rythmora {

class AnalysisPreferences;

class OpenedRecord {
  public:
    // Everything a new record is made from; absent analysis choices take the preferences'
    // defaults (level, profile) or the standard ones (prior rest only; 0.04, 0.15, 0.40 Hz).
    struct Contents {
        QUuid id = {};
        QString displayName = {};
        RecordOrigin origin = RecordOrigin::imported;
        QList<double> intervals = {}; // ms
        std::optional<ArtifactCorrectionLevel> initialFilterLevel = std::nullopt;
        std::optional<DemographicProfile> initialProfile = std::nullopt;
        std::optional<ConfoundingFactors> initialConfoundingFactors = std::nullopt;
        std::optional<FrequencyBandCutoffs> initialCutoffs = std::nullopt;
        QList<ChronogramMarker> initialMarkers = {};
        std::optional<RespirationMetrics> respirationMetrics = std::nullopt;
        std::optional<RespirationCoherence> respirationCoherence = std::nullopt;
        std::optional<QUrl> fileURL = std::nullopt;
        std::optional<QByteArray> bookmarkData = std::nullopt;
        QDateTime dateAdded = {};
        // When absent, taken from the file at fileURL where the file system keeps one.
        std::optional<QDateTime> fileCreationDate = std::nullopt;
        // A recorded file's date and device lines; absent while they are not known.
        std::optional<RecordingProvenance> provenance = std::nullopt;
    };

    // Creates the session and runs its one first analysis (with the breathing results, when given)
    // before it returns. What enters is made storable: intervals that are not finite or not
    // positive are dropped, a nil identifier is replaced by a new one, an invalid date added
    // becomes now and an invalid creation date counts as absent. The preferences must outlive
    // the record.
    OpenedRecord(Contents contents, AnalysisPreferences &preferences);
    // A stored record: a bookmark that resolves gives the file's location (stale or not); one
    // that does not leaves the stored location. The bookmark bytes are kept as stored.
    static std::unique_ptr<OpenedRecord> fromPersisted(const PersistedOpenedRecord &persisted,
                                                       AnalysisPreferences &preferences,
                                                       BookmarkService &bookmarks);
    OpenedRecord(const OpenedRecord &) = delete;
    OpenedRecord &operator=(const OpenedRecord &) = delete;
    ~OpenedRecord();

    // The stored form, with the session's current choices and breathing results.
    PersistedOpenedRecord snapshot() const;

    const QUuid &id() const { return id_; }
    const QString &displayName() const { return displayName_; }
    void setDisplayName(const QString &name) { displayName_ = name; }
    RecordOrigin origin() const { return origin_; }
    const QList<double> &intervals() const { return intervals_; }
    const std::optional<QUrl> &fileURL() const { return fileURL_; }
    void setFileURL(const std::optional<QUrl> &url) { fileURL_ = url; }
    const std::optional<QByteArray> &bookmarkData() const { return bookmarkData_; }
    void setBookmarkData(const std::optional<QByteArray> &bookmark) { bookmarkData_ = bookmark; }
    const QDateTime &dateAdded() const { return dateAdded_; }
    const std::optional<QDateTime> &fileCreationDate() const { return fileCreationDate_; }
    // The date and device lines its file holds, written back by every rewrite; absent while not
    // known (a record stored by an earlier version, until its file is read).
    const std::optional<RecordingProvenance> &provenance() const { return provenance_; }
    void setProvenance(const std::optional<RecordingProvenance> &provenance) { provenance_ = provenance; }
    ClinicalAnalysisSession &session() const { return *session_; }

    // The session's markers; writing replaces them in the session, which publishes the change.
    const QList<ChronogramMarker> &markers() const;
    void setMarkers(const QList<ChronogramMarker> &markers);

    // The creation date the file system keeps for the item at url; none when it keeps none or
    // the item cannot be read.
    static std::optional<QDateTime> fileCreationDateAt(const QUrl &url);

  private:
    QUuid id_;
    QString displayName_;
    RecordOrigin origin_;
    QList<double> intervals_;
    std::optional<QUrl> fileURL_;
    std::optional<QByteArray> bookmarkData_;
    QDateTime dateAdded_;
    std::optional<QDateTime> fileCreationDate_;
    std::optional<RecordingProvenance> provenance_;
    std::unique_ptr<ClinicalAnalysisSession> session_;
};

} // namespace rythmora
