// The report page's texts, built without drawing anything. Every English text is a translation
// key, looked up first and filled in afterwards.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/clinical_analysis_report.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "workspace/record_origin.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace rythmora {

// Trimmed of white space and line breaks; "—" when nothing is left.
QString reportPatientNameText(const QString &patientName);
// Long date style of the current locale, time left out ("December 15, 2026" in U.S. English).
QString reportExamDateText(const QDateTime &examDate);
QString reportSubjectText(const DemographicProfile &profile);
QString reportFilterText(ArtifactCorrectionLevel level);
// "3 artifact(s) (2.5%)": the percentage (0–100) in the locale's percent style, one decimal.
QString reportArtifactText(int64_t count, double percentage);
QString yesNoText(bool flag);
QString confoundingFactorsText(const ConfoundingFactors &factors);
// C fixed-point notation with `fractionDigits` decimals: no locale, no grouping; "—" for a value
// that is no number.
QString reportNumberText(double value, int fractionDigits);
// "m:ss" of the seconds rounded half away from zero, negative as 0; minutes uncapped; "—" for a
// duration that is no number.
QString formatMinutesSeconds(double seconds);
// Beats, duration, filter and compliance; the chest strap is named only for a recording made
// with it.
QString reportFooterText(const ClinicalAnalysisReport &report, RecordOrigin origin);

// The e-mail's subject and body for a patient name (trimmed here too) and an exam date text; a
// name that is empty after trimming gives the texts without a name.
QString reportEmailSubject(const QString &patientName, const QString &dateText);
QString reportEmailBody(const QString &patientName, const QString &dateText);

} // namespace rythmora
