/*
 * Tests the plain-text form of an R-R recording, both as strings and as files on disk.
 * composeRRText lays out a title, the UTC writing second, an optional device, breathing and
 * coherence blocks, profile, confounding factors, markers, a separator and one whole-millisecond
 * line per interval in a fixed order, and parseRRText must read that back while taking only
 * positive decimal numbers from the body under any line break. writeRRFile asks the given
 * BookmarkService for access before writing and gives it back afterwards, on failure too, unless
 * access was refused, and a failed write leaves an earlier file as it was. rewriteRecordedFile
 * writes an opened record's session over its file, and writes nothing for a null record, an
 * imported one or one without a file URL.
 */
#include "workspace/rr_text_file.h"

#include "model/header_lines.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/session/session_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"
#include "workspace/opened_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace rythmora {
namespace {

using session_test::restingSeries;

// Values the body cannot write, as the rounding cases show.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 10:26:53.900 at UTC+1 is 09:26:53 UTC once the fraction is dropped.
QDateTime writingMoment() { return QDateTime(QDate(2025, 3, 14), QTime(10, 26, 53, 900), QTimeZone(3600)); }

// A new profile id per call; the 35-44 bracket is written with an age of 40, as the first composed
// text shows.
DemographicProfile defaultProfile() {
    return DemographicProfile(QUuid::createUuid(), AgeBracket::age35_44, BiologicalSex::male);
}
// Only the first factor is set, which the header writes as ConfoundingPriorRest: true.
ConfoundingFactors priorRestOnly() { return ConfoundingFactors{true, false, false, false, false}; }

// The key of a header line, or the line itself when it is none.
QString keyOf(const QString &line) {
    // Title, separator, body lines and the empty piece after the final line feed are not header
    // fields, so they stay whole in the key list.
    const auto field = header::splitHeaderLine(line);
    return field ? field->key : line;
}

QString readAll(const QString &path) {
    QFile file(path);
    // A fixed marker text instead of empty text, so an unreadable file cannot pass a comparison
    // with empty content.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // True only when the file opened and every byte went in.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Breathing values that survive the header's decimals exactly.
RespirationMetrics breathing() {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::edr;
    m.respirationRateCpm = 12.5;
    m.respirationRateHz = 0.2083;
    m.peakToPeakAmplitude = 0.25;
    m.apneaDetected = true;
    m.waveformPoints = {{0, 1}, {0.5, 2}}; // not written
    m.selectedAxis = 2;                    // not written
    return m;
}

// Coherence whose numbers are binary fractions with few decimals, such as 0.3125 and 0.0625, so
// they read back exactly; two spectrum bins and five segments, which the reader turns into a bias
// floor of 1/5.
RespirationCoherence coherenceWithSpectrum() {
    RespirationCoherence c;
    c.method = RespirationExtractionMethod::edr;
    c.segmentSeconds = 60;
    c.segmentCount = 5;
    c.significanceLevel95 = 0.3125;
    c.respirationLfPowerRatio = 0.25;
    c.coherenceLf = 0.5;
    c.respirationPeakPower = 4;
    c.frequencies = {0.0625, 0.125};
    c.rrPsd = {1.5, 2.5};
    c.respirationPsd = {3, 4};
    c.coherence = {0.5, 0.75};
    return c;
}

TEST(RRTextFile, RecordWithoutExtrasHasTitleDateProfileFactorsSeparatorAndBody) {
    const QString text = composeRRText(writingMoment(), std::nullopt, std::nullopt, std::nullopt,
                                       defaultProfile(), priorRestOnly(), {}, {812.4, 812.5, 1000});
    // The moment appears in UTC without its fraction, each body value is rounded (812.4 to 812,
    // 812.5 to 813), and every line, the last included, ends with a line feed; with no device,
    // breathing or coherence, those lines are absent.
    EXPECT_EQ(text, QStringLiteral("# Rythmora R-R Recording\n"
                                   "# Date: 2025-03-14T09:26:53Z\n"
                                   "# DemographicAgeBracket: 35-44\n"
                                   "# DemographicAge: 40\n"
                                   "# DemographicSex: male\n"
                                   "# ConfoundingPriorRest: true\n"
                                   "# ConfoundingCaffeineOrMeal: false\n"
                                   "# ConfoundingAlcohol: false\n"
                                   "# ConfoundingSmoking: false\n"
                                   "# ConfoundingRecentTraining: false\n"
                                   "# --------------------------------------------------\n"
                                   "812\n"
                                   "813\n"
                                   "1000\n"));
}

// With no interval the separator is the last line and still ends with a line feed.
TEST(RRTextFile, EmptyIntervalListEndsWithTheSeparatorAndALineFeed) {
    const QString text = composeRRText(writingMoment(), std::nullopt, std::nullopt, std::nullopt,
                                       defaultProfile(), priorRestOnly(), {}, {});
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n# --------------------------------------------------\n")))
        << text.toStdString();
}

TEST(RRTextFile, BlocksComeInTheirFixedOrder) {
    // The first marker, at 30 s with no beat, is given before the second, at 12 s on beat 4, so
    // the list is out of time order.
    const QList<ChronogramMarker> markers{{QUuid::createUuid(), 30, std::nullopt, "b"},
                                          {QUuid::createUuid(), 12, 4, "a"}};
    const QString text =
        composeRRText(writingMoment(), QStringLiteral("Polar H10 7A1B2C3D"), breathing(),
                      coherenceWithSpectrum(), defaultProfile(), priorRestOnly(), markers, {800});
    QStringList keys;
    // Splitting on line feeds leaves an empty last piece after the final one, hence the empty
    // string closing the expected keys.
    for (const QString &line : text.split(u'\n'))
        keys.append(keyOf(line));
    const QStringList expected{"# Rythmora R-R Recording",
                               "Date",
                               "Device",
                               "RespirationMethod",
                               "RespirationRateCpm",
                               "RespirationRateHz",
                               "RespirationAmplitude",
                               "RespirationSlowBreathingBias",
                               "RespirationApneaDetected",
                               "RespirationSighDetected",
                               "RespirationLFEnergyRatio",
                               "RespirationCoherenceLF",
                               "RespirationCoherenceThreshold",
                               "RespirationSegments",
                               "RespirationSegmentSeconds",
                               "RespirationAlgorithmVersion",
                               "RespirationSpectrumFormat",
                               "RespirationSpectrumBins",
                               "RespirationSpectrumPeakPower",
                               "RespirationSpectrumFrequenciesBase64",
                               "RespirationSpectrumRRPsdBase64",
                               "RespirationSpectrumRespPsdBase64",
                               "RespirationSpectrumCoherenceBase64",
                               "DemographicAgeBracket",
                               "DemographicAge",
                               "DemographicSex",
                               "ConfoundingPriorRest",
                               "ConfoundingCaffeineOrMeal",
                               "ConfoundingAlcohol",
                               "ConfoundingSmoking",
                               "ConfoundingRecentTraining",
                               "Marker",
                               "Marker",
                               "# --------------------------------------------------",
                               "800",
                               ""};
    EXPECT_EQ(keys, expected);
    // The device name is written as given; each marker line holds the time with three decimals,
    // the beat or nothing, and the label, separated by semicolons.
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Device: Polar H10 7A1B2C3D\n")));
    // Markers in list order, not sorted by time.
    EXPECT_LT(text.indexOf(QStringLiteral("# Marker: 30.000;;b")),
              text.indexOf(QStringLiteral("# Marker: 12.000;4;a")));
}

TEST(RRTextFile, DeviceNameCannotOpenAHeaderLineOfItsOwn) {
    // Each break the reader splits at would otherwise give the injected profile line its own line.
    for (const QString &brk : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                               QStringLiteral("\v"), QStringLiteral("\f"), QStringLiteral("\u0085"),
                               QStringLiteral("\u2028"), QStringLiteral("\u2029")}) {
        // The name hides a profile line and a body value between breaks; composing turns each
        // break, the two-character \r\n included, into a single space, so the whole name stays on
        // the Device line, the parsed age stays 40 and the body holds only 900.
        const QString name = QStringLiteral("H10") + brk + QStringLiteral("# DemographicAge: 99") + brk +
                             QStringLiteral("812");
        const QString text = composeRRText(writingMoment(), name, std::nullopt, std::nullopt,
                                           defaultProfile(), priorRestOnly(), {}, {900});
        const ParsedRRFile parsed = parseRRText(text);
        ASSERT_TRUE(parsed.profile);
        EXPECT_EQ(parsed.profile->age(), 40)
            << "break U+" << QString::number(brk.back().unicode(), 16).toStdString();
        EXPECT_EQ(parsed.intervals, QList<double>{900});
        EXPECT_TRUE(text.contains(QStringLiteral("\n# Device: H10 # DemographicAge: 99 812\n")));
    }
}

// rrBodyLine rounds halves away from zero on both signs and prints plain digits without exponent
// or grouping; a value of magnitude 2^63 or more, and any non-finite one, gives no line.
TEST(RRTextFile, BodyLinesAreRoundedWholeMilliseconds) {
    struct Case {
        double value;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {812.5, "813"},
        {812.4999, "812"},
        {812.49, "812"},
        {1000.0, "1000"},
        {-812.5, "-813"}, // halves away from zero on both sides
        {0.4, "0"},
        {0.5, "1"},
        {1e15, "1000000000000000"},                     // no exponent, no grouping
        {9223372036854774784.0, "9223372036854774784"}, // the largest double below 2^63
        {9223372036854775808.0, std::nullopt},          // 2^63 has no 64-bit form
        {-9223372036854775808.0, std::nullopt},
        {kInf, std::nullopt},
        {-kInf, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rrBodyLine(c.value), c.line) << c.value;
}

// Those values vanish from the body, with no placeholder line, while 800 and 900 keep their order.
TEST(RRTextFile, IntervalsWithoutAWholeMillisecondFormAreLeftOutOfTheBody) {
    const QString text = composeRRText(writingMoment(), std::nullopt, std::nullopt, std::nullopt,
                                       defaultProfile(), priorRestOnly(), {}, {800, kInf, kNaN, 1e300, 900});
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("# --------------------------------------------------\n800\n900\n")))
        << text.toStdString();
}

