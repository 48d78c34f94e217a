// Small reports for the page tests, with the figures each test needs to recognise.
#pragma once

#include "model/chronogram_marker.h"
#include "model/clinical_analysis_report.h"

#include <QList>
#include <QUuid>

#include <cmath>

namespace rythmora::testsupport {

// The expected mean is halfway between the bounds: 60.2 and 75.8 give 68.0. The SD is fixed at 10
// and the z-score at 0. Each call creates a new random UUID, so ids differ between calls. Only an
// unavailable evaluation gets a reason, the text "bands".
inline MetricNormativeEvaluation evaluation(const QString &name, const QString &identifier, double value,
                                            const QString &unit, double lower, double upper,
                                            NormativeStatus status, double position, bool available = true) {
    return {.id = QUuid::createUuid(),
            .metricName = name,
            .metricIdentifier = identifier,
            .measuredValue = value,
            .unit = unit,
            .expectedMean = (lower + upper) / 2,
            .expectedSD = 10,
            .lowerNormalBound = lower,
            .upperNormalBound = upper,
            .zScore = 0,
            .status = status,
            .normalizedGaugePosition = position,
            .isAvailable = available,
            .unavailabilityReason =
                available ? std::nullopt : std::optional<QString>(QStringLiteral("bands"))};
}

// The four evaluations an analysis makes, one of them unavailable.
inline QList<MetricNormativeEvaluation> fourEvaluations() {
    // Status and gauge position are set by hand, not derived from value and bounds. The page tests
    // rely on Heart Rate being first, normal and at 0.5.
    return {evaluation(QStringLiteral("Heart Rate"), QStringLiteral("meanHR"), 72.4, QStringLiteral("bpm"),
                       60.2, 75.8, NormativeStatus::normal, 0.5),
            evaluation(QStringLiteral("RMSSD"), QStringLiteral("rmssd"), 18.3, QStringLiteral("ms"), 27.2,
                       46.85, NormativeStatus::belowNormal, 0.2),
            evaluation(QStringLiteral("SDNN"), QStringLiteral("sdnn"), 88.0, QStringLiteral("ms"), 32.1, 56.4,
                       NormativeStatus::aboveNormal, 0.95),
            evaluation(QStringLiteral("HF Power"), QStringLiteral("hfPower"), 412, QStringLiteral("ms²"), 150,
                       900, NormativeStatus::normal, 0.45, /*available=*/false)};
}

// Defaults hold the figures the page and text tests recognise. A test changes one field, then
// calls make for the variant.
struct SampleReport {
    int64_t artifactCount = 0;
    double artifactPercentage = 0;
    QList<MetricNormativeEvaluation> evaluations = fourEvaluations();
    ArtifactCorrectionLevel level = ArtifactCorrectionLevel::medium;
    // Positional fields. The page shows 812.4, 73.9, 42, 35.55 and 12.5 as "812 74 42.0 35.5
    // 12.5", and 369 is the footer's total beats.
    TimeDomainMetrics timeDomain{812.4, 73.9, 42, 35.55, 12.5, 40, 369};
    double lfHfRatio = 1.5;
    // 300.4 s rounds to whole seconds and prints as 5:00.
    double durationSeconds = 300.4;
    FrequencyBandCutoffs cutoffs = FrequencyBandCutoffs::taskForceStandard();

    // The band powers carry decimals so the page's rounding is exercised. The report gets no
    // beats, artifact segments or band slices, and a 600 to 1000 ms RR range.
    ClinicalAnalysisReport make() const {
        FrequencyDomainMetrics f;
        f.vlfPower = 1234.4;
        f.lfPower = 845.6;
        f.hfPower = 563.7;
        f.vhfPower = 12.2;
        f.totalPower = 2655.9;
        f.lfHfRatio = lfHfRatio;
        f.cutoffs = cutoffs;
        return ClinicalAnalysisReport(
            {}, level, DemographicProfile(QUuid(), AgeBracket::age35_44, BiologicalSex::female), {},
            artifactCount, artifactPercentage, {}, timeDomain, f, {}, cutoffs, evaluations,
            ClosedRange{600, 1000}, durationSeconds);
    }
};

// A small record for the charts: twelve beats 0.8 s apart (0.8 … 9.6 s) of 800 ms, two of them
// not normal (beat 4 an ectopic beat at a raw 1300 ms, beyond the 600…1000 ms axis; beat 8 a
// missed beat at 500 ms), each inside a raw artifact segment of three beats; a spectrum of bins
// every 0.01 Hz from 0 to 0.5 Hz with peaks of 800 at 0.10 Hz (LF) and 400 at 0.25 Hz (HF), on a
// floor of 100, cut into the four standard bands.
struct ChartSample {
    bool withArtifacts = true;
    bool withLfPeak = true;
    bool withHfPeak = true;
    bool withSpectrum = true;
    QList<QString> sliceNames{QStringLiteral("VLF"), QStringLiteral("LF"), QStringLiteral("HF"),
                              QStringLiteral("VHF")};

