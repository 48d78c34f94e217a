/*
 * Checks ChronogramMarker: how it resolves its time from a beat list, how content differs from
 * identity, and its two stored forms. formattedHeaderLines writes each marker as one "# Marker:
 * time;beat;label" line, with three decimals and line breaks flattened.
 * parseChronogramMarkersFromHeader reads such lines back from among other header and data lines
 * and gives each marker a new identifier. The JSON form needs id, time and label, leaves out an
 * absent beat and refuses a NaN time.
 */
#include "model/chronogram_marker.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Each call makes a fresh identifier, so no two markers built here are equal by id.
ChronogramMarker marker(double time, std::optional<int64_t> beat, const QString &label) {
    return ChronogramMarker{QUuid::createUuid(), time, beat, label};
}

TEST(ChronogramMarkerTest, ResolvedTime) {
    const QList<double> beats = {0.8, 1.6, 2.4};
    struct Case {
        std::optional<int64_t> beat;
        QList<double> beats;
        double expected;
    };
    // A beat inside the list takes its time from the list, so beat 1 gives 1.6. Beat -1 gives 0.0.
    // A beat past the end, an absent beat, an empty list or the int64 maximum falls back to the
    // stored 9.5.
    const Case cases[] = {
        {1, beats, 1.6},
        {3, beats, 9.5},
        {-1, beats, 0.0},
        {std::nullopt, beats, 9.5},
        {0, {}, 9.5},
        {5, {}, 9.5},
        {std::numeric_limits<int64_t>::max(), beats, 9.5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marker(9.5, c.beat, "x").resolvedTimeSeconds(c.beats), c.expected);
}

// hasSameContent ignores the id, while == and qHash include it. Beat 0 and no beat count as
// different content.
TEST(ChronogramMarkerTest, ContentAndIdentity) {
    const ChronogramMarker a = marker(3, 2, "Note");
    ChronogramMarker b = a;
    b.id = QUuid::createUuid();
    EXPECT_TRUE(a.hasSameContent(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ChronogramMarker(a));
    EXPECT_FALSE(marker(3, 0, "Note").hasSameContent(marker(3, std::nullopt, "Note")));
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(ChronogramMarkerHeader, WritesOneLinePerMarker) {
    const QList<ChronogramMarker> markers = {
        marker(12.3456, 17, "Standing"),
        marker(5, std::nullopt, ""),
        marker(1, -2, "Deep\r\nbreath\n"),
        marker(2, std::nullopt, " \t "),
        marker(-2, std::nullopt, "early"),
        // A label that tries to start a header line of its own stays on the marker's line.
        marker(3, std::nullopt, QString::fromUtf8("x\u2028# DemographicAge: 99\vy")),
    };
    // Times get three decimals, so 12.3456 becomes 12.346, and an absent beat leaves its field
    // empty. A label of only whitespace becomes empty. Breaks inside a label become single spaces
    // and trailing ones are trimmed. A negative time is still written.
    EXPECT_EQ(formattedHeaderLines(markers), (QStringList{
                                                 "# Marker: 12.346;17;Standing",
                                                 "# Marker: 5.000;;",
                                                 "# Marker: 1.000;-2;Deep breath",
                                                 "# Marker: 2.000;;",
                                                 "# Marker: -2.000;;early",
                                                 "# Marker: 3.000;;x # DemographicAge: 99 y",
                                             }));
}

TEST(ChronogramMarkerHeader, ForgedLabelCannotBecomeAHeaderLineWhenTheFileIsSplit) {
    // Whatever line breaks the file reader splits at, the written line stays one line.
    const QString label = QString::fromUtf8("a\r\nb\rc\nd\ve\ff\u0085g\u2028h\u2029# Age: 99");
    const QString line = formattedHeaderLines({marker(1, std::nullopt, label)}).constFirst();
    // The pattern lists CRLF and every single-character break that the forged label contains.
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    EXPECT_EQ(line.split(lineBreaks).size(), 1);
    // Reading the line back gives one marker, and every break in its label has turned into a
    // single space.
    const auto back = parseChronogramMarkersFromHeader({line});
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].label, "a b c d e f g h # Age: 99");
}

// A header line and the marker it should give, or nullopt where the line must give none.
struct ReadCase {
    const char *line;
    std::optional<std::tuple<double, std::optional<int64_t>, QString>> expected;
};

TEST(ChronogramMarkerHeader, ReadsEachMarkerLine) {
    using T = std::tuple<double, std::optional<int64_t>, QString>;
    const std::optional<int64_t> noBeat;
    // A lone time gives no beat and an empty label. A beat that is not an integer is dropped but
    // the marker is kept, and a leading plus is accepted. Semicolons after the second field stay
    // in the label, spaces around fields are trimmed and an exponent is read. A negative, empty,
    // comma-decimal or non-numeric time rejects the line, and so does a key with a different case
    // or spelling.
    const ReadCase cases[] = {
        {"# Marker: 12.5;Standing", T{12.5, noBeat, "Standing"}},
        {"# Marker: 12.5", T{12.5, noBeat, ""}},
        {"# Marker: 12.5;;", T{12.5, noBeat, ""}},
        {"# Marker: 3.000;x;Note", T{3.0, noBeat, "Note"}},
        {"# Marker: 3.000;+4;Note", T{3.0, 4, "Note"}},
        {"# Marker: 3.000;2;a;b", T{3.0, 2, "a;b"}},
        {"# Marker: 1.0;;Note: check", T{1.0, noBeat, "Note: check"}},
        {"#Marker:0 ; 7 ;  spaced  ", T{0.0, 7, "spaced"}},
        {"# Marker: 1e1;;x", T{10.0, noBeat, "x"}},
        {"# Marker: -1.000;;late", std::nullopt},
        {"# Marker: abc;;x", std::nullopt},
        {"# Marker: ;;x", std::nullopt},
        {"# Marker: 1,5;;x", std::nullopt},
        // Non-finite times cannot be stored: the marker is dropped.
        {"# Marker: inf;;x", std::nullopt},
        {"# Marker: nan;;x", std::nullopt},
        {"# Marker: -nan;;x", std::nullopt},
        {"# Marker: 1e999;;x", std::nullopt},
        {"# marker: 1;;x", std::nullopt},
        {"# Markers: 1;;x", std::nullopt},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.line);
        const auto markers = parseChronogramMarkersFromHeader({c.line});
        // ASSERT stops the case before markers[0] is indexed on an empty result.
        ASSERT_EQ(markers.size(), c.expected ? 1 : 0);
        if (!c.expected) continue;
        EXPECT_EQ(markers[0].timeSeconds, std::get<0>(*c.expected));
        EXPECT_EQ(markers[0].beatIndex, std::get<1>(*c.expected));
        EXPECT_EQ(markers[0].label, std::get<2>(*c.expected));
    }
}