// The reader accepts a positive decimal number with an optional leading plus, an exponent, leading
// zeros, a bare leading or trailing point and horizontal white space around it. It rejects units,
// decimal commas, inner spaces, zero and negatives, infinities, NaN, hex, full-width digits,
// incomplete exponents, stray signs, lines opened by '#', anything beyond a double, and values
// such as 1e19 that rrBodyLine could not write back; 9.2e18 stays below 2^63 and passes.
TEST(RRTextFile, ReaderTakesWholeDecimalNumbersAboveZero) {
    struct Case {
        const char16_t *line;
        QList<double> intervals;
    };
    const Case cases[] = {
        {u"800", {800}},
        {u"  800  ", {800}},
        {u"\t800\t", {800}},
        {u"\u00A0800\u2003", {800}}, // Unicode space separators are horizontal white space
        {u"+800", {800}},
        {u"8e2", {800}},
        {u"8E+2", {800}},
        {u"80000e-2", {800}},
        {u"800.25", {800.25}},
        {u"00812", {812}},
        {u".5", {0.5}},
        {u"5.", {5}},
        {u"9.2e18", {9.2e18}},
        {u"800ms", {}},
        {u"812,5", {}}, // decimal comma, whatever the locale
        {u"8 00", {}},
        {u"", {}},
        {u"   ", {}},
        {u"0", {}},
        {u"-0", {}},
        {u"-812", {}},
        {u"inf", {}},
        {u"+infinity", {}},
        {u"nan", {}},
        {u"NaN(1)", {}},
        {u"0x320", {}},
        {u"1e400", {}}, // beyond a double
        {u"1e19", {}},  // no whole-millisecond form: could not be written back
        {u"8e", {}},
        {u"8e+", {}},
        {u".", {}},
        {u"+", {}},
        {u"--8", {}},
        {u"+-8", {}},
        {u"\uFF18\uFF10\uFF10", {}}, // full-width digits
        {u"# 800", {}},
        {u"#800", {}},
    };
    // Each case is a whole text of one line, so a rejected line yields an empty list.
    for (const Case &c : cases)
        EXPECT_EQ(parseRRText(QStringView(c.line)).intervals, c.intervals)
            << QString::fromUtf16(c.line).toStdString();
}

