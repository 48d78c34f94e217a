// What the report is exported with: the user's entries on the sheet and the request the main
// window opens the sheet for.
#pragma once

#include "model/chronogram_marker.h"
#include "model/clinical_analysis_report.h"
#include "model/confounding_factors.h"
#include "workspace/record_origin.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace rythmora {

// Stored as typed; trimming is the page's and the file name's business.
struct ReportExportMetadata {
    QString patientName;
    QDateTime examDate;
    QString comment;

    friend bool operator==(const ReportExportMetadata &, const ReportExportMetadata &) = default;
};

struct ReportExportContext {
    QUuid id; // new for every request, so that each opens a fresh sheet
    ClinicalAnalysisReport report;
    ConfoundingFactors confoundingFactors;
    QList<ChronogramMarker> markers; // already chosen and timed for the report
    // The footer names the chest strap only for what was recorded from it: an imported file may
    // come from any device.
    RecordOrigin origin = RecordOrigin::imported;
};

} // namespace rythmora
