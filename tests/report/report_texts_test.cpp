/*
 * Checks each report text helper against exact strings: patient name, minutes and seconds, plain
 * numbers, info-line parts, the confounding-factor line, exam date and footer. A fixture sets U.S.
 * English as the default locale before each test. Afterwards it restores the locale that was
 * default when the fixture was built. The footer tests build reports through
 * testsupport::SampleReport, varying only the record origin and the band cutoffs.
 */
#include "report/report_texts.h"
#include "tests/report/pdf_tools.h"
#include "tests/report/report_samples.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace rythmora {
namespace {

// The texts that follow the locale are checked in U.S. English.
class ReportTexts : public ::testing::Test {
  protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(previous_); }

  private:
    // A default-constructed QLocale takes the default locale at fixture construction, before SetUp
    // changes it. TearDown restores that value.
    QLocale previous_;
};

TEST_F(ReportTexts, PatientName) {
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QString(), QStringLiteral("—")},
        {QStringLiteral(" \t\n "), QStringLiteral("—")},
        {QStringLiteral("  Jean Dupont \n"), QStringLiteral("Jean Dupont")},
        {QStringLiteral("Anne  Marie"), QStringLiteral("Anne  Marie")}, // inner blanks stay
    };
    // Null or all-blank names give the dash. Outer whitespace, including a newline, is trimmed,
    // and inner runs of spaces are kept.
    for (const auto &c : cases)
        EXPECT_EQ(reportPatientNameText(c.name), c.expected) << c.name.toStdString();
}