// Each of eight line breaks, \r\n counted as one, must end a line; the doubled break gives a blank
// line that adds nothing, and the header line is read without any title.
TEST(RRTextFile, EveryLineBreakEndsALine) {
    for (const QString &brk : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                               QStringLiteral("\v"), QStringLiteral("\f"), QStringLiteral("\u0085"),
                               QStringLiteral("\u2028"), QStringLiteral("\u2029")}) {
        const QString text = QStringLiteral("# DemographicAge: 61") + brk + QStringLiteral("800") + brk +
                             QStringLiteral("900.5") + brk + brk + QStringLiteral("1000") + brk;
        const ParsedRRFile parsed = parseRRText(text);
        EXPECT_EQ(parsed.intervals, (QList<double>{800, 900.5, 1000}))
            << "break U+" << QString::number(brk.back().unicode(), 16).toStdString();
        ASSERT_TRUE(parsed.profile);
        EXPECT_EQ(parsed.profile->age(), 61);
    }
}

TEST(RRTextFile, CarriageReturnLineFeedTextReadsLikeLineFeedText) {
    // A text with every block filled, then the same text with each line feed turned into \r\n; all
    // parsed parts must match.
    const QString lf = composeRRText(
        writingMoment(), QStringLiteral("H10"), breathing(), coherenceWithSpectrum(),
        DemographicProfile(QUuid::createUuid(), 67, BiologicalSex::female),
        ConfoundingFactors{false, true, false, true, false}, {{QUuid::createUuid(), 5, 2, "x"}}, {800, 850});
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const ParsedRRFile a = parseRRText(lf);
    const ParsedRRFile b = parseRRText(crlf);
    EXPECT_EQ(a.intervals, b.intervals);
    EXPECT_EQ(a.respiration, b.respiration);
    EXPECT_EQ(a.coherence, b.coherence);
    EXPECT_EQ(a.profile, b.profile);
    EXPECT_EQ(a.confoundingFactors, b.confoundingFactors);
    ASSERT_EQ(a.markers.size(), 1);
    ASSERT_EQ(b.markers.size(), 1);
    // Markers are compared by content because parsing gives each one a new id, as the full round
    // trip checks.
    EXPECT_TRUE(a.markers[0].hasSameContent(b.markers[0]));
}