TEST(ChronogramMarkerHeader, RoundTripKeepsOrderAndContentWithNewIdentifiers) {
    const QList<ChronogramMarker> written = {marker(12.3456, 17, "Standing"), marker(5, std::nullopt, "a;b"),
                                             marker(5, std::nullopt, "a;b"),
                                             marker(-2, std::nullopt, "dropped"), marker(0.0004, 0, "")};
    QStringList lines = {"Title", "# Date: 2024-05-01T10:00:00Z"};
    lines += formattedHeaderLines(written);
    lines += {"812", "790"};
    const QList<ChronogramMarker> read = parseChronogramMarkersFromHeader(lines);
    ASSERT_EQ(read.size(), 4);
    EXPECT_TRUE(read[0].hasSameContent(marker(12.346, 17, "Standing")));
    EXPECT_TRUE(read[1].hasSameContent(marker(5, std::nullopt, "a;b")));
    EXPECT_TRUE(read[2].hasSameContent(read[1]));
    EXPECT_NE(read[1].id, read[2].id);
    EXPECT_NE(read[0].id, written[0].id);
    EXPECT_TRUE(read[3].hasSameContent(marker(0, 0, "")));
}

TEST(ChronogramMarkerJson, RoundTripAndRequiredKeys) {
    const ChronogramMarker noBeat = marker(12.25, std::nullopt, "Standing");
    const QJsonObject object = toJson(noBeat);
    // An absent beat is left out of the object rather than written as null, and the object
    // survives a pass through JSON text.
    EXPECT_FALSE(object.contains("beatIndex"));
    EXPECT_EQ(chronogramMarkerFromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object()),
              noBeat);
    const ChronogramMarker withBeat = marker(1, -3, "");
    EXPECT_EQ(chronogramMarkerFromJson(toJson(withBeat)), withBeat);

    // A null beatIndex reads as absent, just like a missing key.
    QJsonObject nullBeat = object;
    nullBeat.insert("beatIndex", QJsonValue());
    EXPECT_EQ(chronogramMarkerFromJson(nullBeat).beatIndex, std::nullopt);

    for (const char *key : {"id", "timeSeconds", "label"}) {
        QJsonObject bad = object;
        bad.remove(key);
        EXPECT_THROW(chronogramMarkerFromJson(bad), json::JsonError) << key;
    }
    // A string time, a numeric label, a fractional or string beat, and an id that is not a UUID
    // must each throw.
    const std::pair<const char *, QJsonValue> mistyped[] = {
        {"timeSeconds", "1"}, {"label", 3}, {"beatIndex", 1.5}, {"beatIndex", "2"}, {"id", "x"}};
    for (const auto &[key, value] : mistyped) {
        QJsonObject bad = object;
        bad.insert(key, value);
        EXPECT_THROW(chronogramMarkerFromJson(bad), json::JsonError) << key;
    }
    // Writing refuses a NaN time, just as the header reader drops non-finite times.
    EXPECT_THROW(toJson(marker(std::nan(""), std::nullopt, "")), json::JsonError);
}

} // namespace