TEST_F(ReportTexts, MinutesAndSeconds) {
    const struct {
        double seconds;
        const char *expected;
    } cases[] = {
        {-5, "0:00"},    {0.4, "0:00"},
        {0.5, "0:01"},   {59.5, "1:00"},
        {61, "1:01"},    {3599.4, "59:59"},
        {3600, "60:00"}, {7384, "123:04"},
        {-0.4, "0:00"},  {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    // Rounding is to whole seconds, half up: 0.4 gives 0:00, 0.5 gives 0:01 and 59.5 gives 1:00.
    // Negatives give 0:00. Minutes never roll into hours, so 7384 s prints 123:04. NaN gives the
    // dash.
    for (const auto &c : cases) {
        EXPECT_EQ(formatMinutesSeconds(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
    }
}

TEST_F(ReportTexts, Numbers) {
    const struct {
        double value;
        int digits;
        const char *expected;
    } cases[] = {
        {1.5, 2, "1.50"},    {42, 1, "42.0"}, {812.4, 0, "812"},
        {2655.9, 0, "2656"}, {0, 1, "0.0"},   {12345678, 0, "12345678"},
    };
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); // a comma would be wrong here
    // Under the French default, the output must still have a point and no grouping, e.g. 12345678
    // with no separators. TearDown still restores the saved locale.
    for (const auto &c : cases) {
        EXPECT_EQ(reportNumberText(c.value, c.digits), QString::fromLatin1(c.expected)) << c.value;
    }
}

TEST_F(ReportTexts, InfoLineParts) {
    const DemographicProfile profile(QUuid(), AgeBracket::age35_44, BiologicalSex::female);
    EXPECT_EQ(reportSubjectText(profile), QStringLiteral("Subject: 35 – 44 years • Female"));
    EXPECT_EQ(reportFilterText(ArtifactCorrectionLevel::veryStrong), QStringLiteral("Filter: Very strong"));
    EXPECT_EQ(reportArtifactText(3, 2.5), QStringLiteral("3 artifact(s) (2.5%)"));
    // 0.04 percent rounds to one decimal as 0.0%, while the count stays 1.
    EXPECT_EQ(reportArtifactText(1, 0.04), QStringLiteral("1 artifact(s) (0.0%)"));
    EXPECT_EQ(yesNoText(true), QStringLiteral("Yes"));
    EXPECT_EQ(yesNoText(false), QStringLiteral("No"));
}

TEST_F(ReportTexts, ConfoundingFactorsInTheirOrder) {
    // Each flag alone, so that two swapped flags cannot pass.
    EXPECT_EQ(
        confoundingFactorsText({true, false, false, false, false}),
        QStringLiteral("Confounding factors (Laborde 2017): rest ≥ 5 min: Yes • caffeine/meal < 2 h: No • "
                       "alcohol < 24 h: No • smoking: No • training < 24 h: No"));
    EXPECT_EQ(
        confoundingFactorsText({false, true, false, false, false}),
        QStringLiteral("Confounding factors (Laborde 2017): rest ≥ 5 min: No • caffeine/meal < 2 h: Yes • "
                       "alcohol < 24 h: No • smoking: No • training < 24 h: No"));
    EXPECT_EQ(
        confoundingFactorsText({false, false, true, false, false}),
        QStringLiteral("Confounding factors (Laborde 2017): rest ≥ 5 min: No • caffeine/meal < 2 h: No • "
                       "alcohol < 24 h: Yes • smoking: No • training < 24 h: No"));
    EXPECT_EQ(
        confoundingFactorsText({false, false, false, true, false}),
        QStringLiteral("Confounding factors (Laborde 2017): rest ≥ 5 min: No • caffeine/meal < 2 h: No • "
                       "alcohol < 24 h: No • smoking: Yes • training < 24 h: No"));
    EXPECT_EQ(
        confoundingFactorsText({false, false, false, false, true}),
        QStringLiteral("Confounding factors (Laborde 2017): rest ≥ 5 min: No • caffeine/meal < 2 h: No • "
                       "alcohol < 24 h: No • smoking: No • training < 24 h: Yes"));
}

TEST_F(ReportTexts, ExamDateInTheLongStyleWithoutTime) {
    // Noon in the machine's own zone, whose day the date shows.
    EXPECT_EQ(reportExamDateText(QDateTime(QDate(2026, 12, 15), QTime(12, 0))),
              QStringLiteral("December 15, 2026"));
}

TEST_F(ReportTexts, FooterNamesTheStrapOnlyForItsRecordings) {
    testsupport::SampleReport sample;
    sample.timeDomain.totalBeats = 369;
    sample.durationSeconds = 300.4;
    sample.level = ArtifactCorrectionLevel::medium;
    const ClinicalAnalysisReport report = sample.make();
    // The footer parts are joined by a bullet with two spaces on each side. The standard claim and
    // the device name are joined with single spaces. The PDF test collapses both to single spaces.
    EXPECT_EQ(reportFooterText(report, RecordOrigin::recorded),
              QStringLiteral("Total beats: 369  •  Duration: 5:00  •  Active filter: Medium  •  "
                             "Standard Compliant • Polar H10"));
    EXPECT_EQ(reportFooterText(report, RecordOrigin::imported),
              QStringLiteral(
                  "Total beats: 369  •  Duration: 5:00  •  Active filter: Medium  •  Standard Compliant"));
}

// A clinical page claims the standard only for the standard bands.
TEST_F(ReportTexts, FooterClaimsTheStandardOnlyForTheStandardBands) {
    const struct {
        const char *name;
        FrequencyBandCutoffs cutoffs;
        RecordOrigin origin;
        const char *claim;
    } cases[] = {
        {"standard, recorded", {0.04, 0.15, 0.40}, RecordOrigin::recorded, "Standard Compliant • Polar H10"},
        {"LF/HF moved", {0.04, 0.11, 0.40}, RecordOrigin::imported, "Custom frequency bands"},
        {"VLF/LF moved, recorded",
         {0.05, 0.15, 0.40},
         RecordOrigin::recorded,
         "Custom frequency bands • Polar H10"},
        {"HF/VHF moved", {0.04, 0.15, 0.45}, RecordOrigin::imported, "Custom frequency bands"},
    };
    // Moving any one of the three cutoffs, e.g. the LF/HF edge from 0.15 to 0.11, replaces the
    // standard claim with "Custom frequency bands". The device suffix still follows a recorded
    // origin. durationSeconds keeps its 300.4 default, so the duration reads 5:00.
    for (const auto &c : cases) {
        testsupport::SampleReport sample;
        sample.timeDomain.totalBeats = 369;
        sample.level = ArtifactCorrectionLevel::medium;
        sample.cutoffs = c.cutoffs;
        EXPECT_EQ(reportFooterText(sample.make(), c.origin),
                  QStringLiteral("Total beats: 369  •  Duration: 5:00  •  Active filter: Medium  •  ") +
                      QString::fromUtf8(c.claim))
            << c.name;
    }
}

} // namespace
} // namespace rythmora