// Without a final line feed the last number still counts; with no header at all every optional
// part stays absent and the marker list empty.
TEST(RRTextFile, BareFileWithoutFinalLineFeedGivesItsIntervalsAndNothingElse) {
    const ParsedRRFile parsed = parseRRText(u"812\n813\n1000");
    EXPECT_EQ(parsed.intervals, (QList<double>{812, 813, 1000}));
    EXPECT_FALSE(parsed.respiration);
    EXPECT_FALSE(parsed.coherence);
    EXPECT_FALSE(parsed.profile);
    EXPECT_FALSE(parsed.confoundingFactors);
    EXPECT_TRUE(parsed.markers.isEmpty());
}

TEST(RRTextFile, HeaderOnlyFileHasNoIntervals) {
    // A header without body gives no interval, while profile, factors and the one marker are still
    // read.
    const QString text =
        composeRRText(writingMoment(), QStringLiteral("H10"), std::nullopt, std::nullopt, defaultProfile(),
                      priorRestOnly(), {{QUuid::createUuid(), 1, std::nullopt, "m"}}, {});
    const ParsedRRFile parsed = parseRRText(text);
    EXPECT_TRUE(parsed.intervals.isEmpty());
    EXPECT_TRUE(parsed.profile);
    EXPECT_TRUE(parsed.confoundingFactors);
    EXPECT_EQ(parsed.markers.size(), 1);
}

