/*
 * Builds the report page's and the e-mail's display strings from model values. formatKey fills the
 * %@ and %d slots of a key, and localizedText returns a fixed phrase. Patient names are trimmed
 * first; an empty one gives a dash or a nameless variant of the text.
 */
#include "report/report_texts.h"

#include "ui/formatting.h"

#include <QStringList>

#include <algorithm>

namespace rythmora {

QString reportPatientNameText(const QString &patientName) {
    const QString trimmed = patientName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("—") : trimmed;
}

QString reportExamDateText(const QDateTime &examDate) { return longDateText(examDate); }

QString reportSubjectText(const DemographicProfile &profile) {
    return formatKey("Subject: %@ • %@", description(profile.ageBracket()), displayTitle(profile.sex()));
}

QString reportFilterText(ArtifactCorrectionLevel level) {
    return localizedText("Filter:") + QLatin1Char(' ') + displayTitle(level);
}

QString reportArtifactText(int64_t count, double percentage) {
    // The percentage is divided by 100 because the helper formats a fraction: 2.5 becomes 0.025
    // and reads as "2.5%".
    return formatKey("%d artifact(s) (%@)", count, percentTextOneDecimal(percentage / 100));
}

QString yesNoText(bool flag) { return flag ? localizedText("Yes") : localizedText("No"); }

QString confoundingFactorsText(const ConfoundingFactors &f) {
    return formatKey("Confounding factors (Laborde 2017): rest ≥ 5 min: %@ • caffeine/meal < 2 h: %@ • "
                     "alcohol < 24 h: %@ • smoking: %@ • training < 24 h: %@",
                     yesNoText(f.priorRest), yesNoText(f.caffeineOrMeal), yesNoText(f.alcohol),
                     yesNoText(f.smoking), yesNoText(f.recentTraining));
}

QString reportNumberText(double value, int fractionDigits) { return fixedText(value, fractionDigits); }

QString formatMinutesSeconds(double seconds) {
    const std::optional<int64_t> rounded = roundedInteger(seconds);
    // A value that cannot be rounded gives the missing-value dash instead of a time.
    if (!rounded) return kMissingValueText;
    // Negative durations are shown as 0:00; for example, 125.6 s rounds to 126 and reads "2:06".
    const int64_t s = std::max<int64_t>(0, *rounded);
    return formatText(u"%lld:%02lld", std::vector<FormatArgument>{s / 60, s % 60});
}

QString reportFooterText(const ClinicalAnalysisReport &report, RecordOrigin origin) {
    QStringList parts;
    // Parts follow a fixed order: beats, duration, filter, compliance. The last part is the only
    // one replaced below.
    parts << formatKey("Total beats: %d", report.timeDomain().totalBeats)
          << formatKey("Duration: %@", formatMinutesSeconds(report.totalDurationSeconds()))
          << formatKey("Active filter: %@", displayTitle(report.filterLevel()))
          << (origin == RecordOrigin::recorded ? localizedText("Standard Compliant • Polar H10")
                                               : localizedText("Standard Compliant"));
    // A clinical page claims the standard only for the standard bands.
    if (!report.bandCutoffs().isTaskForceStandard())
        parts.last() = origin == RecordOrigin::recorded ? localizedText("Custom frequency bands • Polar H10")
                                                        : localizedText("Custom frequency bands");
    // The parts are joined with two spaces on either side of the bullet.
    return parts.join(QStringLiteral("  •  "));
}

QString reportEmailSubject(const QString &patientName, const QString &dateText) {
    const QString name = patientName.trimmed();
    // A name that is empty after trimming drops the name segment, leaving only the date.
    if (name.isEmpty()) return formatKey("HRV Report — %@", dateText);
    return formatKey("HRV Report — %@ — %@", name, dateText);
}

QString reportEmailBody(const QString &patientName, const QString &dateText) {
    const QString name = patientName.trimmed();
    // The nameless body names only the exam date. The named one below puts the name first and the
    // date in parentheses.
    if (name.isEmpty())
        return formatKey(
            "Hello,\n\nPlease find attached the heart rate variability (HRV) analysis report for the "
            "exam of %@.\n\nBest regards,",
            dateText);
    return formatKey("Hello,\n\nPlease find attached the heart rate variability (HRV) analysis report for %@ "
                     "(exam of %@).\n\nBest regards,",
                     name, dateText);
}

} // namespace rythmora