    // Gaussian bumps on a floor of 100. At 0.10 Hz it is 100 + 700 plus an HF tail of about
    // exp(-25) times 300, so about 800. At 0.25 Hz the LF tail is about exp(-56), so the value is
    // about 400.
    static double psdAt(double f) {
        const auto bump = [f](double centre, double width, double height) {
            const double d = (f - centre) / width;
            return height * std::exp(-d * d);
        };
        return 100 + bump(0.10, 0.02, 700) + bump(0.25, 0.03, 300);
    }

    QList<ProcessedBeat> beats() const {
        QList<ProcessedBeat> out;
        for (int i = 0; i < 12; ++i) {
            ProcessedBeat b;
            b.id = QUuid::createUuid();
            b.index = i;
            // Times start at 0.8 s, not 0: beat i sits at 0.8 × (i + 1), so beat 11 is at 9.6 s,
            // the duration passed to the report.
            b.timeSeconds = 0.8 * (i + 1);
            b.rawRRMs = 800;
            // Corrected RR stays 800 for every beat. Only the raw value and the classification
            // mark the two artifacts.
            b.correctedRRMs = 800;
            if (withArtifacts && i == 4) {
                b.rawRRMs = 1300;
                b.classification = BeatClassification::ectopic;
            }
            if (withArtifacts && i == 8) {
                b.rawRRMs = 500;
                b.classification = BeatClassification::missed;
            }
            out.push_back(b);
        }
        return out;
    }

    ClinicalAnalysisReport make() const {
        const QList<ProcessedBeat> all = beats();
        QList<RawArtifactSegment> segments;
        // mid(3, 3) takes beats 3 to 5 around ectopic beat 4, and mid(7, 3) takes beats 7 to 9
        // around missed beat 8.
        if (withArtifacts) segments = {{1, all.mid(3, 3)}, {2, all.mid(7, 3)}};
        FrequencyDomainMetrics f;
        f.cutoffs = FrequencyBandCutoffs::taskForceStandard();
        QList<SpectralBandSlice> slices;
        if (withSpectrum) {
            // Fifty-one bins, from 0.00 to 0.50 Hz inclusive.
            for (int i = 0; i <= 50; ++i) {
                f.frequencies.push_back(i / 100.0);
                f.powerSpectralDensity.push_back(psdAt(i / 100.0));
            }
            f.lfPeakFrequency = withLfPeak ? 0.10 : 0;
            f.hfPeakFrequency = withHfPeak ? 0.25 : 0;
            // The 1e-9 slack keeps edge bins despite rounding in i / 100.0, so neighbouring slices
            // share their boundary bin. VLF gets 5 points, LF 12 (0.04 to 0.15), HF 26 and VHF 11.
            const double bounds[] = {0, 0.04, 0.15, 0.40, 0.5};
            // There are never more than four slices even if sliceNames is longer, and a shorter
            // list gives fewer.
            for (qsizetype band = 0; band < sliceNames.size() && band < 4; ++band) {
                SpectralBandSlice slice{sliceNames[band], sliceNames[band], {}};
                for (int i = 0; i <= 50; ++i) {
                    const double freq = i / 100.0;
                    if (freq >= bounds[band] - 1e-9 && freq <= bounds[band + 1] + 1e-9)
                        slice.points.push_back({freq, psdAt(freq)});
                }
                slices.push_back(slice);
            }
        }
        // The artifact share is 2 of 12 beats, about 16.7 percent.
        return ClinicalAnalysisReport(
            {}, ArtifactCorrectionLevel::medium,
            DemographicProfile(QUuid(), AgeBracket::age35_44, BiologicalSex::female), all,
            withArtifacts ? 2 : 0, withArtifacts ? 100.0 * 2 / 12 : 0, segments,
            TimeDomainMetrics{800, 75, 42, 35, 12.5, 1, 12}, f, slices,
            FrequencyBandCutoffs::taskForceStandard(), fourEvaluations(), ClosedRange{600, 1000}, 9.6);
    }
};

// Each marker gets a new id. The third field is left empty.
inline ChronogramMarker marker(double timeSeconds, const QString &label) {
    return ChronogramMarker{QUuid::createUuid(), timeSeconds, std::nullopt, label};
}

} // namespace rythmora::testsupport