TEST(RRTextFile, FullFileReadsBackWhatWasWritten) {
    const QList<ChronogramMarker> markers{
        {QUuid::createUuid(), 12.25, 17, "Standing; eyes open"},
        {QUuid::createUuid(), 30.5, std::nullopt, "Deep\nbreath"},
        {QUuid::createUuid(), 0, std::nullopt, ""},
    };
    const QString text = composeRRText(
        writingMoment(), QStringLiteral("H10"), breathing(), coherenceWithSpectrum(),
        DemographicProfile(QUuid::createUuid(), AgeBracket::age55_64, BiologicalSex::female),
        ConfoundingFactors{false, true, true, false, true}, markers, {812.4, 812.5, 1000, 650.75});
    const ParsedRRFile parsed = parseRRText(text);

    // Body values come back rounded, 650.75 as 651.
    EXPECT_EQ(parsed.intervals, (QList<double>{812, 813, 1000, 651}));

    ASSERT_TRUE(parsed.profile);
    EXPECT_EQ(parsed.profile->ageBracket(), AgeBracket::age55_64);
    // The 55-64 bracket reads back with an age of 60.
    EXPECT_EQ(parsed.profile->age(), 60);
    EXPECT_EQ(parsed.profile->sex(), BiologicalSex::female);
    EXPECT_EQ(parsed.confoundingFactors, (ConfoundingFactors{false, true, true, false, true}));

    ASSERT_EQ(parsed.markers.size(), 3);
    // A semicolon inside a label survives, a line feed in a label reads back as a space, and an
    // empty label stays empty; ids are left out of the comparison.
    const ChronogramMarker expectedMarkers[] = {{{}, 12.25, 17, "Standing; eyes open"},
                                                {{}, 30.5, std::nullopt, "Deep breath"},
                                                {{}, 0, std::nullopt, ""}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(parsed.markers[i].hasSameContent(expectedMarkers[i])) << i;
        EXPECT_NE(parsed.markers[i].id, markers[i].id) << "a marker read back gets a new identifier";
    }

    // The header carries the summary only; everything it does not carry reads neutral.
    RespirationMetrics expectedBreathing;
    expectedBreathing.method = RespirationExtractionMethod::edr;
    expectedBreathing.respirationRateCpm = 12.5;
    expectedBreathing.respirationRateHz = 0.2083;
    expectedBreathing.peakToPeakAmplitude = 0.25;
    expectedBreathing.apneaDetected = true;
    EXPECT_EQ(parsed.respiration, expectedBreathing);

    RespirationCoherence expectedCoherence = coherenceWithSpectrum();
    // The coherence block does not carry the method, which reads back as none, and the bias floor
    // comes out as one over the five segments.
    expectedCoherence.method = RespirationExtractionMethod::none;
    expectedCoherence.coherenceBiasFloor = 1.0 / 5;
    expectedCoherence.hasCoherence = true; // five segments, algorithm 1
    expectedCoherence.isDegraded = false;
    expectedCoherence.isStale = false;
    EXPECT_EQ(parsed.coherence, expectedCoherence);
}

TEST(RRTextFile, HostileTextsGiveAClearResult) {
    // Empty text gives no interval.
    EXPECT_TRUE(parseRRText(u"").intervals.isEmpty());

    // NUL inside or beside a number spoils that line only.
    const QString withNul = QStringLiteral("800\n8") + QChar(u'\0') + QStringLiteral("00\n") + QChar(u'\0') +
                            QStringLiteral("\n900\n");
    EXPECT_EQ(parseRRText(withNul).intervals, (QList<double>{800, 900}));

    // Invalid UTF-8 decodes to replacement characters, which spoil only their own lines.
    const QByteArray invalid("700\n\xC3\x28\n\xFF\xFE"
                             "800\n\xED\xA0\x80\n750\n# Demographic\xC0"
                             "Age: 30\n");
    // Lines holding invalid bytes yield nothing: 800 is lost because its line starts with them,
    // and the damaged profile key leaves no profile, while 700 and 750 come through.
    const ParsedRRFile parsed = parseRRText(QString::fromUtf8(invalid));
    EXPECT_EQ(parsed.intervals, (QList<double>{700, 750}));
    EXPECT_FALSE(parsed.profile);
}

