/*
 * Builds an open record from its Contents and owns the ClinicalAnalysisSession that holds its
 * changing analysis choices. The constructor cleans what enters and fills absent choices from the
 * preferences or standard values before making the session. fromPersisted turns a stored record
 * into Contents after resolving its bookmark, and snapshot reads the session's current values back
 * into the stored form, so a record's choices survive a store and reload. Markers are read and
 * written through the session.
 */
#include "workspace/opened_record.h"

#include "model/rr_interval.h"
#include "session/analysis_preferences.h"

#include <QFileInfo>
#include <QThread>

namespace rythmora {

// intervals_ is filtered by usableIntervals here, and the session below is fed intervals_, so it
// gets only the kept values.
OpenedRecord::OpenedRecord(Contents c, AnalysisPreferences &preferences)
    : id_(c.id.isNull() ? QUuid::createUuid() : c.id), displayName_(std::move(c.displayName)),
      origin_(c.origin), intervals_(usableIntervals(c.intervals)), fileURL_(std::move(c.fileURL)),
      bookmarkData_(std::move(c.bookmarkData)),
      dateAdded_(c.dateAdded.isValid() ? std::move(c.dateAdded) : QDateTime::currentDateTimeUtc()) {
    provenance_ = std::move(c.provenance);
    // A valid given creation date wins; otherwise one is read from the file when there is a URL,
    // and an invalid date with no URL leaves it absent.
    if (c.fileCreationDate && c.fileCreationDate->isValid())
        fileCreationDate_ = c.fileCreationDate;
    else if (fileURL_)
        fileCreationDate_ = fileCreationDateAt(*fileURL_);

    ClinicalAnalysisSession::InitialSettings initial;
    initial.filterLevel = c.initialFilterLevel.value_or(preferences.defaultFilterLevel());
    // An absent profile becomes a new one with a fresh UUID and the preferred age bracket and sex.
    initial.profile = c.initialProfile
                          ? *c.initialProfile
                          : DemographicProfile(QUuid::createUuid(), preferences.defaultAgeBracket(),
                                               preferences.defaultBiologicalSex());
    initial.confoundingFactors =
        c.initialConfoundingFactors.value_or(ClinicalAnalysisSession::defaultConfoundingFactors());
    initial.cutoffs = c.initialCutoffs.value_or(FrequencyBandCutoffs::taskForceStandard());
    initial.markers = std::move(c.initialMarkers);
    // Part of the first analysis, so the report carries them without a run for each.
    initial.respirationMetrics = std::move(c.respirationMetrics);
    initial.respirationCoherence = std::move(c.respirationCoherence);
    session_ = std::make_unique<ClinicalAnalysisSession>(intervals_, preferences, std::move(initial));
}

// On its own thread the unique_ptr deletes the session directly; elsewhere release() gives up
// ownership and deleteLater leaves the deletion to the session's thread.
OpenedRecord::~OpenedRecord() {
    // The session's timer belongs to the GUI thread; a record dropped elsewhere hands it back there.
    if (session_ && session_->thread() != QThread::currentThread()) session_.release()->deleteLater();
}

std::unique_ptr<OpenedRecord> OpenedRecord::fromPersisted(const PersistedOpenedRecord &p,
                                                          AnalysisPreferences &preferences,
                                                          BookmarkService &bookmarks) {
    // The stored URL is the fallback when no bookmark is kept or it does not resolve.
    std::optional<QUrl> url = p.fileURL;
    if (p.bookmarkData) {
        // A stale bookmark still names the file; a failed one leaves the stored location.
        if (const auto resolved = bookmarks.resolveBookmark(*p.bookmarkData)) url = resolved->url;
    }
    // Stored choices that are absent stay absent, so the constructor gives them defaults; absent
    // markers become an empty list.
    return std::make_unique<OpenedRecord>(
        Contents{
            .id = p.id,
            .displayName = p.displayName,
            .origin = p.origin,
            .intervals = p.intervals,
            .initialFilterLevel = p.filterLevel,
            .initialProfile = p.profile,
            .initialConfoundingFactors = p.confoundingFactors,
            .initialCutoffs = p.bandCutoffs,
            .initialMarkers = p.markers.value_or(QList<ChronogramMarker>{}),
            .respirationMetrics = p.respirationMetrics,
            .respirationCoherence = p.respirationCoherence,
            .fileURL = url,
            .bookmarkData = p.bookmarkData,
            .dateAdded = p.dateAdded.value_or(QDateTime::currentDateTimeUtc()),
            .fileCreationDate = p.fileCreationDate,
            .provenance = p.recordingProvenance,
        },
        preferences);
}

// The analysis choices come from the session as they are now, not from what was given at
// construction; persistedState builds the workspace from these.
PersistedOpenedRecord OpenedRecord::snapshot() const {
    PersistedOpenedRecord p;
    p.id = id_;
    p.displayName = displayName_;
    p.origin = origin_;
    p.intervals = intervals_;
    p.filterLevel = session_->filterLevel();
    p.profile = session_->profile();
    p.confoundingFactors = session_->confoundingFactors();
    p.bandCutoffs = session_->bandCutoffs();
    p.respirationMetrics = session_->respirationMetrics();
    p.respirationCoherence = session_->respirationCoherence();
    p.markers = session_->markers();
    p.fileURL = fileURL_;
    p.bookmarkData = bookmarkData_;
    p.dateAdded = dateAdded_;
    p.fileCreationDate = fileCreationDate_;
    p.recordingProvenance = provenance_;
    return p;
}

const QList<ChronogramMarker> &OpenedRecord::markers() const { return session_->markers(); }

void OpenedRecord::setMarkers(const QList<ChronogramMarker> &markers) { session_->setMarkers(markers); }

std::optional<QDateTime> OpenedRecord::fileCreationDateAt(const QUrl &url) {
    // Only local files; a missing one has no date.
    if (!url.isLocalFile()) return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) return std::nullopt;
    // Not every file system keeps a birth time; then there is no creation date.
    const QDateTime born = info.birthTime();
    if (!born.isValid()) return std::nullopt;
    return born;
}

} // namespace rythmora
