/*
 * Holds the bar's logic without widgets. artifactSummary gathers what the badge needs from a
 * session, and statusBadge turns it into text, colour and mark. chooseFilterBarTier maps measured
 * row widths to a tier, and filterBarTierName names a tier for object names. statusBadge checks
 * its cases in order: no session, corrected artifacts, uncorrected detected artifacts, then the
 * zero badge.
 */
#include "views/workspace_filter_bar_model.h"

#include "session/clinical_analysis_session.h"
#include "ui/system_colors.h"

namespace rythmora {

ArtifactSummary artifactSummary(const ClinicalAnalysisSession &session) {
    // Level, the report's count and percentage, and the signal diagnostic, in ArtifactSummary's
    // field order.
    return {session.filterLevel(), session.report().artifactCount(), session.report().artifactPercentage(),
            session.signalDiagnostic()};
}

QString artifactPercentText(double percentage, const FormatLocale &locale) {
    // The percent formatter takes a fraction: 2.5 becomes 0.025.
    return percentTextOneDecimal(percentage / 100, locale);
}

StatusBadge statusBadge(const std::optional<ArtifactSummary> &session, bool isRecording, bool shortForm,
                        const FormatLocale &locale) {
    const QColor green = systemColor(SystemColor::green);
    const BadgeMark check{BadgeMark::Kind::symbol, QStringLiteral("checkmark.circle.fill"), green};
    // Without a session: a red dot while recording, else a grey clock.
    if (!session) {
        if (isRecording) {
            const QColor red = systemColor(SystemColor::red);
            return {localizedText("Acquisition in progress…"),
                    red,
                    0.1,
                    QFont::DemiBold,
                    {BadgeMark::Kind::dot, {}, red}};
        }
        const QColor grey = secondaryForeground();
        return {localizedText("Awaiting session"),
                grey,
                0.06,
                QFont::Medium,
                {BadgeMark::Kind::symbol, QStringLiteral("clock"), grey}};
    }
    const ArtifactSummary &s = *session;
    // A correction level is active and at least one beat was corrected: a green check.
    if (s.filterLevel != ArtifactCorrectionLevel::none && s.correctedCount >= 1) {
        // QT_TRANSLATE_NOOP only marks the key for translation; formatKey fills %d with the count
        // and %@ with the percent text.
        const char *format = shortForm ? QT_TRANSLATE_NOOP("Rythmora", "%d artifact(s) (%@)")
                                       : QT_TRANSLATE_NOOP("Rythmora", "%d artifact(s) corrected (%@)");
        return {formatKey(format, s.correctedCount, artifactPercentText(s.correctedPercentage, locale)),
                green, 0.12, QFont::DemiBold, check};
    }
    const SignalDiagnosticSummary &d = s.diagnostic;
    // Detected artifacts count only when no correction is active; with a level but zero
    // corrections this falls through to the zero badge.
    if (s.filterLevel == ArtifactCorrectionLevel::none &&
        (d.artifactBeatsCount >= 1 || d.extremeDropoutCount >= 1)) {
        // Strictly above 5 %: exactly 5 % is still a warning, not an alarm.
        const bool severe = d.extremeDropoutCount > 0 || d.artifactPercentage > 5;
        // For example, 3 artifact beats at 5.0 % with no dropouts give orange; any extreme dropout
        // gives red.
        const QColor color = systemColor(severe ? SystemColor::red : SystemColor::orange);
        const char *format = shortForm ? QT_TRANSLATE_NOOP("Rythmora", "%d artifact(s) (%@)")
                                       : QT_TRANSLATE_NOOP("Rythmora", "%d artifact(s) detected (%@)");
        return {formatKey(format, d.artifactBeatsCount, artifactPercentText(d.artifactPercentage, locale)),
                color,
                0.12,
                QFont::DemiBold,
                {BadgeMark::Kind::symbol, QStringLiteral("exclamationmark.triangle.fill"), color}};
    }
    // Nothing to report: zero artifacts at zero percent, the same text in every tier.
    return {formatKey("%d artifact(s) (%@)", 0, artifactPercentText(0, locale)), green, 0.12, QFont::DemiBold,
            check};
}

FilterBarTier chooseFilterBarTier(double offeredWidth, const std::array<double, 4> &idealWidths) {
    // The first fit in wide-to-narrow order: widths {700, 560, 420, 300} with 500 offered give
    // compact.
    for (size_t i = 0; i < kAllFilterBarTiers.size(); ++i)
        if (idealWidths[i] <= offeredWidth) return kAllFilterBarTiers[i];
    return FilterBarTier::minimal;
}

QString filterBarTierName(FilterBarTier tier) {
    switch (tier) {
    case FilterBarTier::wide:
        return QStringLiteral("wide");
    case FilterBarTier::medium:
        return QStringLiteral("medium");
    case FilterBarTier::compact:
        return QStringLiteral("compact");
    case FilterBarTier::minimal:
        return QStringLiteral("minimal");
    }
    // Reached only by a value outside the enum's four cases.
    return {};
}

} // namespace rythmora