TEST(RRTextFile, TwoHundredMegabyteLinesAreReadWhole) {
    // Each of the two long lines holds 200 million UTF-16 characters, about 400 MB.
    constexpr qsizetype length = qsizetype{200} * 1000 * 1000;
    // A number padded with zeros is still the number: no length limit may cut it.
    QString zeros(length, u'0');
    // The zeros and 812 share one line, read as the number 812.
    const QString text = QStringLiteral("700\n") + zeros + QStringLiteral("812\n") + QStringLiteral("900");
    zeros = QString();
    EXPECT_EQ(parseRRText(text).intervals, (QList<double>{700, 812, 900}));

    // A 200-million-letter line between 650 and 750 is rejected without taking its neighbours with
    // it.
    QString junk(length, u'x');
    junk.prepend(QStringLiteral("650\n"));
    junk.append(QStringLiteral("\n750"));
    EXPECT_EQ(parseRRText(junk).intervals, (QList<double>{650, 750}));
}

// ---- writing files ----

class CountingBookmarks final : public BookmarkService {
  public:
    // What startAccess answers; starts and stops count the calls, so tests can check that each
    // granted start is matched by one stop.
    bool grant = true;
    int starts = 0;
    int stops = 0;
    // Bookmarks are never created or resolved here; only the access calls matter.
    std::optional<QByteArray> createBookmark(const QUrl &) override { return std::nullopt; }
    std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &) override { return std::nullopt; }
    bool startAccess(const QUrl &) override {
        ++starts;
        return grant;
    }
    void stopAccess(const QUrl &) override { ++stops; }
};

class RRFileWriting : public ::testing::Test {
  protected:
    // A fresh temporary folder per test, removed with the fixture.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes a file with no breathing, coherence or markers at the fixed writing moment; bookmarks
    // may be null, as in the folder-in-the-way case.
    bool write(const QString &filePath, const QList<double> &intervals,
               BookmarkService *bookmarks = nullptr) {
        return writeRRFile(
            QUrl::fromLocalFile(filePath), std::nullopt, std::nullopt, defaultProfile(), priorRestOnly(), {},
            intervals,
            {.writtenAt = writingMoment(), .connectedStrapName = std::nullopt, .bookmarks = bookmarks});
    }

    QTemporaryDir dir;
};

