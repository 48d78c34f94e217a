// Small reports for the page tests, with the figures each test needs to recognise.
#pragma once

#include "model/clinical_analysis_report.h"

#include <QList>
#include <QUuid>

namespace rythmora::testsupport {

inline MetricNormativeEvaluation evaluation(const QString &name, const QString &identifier, double value,
                                            const QString &unit, double lower, double upper,
                                            NormativeStatus status, double position, bool available = true) {
    return MetricNormativeEvaluation(
        QUuid::createUuid(), name, identifier, value, unit, (lower + upper) / 2, 10, lower, upper, 0, status,
        position, available, available ? std::nullopt : std::optional<QString>(QStringLiteral("bands")));
}

// The four evaluations an analysis makes, one of them unavailable.
inline QList<MetricNormativeEvaluation> fourEvaluations() {
    return {evaluation(QStringLiteral("Heart Rate"), QStringLiteral("meanHR"), 72.4, QStringLiteral("bpm"),
                       60.2, 75.8, NormativeStatus::normal, 0.5),
            evaluation(QStringLiteral("RMSSD"), QStringLiteral("rmssd"), 18.3, QStringLiteral("ms"), 27.2,
                       46.85, NormativeStatus::belowNormal, 0.2),
            evaluation(QStringLiteral("SDNN"), QStringLiteral("sdnn"), 88.0, QStringLiteral("ms"), 32.1, 56.4,
                       NormativeStatus::aboveNormal, 0.95),
            evaluation(QStringLiteral("HF Power"), QStringLiteral("hfPower"), 412, QStringLiteral("ms²"), 150,
                       900, NormativeStatus::normal, 0.45, /*available=*/false)};
}

struct SampleReport {
    int64_t artifactCount = 0;
    double artifactPercentage = 0;
    QList<MetricNormativeEvaluation> evaluations = fourEvaluations();
    ArtifactCorrectionLevel level = ArtifactCorrectionLevel::medium;
    TimeDomainMetrics timeDomain{812.4, 73.9, 42, 35.55, 12.5, 40, 369};
    double lfHfRatio = 1.5;
    double durationSeconds = 300.4;

    ClinicalAnalysisReport make() const {
        FrequencyDomainMetrics f;
        f.vlfPower = 1234.4;
        f.lfPower = 845.6;
        f.hfPower = 563.7;
        f.vhfPower = 12.2;
        f.totalPower = 2655.9;
        f.lfHfRatio = lfHfRatio;
        f.cutoffs = FrequencyBandCutoffs::taskForceStandard();
        return ClinicalAnalysisReport(
            {}, level, DemographicProfile(QUuid(), AgeBracket::age35_44, BiologicalSex::female), {},
            artifactCount, artifactPercentage, {}, timeDomain, f, {},
            FrequencyBandCutoffs::taskForceStandard(), evaluations, ClosedRange{600, 1000}, durationSeconds);
    }
};

} // namespace rythmora::testsupport
