#include "report/report_texts.h"

#include "model/numeric.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace rythmora {

namespace {

QString tr(const char *key) { return QCoreApplication::translate("ReportPDFPageView", key); }

// STAND-IN until the UI kit's formatter lands: fills "%@" and "%d" in order.
QString fill(QString pattern, const QStringList &args) {
    qsizetype from = 0;
    for (const QString &arg : args) {
        qsizetype at = -1;
        for (qsizetype i = from; i + 1 < pattern.size(); ++i) {
            if (pattern.at(i) == QLatin1Char('%') &&
                (pattern.at(i + 1) == QLatin1Char('@') || pattern.at(i + 1) == QLatin1Char('d'))) {
                at = i;
                break;
            }
        }
        if (at < 0) break;
        pattern.replace(at, 2, arg);
        from = at + arg.size();
    }
    return pattern;
}

} // namespace

QString reportPatientNameText(const QString &patientName) {
    const QString trimmed = patientName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("—") : trimmed;
}

QString reportExamDateText(const QDateTime &examDate) {
    // STAND-IN until the UI kit's ICU date styles land.
    return QLocale().toString(examDate.toLocalTime().date(), QLocale::LongFormat);
}

QString reportSubjectText(const DemographicProfile &profile) {
    return fill(tr("Subject: %@ • %@"), {description(profile.ageBracket()), displayTitle(profile.sex())});
}

QString reportFilterText(ArtifactCorrectionLevel level) {
    return tr("Filter:") + QLatin1Char(' ') + displayTitle(level);
}

QString reportArtifactText(int64_t count, double percentage) {
    // STAND-IN until the UI kit's ICU percent style lands.
    const QString percent = QString::number(percentage, 'f', 1) + QLatin1Char('%');
    return fill(tr("%d artifact(s) (%@)"), {QString::number(count), percent});
}

QString yesNoText(bool flag) { return flag ? tr("Yes") : tr("No"); }

QString confoundingFactorsText(const ConfoundingFactors &f) {
    return fill(tr("Confounding factors (Laborde 2017): rest ≥ 5 min: %@ • caffeine/meal < 2 h: %@ • "
                   "alcohol < 24 h: %@ • smoking: %@ • training < 24 h: %@"),
                {yesNoText(f.priorRest), yesNoText(f.caffeineOrMeal), yesNoText(f.alcohol),
                 yesNoText(f.smoking), yesNoText(f.recentTraining)});
}

QString reportNumberText(double value, int fractionDigits) {
    // STAND-IN until the UI kit's fixed-point formatter lands.
    return QString::asprintf("%.*f", fractionDigits, value);
}

QString formatMinutesSeconds(double seconds) {
    const int64_t s = std::max<int64_t>(0, roundedInt(seconds));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
}

QString reportFooterText(const ClinicalAnalysisReport &report, RecordOrigin origin) {
    const QString separator = QStringLiteral("  •  ");
    QStringList parts;
    parts << fill(tr("Total beats: %d"), {QString::number(report.timeDomain().totalBeats)})
          << fill(tr("Duration: %@"), {formatMinutesSeconds(report.totalDurationSeconds())})
          << fill(tr("Active filter: %@"), {displayTitle(report.filterLevel())})
          << (origin == RecordOrigin::recorded ? tr("Standard Compliant • Polar H10")
                                               : tr("Standard Compliant"));
    return parts.join(separator);
}

} // namespace rythmora