// A bare body file is replaced by the full form, with access taken once and given back once.
TEST_F(RRFileWriting, WritesTheFullFormOverABareFile) {
    const QString file = path("RR_2025-03-14_10-26-53.txt");
    ASSERT_TRUE(writeBytes(file, "812\n813\n1000"));
    CountingBookmarks bookmarks;
    EXPECT_TRUE(write(file, {812, 813, 1000}, &bookmarks));
    const QString text = readAll(file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Rythmora R-R Recording\n# Date: 2025-03-14T09:26:53Z\n")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("# --------------------------------------------------\n812\n813\n1000\n")));
    EXPECT_EQ(bookmarks.starts, 1);
    EXPECT_EQ(bookmarks.stops, 1);
}

// The bytes open directly with the title, with no byte order mark, and the non-ASCII device name
// and marker label appear as UTF-8.
TEST_F(RRFileWriting, TextIsUtf8WithoutByteOrderMark) {
    const QString file = path("utf8.txt");
    ASSERT_TRUE(
        writeRRFile(QUrl::fromLocalFile(file), std::nullopt, std::nullopt, defaultProfile(), priorRestOnly(),
                    {{QUuid::createUuid(), 1, std::nullopt, QStringLiteral("Récupération ♥")}}, {800},
                    {.writtenAt = writingMoment(), .connectedStrapName = QStringLiteral("Sangle Ω")}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("# Rythmora"));
    EXPECT_TRUE(bytes.contains("# Device: Sangle \xCE\xA9\n"));
    EXPECT_TRUE(bytes.contains("# Marker: 1.000;;R\xC3\xA9"
                               "cup\xC3\xA9ration \xE2\x99\xA5\n"));
}

// Writing into a folder that does not exist fails with a console line naming the path; the folder
// is not created and access is still given back.
TEST_F(RRFileWriting, FailedWriteIsReportedAndLeavesWhatWasThere) {
    CountingBookmarks bookmarks;
    const QString missingFolderFile = path("missing/RR.txt");
    const QString out = QString::fromStdString(
        testsupport::loggedBy([&] { EXPECT_FALSE(write(missingFolderFile, {800}, &bookmarks)); }));
    EXPECT_TRUE(out.startsWith(kRRFileErrorLine + missingFolderFile + QStringLiteral(": ")))
        << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_EQ(bookmarks.starts, 1);
    EXPECT_EQ(bookmarks.stops, 1) << "access is given back on failure too";

    // A folder where the file should be is left alone.
    const QString folderInTheWay = path("RR_folder.txt");
    ASSERT_TRUE(QDir().mkdir(folderInTheWay));
    ASSERT_TRUE(writeBytes(folderInTheWay + "/keep.txt", "kept"));
    const std::string again = testsupport::loggedBy([&] { EXPECT_FALSE(write(folderInTheWay, {800})); });
    EXPECT_TRUE(QString::fromStdString(again).startsWith(kRRFileErrorLine));
    EXPECT_EQ(readAll(folderInTheWay + "/keep.txt"), "kept");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << "no temporary file is left behind";
}

// A refused access does not stop the write, and stopAccess is not called for it.
TEST_F(RRFileWriting, AccessNotGrantedIsNotGivenBack) {
    CountingBookmarks bookmarks;
    bookmarks.grant = false;
    EXPECT_TRUE(write(path("a.txt"), {800}, &bookmarks));
    EXPECT_EQ(bookmarks.starts, 1);
    EXPECT_EQ(bookmarks.stops, 0);
}

// ---- rewriting the selected recorded file ----

class RecordedFileRewrite : public RRFileWriting {
  protected:
    // Builds a record of a 300-beat resting series with the given origin and file URL, over the
    // fixture's preferences.
    std::unique_ptr<OpenedRecord> record(RecordOrigin origin, std::optional<QUrl> url) {
        return std::make_unique<OpenedRecord>(OpenedRecord::Contents{.id = QUuid::createUuid(),
                                                                     .displayName = "rec.txt",
                                                                     .origin = origin,
                                                                     .intervals = restingSeries(300),
                                                                     .fileURL = url,
                                                                     .dateAdded = writingMoment()},
                                              preferences);
    }

    InMemoryAnalysisPreferences preferences;
};

// The file gets the session's profile, factors, marker and breathing plus the device name passed
// in; the analysis range set below does not cut the body, and with no coherence set none is
// written.
TEST_F(RecordedFileRewrite, WritesTheSessionAsItStandsAndTheWholeRecord) {
    const QString file = path("RR_rec.txt");
    ASSERT_TRUE(writeBytes(file, "800"));
    auto rec = record(RecordOrigin::recorded, QUrl::fromLocalFile(file));
    ClinicalAnalysisSession &session = rec->session();
    session.setProfile(DemographicProfile(QUuid::createUuid(), AgeBracket::age65_74, BiologicalSex::female));
    session.setConfoundingFactors(ConfoundingFactors{false, false, true, false, false});
    session.addMarker(20, QStringLiteral("tilt"));
    session.setRespirationMetrics(breathing());
    session.setAnalysisRange(IntervalRange{10, 100});

    EXPECT_TRUE(rewriteRecordedFile(
        rec.get(), {.writtenAt = writingMoment(), .connectedStrapName = QStringLiteral("H10")}));
    const QString text = readAll(file);
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Device: H10\n")));
    const ParsedRRFile parsed = parseRRText(text);
    QList<double> whole;
    // Body values are rounded, so the expected list is the record's intervals rounded.
    for (double v : rec->intervals())
        whole.append(std::round(v));
    EXPECT_EQ(parsed.intervals, whole) << "the analysis range does not cut the file";
    ASSERT_TRUE(parsed.profile);
    EXPECT_EQ(parsed.profile->ageBracket(), AgeBracket::age65_74);
    EXPECT_EQ(parsed.profile->sex(), BiologicalSex::female);
    EXPECT_EQ(parsed.confoundingFactors, (ConfoundingFactors{false, false, true, false, false}));
    ASSERT_EQ(parsed.markers.size(), 1);
    EXPECT_EQ(parsed.markers[0].label, "tilt");
    ASSERT_TRUE(parsed.respiration);
    EXPECT_EQ(parsed.respiration->respirationRateCpm, 12.5);
    EXPECT_FALSE(parsed.coherence);
}

// On a full disk the earlier file stays byte for byte and the failure is the console line.
TEST_F(RecordedFileRewrite, FullDiskLeavesTheEarlierFileAsItWas) {
    const QString file = path("RR_full.txt");
    const QByteArray earlier = "812\n813\n1000\n";
    ASSERT_TRUE(writeBytes(file, earlier));
    auto rec = record(RecordOrigin::recorded, QUrl::fromLocalFile(file));
    rec->session().addMarker(20, QStringLiteral("tilt"));

    // The rewrite runs under a 1024-byte file size limit, which a 300-interval file with its
    // header exceeds; the report is the written flag followed by the captured log.
    const testsupport::LimitedRun run = testsupport::runWithFileSizeLimit(1024, [&] {
        testsupport::LogCapture capture;
        const bool written = rewriteRecordedFile(rec.get(), {.writtenAt = writingMoment()});
        return std::string(written ? "written\n" : "not written\n") + capture.text();
    });
    // The limited run must have exited for its report to be read.
    ASSERT_TRUE(run.exited) << run.report;
    const QString out = QString::fromStdString(run.report);
    // Expects the not-written flag first, then exactly one error line naming the file, and the
    // size limit's own reason text.
    EXPECT_TRUE(
        out.startsWith(QStringLiteral("not written\n") + kRRFileErrorLine + file + QStringLiteral(": ")))
        << run.report;
    EXPECT_EQ(out.count(kRRFileErrorLine), 1) << run.report;
    EXPECT_TRUE(out.contains(testsupport::fileTooLargeText())) << "says why: " << run.report;
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    // Hidden files are listed too, so a hidden temporary file would also show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"RR_full.txt"})
        << "no temporary file is left behind";

    // With room again the same rewrite goes through.
    EXPECT_TRUE(rewriteRecordedFile(rec.get(), {.writtenAt = writingMoment()}));
    // The body then holds all 300 intervals.
    EXPECT_EQ(parseRRText(readAll(file)).intervals.size(), 300);
}

// Each call returns false: a null record, an imported record even after a marker was added, and a
// recorded one without a file URL.
TEST_F(RecordedFileRewrite, WritesNothingWhereThereIsNothingToWrite) {
    const QString file = path("untouched.txt");
    ASSERT_TRUE(writeBytes(file, "800\n900"));
    const auto imported = record(RecordOrigin::imported, QUrl::fromLocalFile(file));
    imported->session().addMarker(1, QStringLiteral("x"));
    const auto withoutFile = record(RecordOrigin::recorded, std::nullopt);

    EXPECT_FALSE(rewriteRecordedFile(nullptr));
    EXPECT_FALSE(rewriteRecordedFile(imported.get()));
    EXPECT_FALSE(rewriteRecordedFile(withoutFile.get()));
    EXPECT_EQ(readAll(file), "800\n900");
    // The folder still holds only the original file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"untouched.txt"});
}

} // namespace
} // namespace rythmora
