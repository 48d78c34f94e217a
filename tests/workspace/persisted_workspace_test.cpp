/*
 * Tests the JSON form of the persisted workspace: the stored enumeration names, the strict encoder
 * toJson, the saving encoder storableJson, the decoder and the incremental
 * WorkspaceDocumentWriter. Round trips go from state to JSON to bytes and back, and must give an
 * equal state. Decoding is all-or-nothing: any fault throws json::JsonError. Null and missing keys
 * read alike, and unknown keys are ignored. The strict encoder throws on any value the decoder
 * would refuse. The saving form instead drops the smallest part holding that value and lists one
 * problem per drop. The writer must reproduce the saving form's bytes and problems after every
 * change.
 */
#include "model/json_support.h"
#include "tests/support/recordings.h"
#include "tests/workspace/workspace_samples.h"
#include "workspace/persisted_workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace rythmora {
namespace {

using testsupport::bareRecord;
using testsupport::fullRecord;
using testsupport::sampleState;

// Decodes the text as UTF-8 bytes, as a file would supply them.
PersistedWorkspaceState decode(const QString &text) { return decodeWorkspaceDocument(text.toUtf8()); }

// One record around the fields a case is about.
QString withRecord(const QString &recordFields, const QString &stateFields = {}) {
    // Builds a document with one minimal imported record holding two intervals. recordFields go
    // after intervals inside the record and stateFields go after records at the top, each with a
    // leading comma only when given. So withRecord({}) gives the bare record with nothing added.
    return QStringLiteral(R"({"records": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "displayName": "r",
                             "origin": "imported", "intervals": [900, 910]%1}]%2})")
        .arg(recordFields.isEmpty() ? QString() : QStringLiteral(", ") + recordFields,
             stateFields.isEmpty() ? QString() : QStringLiteral(", ") + stateFields);
}

TEST(RecordEnumerations, StoredNamesAreExactAndCaseSensitive) {
    EXPECT_EQ(recordOriginFromStoredText("imported"), RecordOrigin::imported);
    EXPECT_EQ(recordOriginFromStoredText("recorded"), RecordOrigin::recorded);
    EXPECT_EQ(recordSortOptionFromStoredText("name"), RecordSortOption::name);
    EXPECT_EQ(recordSortOptionFromStoredText("dateAdded"), RecordSortOption::dateAdded);
    EXPECT_EQ(recordSortOptionFromStoredText("fileCreationDate"), RecordSortOption::fileCreationDate);
    // Wrong case, a trailing space, an empty string or an unknown word all give an empty optional.
    for (const char *text : {"Imported", "recorded ", "", "live"})
        EXPECT_FALSE(recordOriginFromStoredText(text)) << text;
    for (const char *text : {"Name", "dateadded", "date_added", "fileCreation", ""})
        EXPECT_FALSE(recordSortOptionFromStoredText(text)) << text;

    // localizedTitle gives the display title, while id gives the exact stored name.
    EXPECT_EQ(localizedTitle(RecordSortOption::name), "Name");
    EXPECT_EQ(localizedTitle(RecordSortOption::dateAdded), "Date Added");
    EXPECT_EQ(localizedTitle(RecordSortOption::fileCreationDate), "File Creation Date");
    EXPECT_EQ(id(RecordSortOption::fileCreationDate), "fileCreationDate");
}

TEST(PersistedWorkspace, RoundTripKeepsEveryFieldAndTheBreathingSpectra) {
    const PersistedWorkspaceState state = sampleState();
    const PersistedWorkspaceState back = decodeWorkspaceDocument(encodeWorkspaceDocument(toJson(state)));
    EXPECT_EQ(back, state);
    ASSERT_EQ(back.records.size(), 2);
    // Spelled out where equality is looser than the stored form or a failure would be hard to read.
    const PersistedOpenedRecord &r = back.records[0];
    EXPECT_EQ(r.profile->id(), fullRecord().profile->id());
    EXPECT_EQ(r.respirationMetrics->waveformPoints, fullRecord().respirationMetrics->waveformPoints);
    EXPECT_EQ(r.respirationCoherence->rrPsd, fullRecord().respirationCoherence->rrPsd);
    EXPECT_EQ(r.respirationCoherence->coherence, fullRecord().respirationCoherence->coherence);
    // A local path containing spaces, an accent, '#' and '%' survives the URL round trip.
    EXPECT_EQ(r.fileURL->toLocalFile(), "/home/someone/R-R files/séance #1 100%.txt");
    // The sample bookmark holds 8 bytes, and all of them must come back.
    EXPECT_EQ(r.bookmarkData->size(), 8);
    EXPECT_EQ(r.dateAdded->toMSecsSinceEpoch(), fullRecord().dateAdded->toMSecsSinceEpoch());
    EXPECT_EQ(back.records[1], bareRecord());
    // Absent markers stay absent rather than becoming an empty list.
    EXPECT_FALSE(back.records[1].markers.has_value());
}

TEST(PersistedWorkspace, WrittenFormFollowsTheStoredConventions) {
    PersistedWorkspaceState state;
    PersistedOpenedRecord r = fullRecord();
    // Dates are stored as seconds from 2001-01-01 UTC: this date becomes 0, and the next one, 1.5
    // s later, becomes 1.5, as checked below.
    r.dateAdded = testsupport::utc(2001, 1, 1, 0, 0, 0);
    r.fileCreationDate = testsupport::utc(2001, 1, 1, 0, 0, 1, 500);
    state.records = {r, bareRecord()};
    const QByteArray bytes = encodeWorkspaceDocument(toJson(state));
    // Pretty-printed: one member per line, nested values indented.
    EXPECT_TRUE(
        QRegularExpression(R"(\n {8,}"displayName": "Séance)").match(QString::fromUtf8(bytes)).hasMatch())
        << bytes.left(400).toStdString();

    // Qt returns an object's keys sorted, so the key lists below are in alphabetical order.
    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(top.keys(), QStringList{"records"}) << "absent optional values are left out";
    const QJsonObject full = top["records"].toArray()[0].toObject();
    // The identifier is written in upper case without braces.
    EXPECT_EQ(full["id"].toString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(full["origin"].toString(), "recorded");
    EXPECT_EQ(full["filterLevel"].toString(), "automatic");
    EXPECT_EQ(full["dateAdded"].toDouble(), 0.0);
    EXPECT_EQ(full["fileCreationDate"].toDouble(), 1.5);
    // bookmarkData is written as Base64 text.
    EXPECT_EQ(full["bookmarkData"].toString(), "AP8QIHBhdGg=");
    // The URL is percent-encoded: é as its UTF-8 bytes %C3%A9, a space as %20, '#' as %23 and '%'
    // as %25.
    EXPECT_EQ(full["fileURL"].toString(), "file:///home/someone/R-R%20files/s%C3%A9ance%20%231%20100%25.txt");
    EXPECT_EQ(full["markers"].toArray().size(), 2);
    EXPECT_EQ(full["recordingProvenance"].toObject(),
              (QJsonObject{{"date", "2024-03-09T17:45:12Z"}, {"device", "Polar H10 7A1B2C3D"}}));
    const QJsonObject bare = top["records"].toArray()[1].toObject();
    // A bare record writes only its four required keys.
    EXPECT_EQ(bare.keys(), (QStringList{"displayName", "id", "intervals", "origin"}));
}

TEST(PersistedWorkspace, ReadingOptionalAndUnknownKeys) {
    const PersistedWorkspaceState empty = decode(R"({"records": []})");
    EXPECT_EQ(empty, PersistedWorkspaceState{});

    // null reads exactly as a missing key.
    const PersistedWorkspaceState nulls = decode(withRecord(
        R"("filterLevel": null, "profile": null, "confoundingFactors": null, "bandCutoffs": null,
           "respirationMetrics": null, "respirationCoherence": null, "markers": null, "fileURL": null,
           "bookmarkData": null, "dateAdded": null, "fileCreationDate": null)",
        R"("selectedRecordID": null, "sortOption": null, "sortAscending": null)"));
    // A document with every optional key set to null decodes equal to one without those keys.
    EXPECT_EQ(nulls, decode(withRecord({})));
    EXPECT_FALSE(nulls.records[0].dateAdded.has_value());

    // Unknown keys at the top, in a record and inside nested values are ignored.
    const PersistedWorkspaceState extra = decode(withRecord(
        R"("colour": "red", "bandCutoffs": {"vlfLfCutoff": 0.04, "lfHfCutoff": 0.15, "hfVhfCutoff": 0.4, "x": 1},
           "markers": [{"id": "7c9e6679-7425-40de-944b-e07fc1f90ae7", "timeSeconds": 1, "label": "a", "y": []}],
           "dateAdded": 0)",
        R"("version": 7, "sortOption": "dateAdded", "selectedRecordID": "16fd2706-8baf-433b-82eb-8c7fada847da")"));
    ASSERT_EQ(extra.records.size(), 1);
    // The unknown "x" inside bandCutoffs is ignored and the three known cutoffs are kept.
    EXPECT_EQ(extra.records[0].bandCutoffs, (FrequencyBandCutoffs{0.04, 0.15, 0.4}));
    ASSERT_EQ(extra.records[0].markers->size(), 1);
    EXPECT_EQ(extra.records[0].markers->at(0).label, "a");
    // A stored 0 reads as 2001-01-01 00:00:00 UTC.
    EXPECT_EQ(extra.records[0].dateAdded, testsupport::utc(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(extra.sortOption, RecordSortOption::dateAdded);
    EXPECT_EQ(extra.selectedRecordID, bareRecord().id) << "a UUID is read in either case";

    // A recorded file known to have neither a date nor a device line, and one whose lines are
    // not known yet (a workspace of an earlier version).
    const PersistedWorkspaceState provenance = decode(withRecord(R"("recordingProvenance": {})", {}));
    // An empty object means nothing is known, which differs from a missing key; a missing key
    // gives nullopt.
    EXPECT_EQ(provenance.records[0].recordingProvenance, RecordingProvenance{});
    EXPECT_EQ(decode(withRecord({})).records[0].recordingProvenance, std::nullopt);
}

// A stored URL is read in the form that a save writes back unchanged: reading and saving the
// workspace never alters it. Qt keeps "f:##" with a raw "#" in its fragment but writes it encoded.
TEST(PersistedWorkspace, StoredURLsReadInTheFormTheyAreSavedIn) {
    // Each case pairs stored text with the text that reading it and saving again produces.
    const struct {
        const char *stored;
        const char *read; // the text the next save writes
    } cases[] = {
        {"f:##", "f:#%23"},
        {"file:///tmp/s\u00e9ance%20%231.txt", "file:///tmp/s%C3%A9ance%20%231.txt"},
        {"file:///tmp/a%2Fb.txt", "file:///tmp/a%2Fb.txt"},
        {"mailto:x", "mailto:x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        const PersistedWorkspaceState state =
            decode(withRecord(QStringLiteral(R"("fileURL": "%1")").arg(QString::fromUtf8(c.stored))));
        const QByteArray written = encodeWorkspaceDocument(toJson(state));
        // The first save already writes the expected form, and later reads and saves change
        // neither the state nor the bytes.
        EXPECT_EQ(QJsonDocument::fromJson(written)["records"][0]["fileURL"].toString(), c.read);
        EXPECT_EQ(decodeWorkspaceDocument(written), state);
        // A second write of the decoded state gives exactly the same bytes, so repeated saves
        // never drift.
        EXPECT_EQ(encodeWorkspaceDocument(toJson(decodeWorkspaceDocument(written))), written);
    }
    // The paths the application makes URLs from keep their exact file.
    for (const QString &path : {QStringLiteral("/home/a/#1 100%.txt"), QStringLiteral("/tmp/x?y=z&w#frag"),
                                QStringLiteral("/tmp/\u05d0\u202e.txt"), QStringLiteral("/tmp/[::1]/a:b")}) {
        // Paths with '#', '%', query-like text, right-to-left characters, brackets and colons must
        // map back to the same local file.
        SCOPED_TRACE(path.toStdString());
        PersistedWorkspaceState state = decode(withRecord({}));
        state.records[0].fileURL = QUrl::fromLocalFile(path);
        const PersistedWorkspaceState back = decodeWorkspaceDocument(encodeWorkspaceDocument(toJson(state)));
        EXPECT_EQ(back, state);
        EXPECT_EQ(back.records[0].fileURL->toLocalFile(), path);
    }
}

// Each case holds a single fault, in the top level, a record or a nested value, and must make
// decoding throw.
TEST(PersistedWorkspace, AnyFaultMakesTheWholeDocumentUnreadable) {
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"not JSON", "{\"records\": ["},
        {"empty file", ""},
        {"top level is an array", "[]"},
        {"records missing", R"({"sortOption": "name"})"},
        {"records not an array", R"({"records": {}})"},
        {"record not an object", R"({"records": [3]})"},
        {"intervals missing",
         R"({"records": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "displayName": "r", "origin": "imported"}]})"},
        {"id missing", R"({"records": [{"displayName": "r", "origin": "imported", "intervals": []}]})"},
        {"origin null",
         R"({"records": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "displayName": "r", "origin": null, "intervals": []}]})"},
        {"origin not a stored name", withRecord({}).replace("\"imported\"", "\"Imported\"")},
        {"interval is text", withRecord({}).replace("[900, 910]", "[900, \"910\"]")},
        {"displayName is a number", withRecord({}).replace("\"r\"", "7")},
        {"malformed UUID", withRecord({}).replace("16FD2706-8BAF", "16FD2706-8BAG")},
        {"braced UUID", withRecord({}).replace("\"16FD2706-8BAF-433B-82EB-8C7FADA847DA\"",
                                               "\"{16FD2706-8BAF-433B-82EB-8C7FADA847DA}\"")},
        {"filter level unknown", withRecord(R"("filterLevel": "extreme")")},
        {"profile sex unknown",
         withRecord(
             R"("profile": {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "ageBracket": "35-44", "age": 40, "sex": "other"})")},
        {"confounding factors incomplete", withRecord(R"("confoundingFactors": {"priorRest": true})")},
        {"marker without label",
         withRecord(R"("markers": [{"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "timeSeconds": 1}])")},
        {"markers not an array", withRecord(R"("markers": {})")},
        {"bookmark not Base64", withRecord(R"("bookmarkData": "***")")},
        {"bookmark is a number", withRecord(R"("bookmarkData": 12)")},
        {"URL empty", withRecord(R"("fileURL": "")")},
        {"URL relative", withRecord(R"("fileURL": "files/a.txt")")},
        {"URL malformed", withRecord(R"("fileURL": "file://[bad/a.txt")")},
        {"date is text", withRecord(R"("dateAdded": "2024-01-01")")},
        {"sort option unknown", withRecord({}, R"("sortOption": "size")")},
        {"sort direction is text", withRecord({}, R"("sortAscending": "yes")")},
        {"selection malformed", withRecord({}, R"("selectedRecordID": "first")")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // decode never returns a partial state; it throws instead.
        EXPECT_THROW(decode(c.text), json::JsonError);
    }

    // One bad record among sound ones: nothing of the file is kept.
    const QString good = withRecord({});
    // Appends a second record whose origin, live, is not a stored name, after the sound one.
    const QString twoRecords =
        good.left(good.lastIndexOf(']')) +
        QStringLiteral(
            R"(, {"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "displayName": "bad", "origin": "live", "intervals": []}]})");
    EXPECT_NO_THROW(decode(good));
    // The sound record alone decodes, but the document holding both throws, so nothing of the file
    // is kept.
    EXPECT_THROW(decode(twoRecords), json::JsonError);
}

TEST(PersistedWorkspace, StrictEncodingRefusesNonFiniteNumbers) {
    PersistedWorkspaceState state = sampleState();
    // One NaN anywhere makes the strict encoder throw instead of writing.
    state.records[0].respirationCoherence->coherence[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(toJson(state), json::JsonError);
}

// What is saved must read at the next start: a value the reader refuses is refused when written
// (the strict form) or left out and reported (the saving form), never written. A nil identifier
// used to be written, and the reader then set the whole workspace aside.
TEST(PersistedWorkspace, WhatIsSavedAlwaysReadsBack) {
    const struct {
        const char *name;
        void (*spoil)(PersistedWorkspaceState &);
    } cases[] = {
        {"nil record identifier", [](PersistedWorkspaceState &s) { s.records[0].id = QUuid(); }},
        {"nil marker identifier",
         [](PersistedWorkspaceState &s) { (*s.records[0].markers)[1].id = QUuid(); }},
        {"nil selection", [](PersistedWorkspaceState &s) { s.selectedRecordID = QUuid(); }},
        {"date after the readable range",
         [](PersistedWorkspaceState &s) { s.records[0].dateAdded = testsupport::utc(40000, 1, 1, 0, 0, 0); }},
        {"date before the readable range",
         [](PersistedWorkspaceState &s) {
             // Year -40000 lies before the range the decoder accepts.
             s.records[0].fileCreationDate = testsupport::utc(-40000, 1, 1, 0, 0, 0);
         }},
        {"relative URL", [](PersistedWorkspaceState &s) { s.records[0].fileURL = QUrl("records/a.txt"); }},
        {"invalid URL", [](PersistedWorkspaceState &s) { s.records[0].fileURL = QUrl("http://[::1"); }},
        {"URL that reads back otherwise",
         [](PersistedWorkspaceState &s) { s.records[0].fileURL = QUrl("f:##", QUrl::StrictMode); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PersistedWorkspaceState state = sampleState();
        c.spoil(state);
        // The strict form refuses the whole state.
        EXPECT_THROW(toJson(state), json::JsonError);

        const StorableWorkspace storable = storableJson(state);
        // The saving form reports exactly one problem and writes a document that decodes, with the
        // untouched bare record whole.
        EXPECT_EQ(storable.problems.size(), 1);
        PersistedWorkspaceState back;
        ASSERT_NO_THROW(back = decodeWorkspaceDocument(encodeWorkspaceDocument(storable.json)));
        EXPECT_TRUE(back.records.contains(bareRecord())) << "the sound record is whole";
    }
}

// What the saving form leaves out when a value cannot be stored, and what it keeps.
TEST(PersistedWorkspace, SavingFormLeavesOutOnlyWhatCannotBeStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        void (*spoil)(PersistedOpenedRecord &, double);
        double bad;
        const char *leftOutKey; // nullptr: the whole record is left out
    } cases[] = {
        {"waveform point",
         [](PersistedOpenedRecord &r, double v) { r.respirationMetrics->waveformPoints[5].value = v; }, nan,
         "respirationMetrics"},
        {"coherence spectrum",
         [](PersistedOpenedRecord &r, double v) { r.respirationCoherence->respirationPsd[0] = v; }, inf,
         "respirationCoherence"},
        {"band cutoff", [](PersistedOpenedRecord &r, double v) { r.bandCutoffs->lfHfCutoff = v; }, -inf,
         "bandCutoffs"},
        {"date", [](PersistedOpenedRecord &r, double) { r.fileCreationDate = QDateTime(); }, 0,
         "fileCreationDate"},
        {"interval", [](PersistedOpenedRecord &r, double v) { r.intervals[1] = v; }, nan, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PersistedWorkspaceState state = sampleState();
        // A second full record is appended, so the checks can see records after the spoilt first
        // one.
        state.records.append(fullRecord());
        c.spoil(state.records[0], c.bad);
        const StorableWorkspace storable = storableJson(state);
        // Each spoilt value gives exactly one problem, and it names the record by its identifier.
        ASSERT_EQ(storable.problems.size(), 1);
        EXPECT_TRUE(storable.problems[0].contains("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"))
            << "names the record";

        const PersistedWorkspaceState back = persistedWorkspaceStateFromJson(storable.json);
        EXPECT_EQ(back.selectedRecordID, state.selectedRecordID);
        // The last two records read back must equal records 1 and 2 of the state, whether or not
        // the first one survived.
        EXPECT_EQ(back.records.mid(back.records.size() - 2), state.records.mid(1))
            << "the other records are whole";
        // When the whole record is dropped, only the two sound records remain.
        if (!c.leftOutKey) {
            EXPECT_EQ(back.records.size(), 2);
            continue;
        }
        // When only one key is dropped, all three records remain.
        ASSERT_EQ(back.records.size(), 3);
        EXPECT_FALSE(storable.json["records"].toArray()[0].toObject().contains(c.leftOutKey));
        // Everything but the spoilt part is kept.
        PersistedOpenedRecord expected = fullRecord();
        PersistedOpenedRecord actual = back.records[0];
        // Each reset mirrors the key the saving form dropped, so the comparison covers every other
        // field.
        if (QLatin1String(c.leftOutKey) == "respirationMetrics") expected.respirationMetrics.reset();
        if (QLatin1String(c.leftOutKey) == "respirationCoherence") expected.respirationCoherence.reset();
        if (QLatin1String(c.leftOutKey) == "bandCutoffs") expected.bandCutoffs.reset();
        if (QLatin1String(c.leftOutKey) == "fileCreationDate") expected.fileCreationDate.reset();
        EXPECT_EQ(actual, expected);
    }

    // A bad marker goes alone; the user's other markers stay.
    PersistedWorkspaceState state = sampleState();
    (*state.records[0].markers)[0].timeSeconds = nan;
    // A NaN time in the first marker makes only that marker unstorable.
    const StorableWorkspace storable = storableJson(state);
    ASSERT_EQ(storable.problems.size(), 1);
    const PersistedWorkspaceState back = persistedWorkspaceStateFromJson(storable.json);
    ASSERT_EQ(back.records[0].markers->size(), 1);
    // Only the second marker survives, unchanged.
    EXPECT_EQ(back.records[0].markers->at(0), fullRecord().markers->at(1));

    // A sound state stores whole and reports nothing.
    EXPECT_TRUE(storableJson(sampleState()).problems.isEmpty());
    // With nothing to drop, the saving form produces the same JSON as the strict form.
    EXPECT_EQ(storableJson(sampleState()).json, toJson(sampleState()));
}

// The writer that keeps intervals encoded writes, save after save, the bytes and problems of the
// plain form, whatever the records and their intervals became since the last save.
TEST(WorkspaceDocumentWriter, WritesThePlainFormSaveAfterSave) {
    // Integral values are integers in the file, others in their shortest form, -0 included.
    PersistedOpenedRecord withAwkward = fullRecord();
    // A distinct identifier keeps this record apart from the sample's own full record.
    withAwkward.id = QUuid("{2B0D6A1E-3C47-4E55-9A1B-0C3D5E7F9A11}");
    // Mixes integral values, fractions, negative zero, very large and very small magnitudes and a
    // negative number.
    withAwkward.intervals = {1e6, 781.25, -0.0, 0.1, 1e15, 9007199254740992.0, 1e-7, 1e300, -3.5};
    const struct {
        const char *name;
        std::function<void(PersistedWorkspaceState &)> change;
    } steps[] = {
        {"sample", [](PersistedWorkspaceState &) {}},
        {"same again", [](PersistedWorkspaceState &) {}},
        {"a setting changed",
         [](PersistedWorkspaceState &s) { s.sortAscending = !s.sortAscending.value_or(true); }},
        {"awkward numbers", [&](PersistedWorkspaceState &s) { s.records.append(withAwkward); }},
        {"an interval changed in place",
         [](PersistedWorkspaceState &s) { s.records[0].intervals[0] += 1.0 / 128; }},
        {"same size, other values", [](PersistedWorkspaceState &s) { s.records[1].intervals[0] = 781.25; }},
        {"no intervals", [](PersistedWorkspaceState &s) { s.records[0].intervals.clear(); }},
        {"an interval that cannot be stored",
         [](PersistedWorkspaceState &s) { s.records[1].intervals[2] = -1.0 / 0.0; }},
        {"stored again", [](PersistedWorkspaceState &s) { s.records[1].intervals[2] = 800; }},
        {"a record that cannot be stored first",
         [](PersistedWorkspaceState &s) {
             // A nil identifier makes the prepended record unstorable, so every sound record after
             // it moves up by one.
             s.records.prepend(bareRecord());
             s.records[0].id = QUuid();
         }},
        {"a record removed",
         [](PersistedWorkspaceState &s) {
             // Removes the unstorable record at the front and the awkward record at the back.
             s.records.removeFirst();
             s.records.removeLast();
         }},
        {"nothing left",
         [](PersistedWorkspaceState &s) {
             s.records.clear();
             s.selectedRecordID.reset();
         }},
    };
    PersistedWorkspaceState state = sampleState();
    // One writer serves every step, so whatever it keeps between writes is tested against edits in
    // place, resizing, insertions at the front and removals.
    WorkspaceDocumentWriter writer;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Changes build up: each step acts on the state left by the step before.
        step.change(state);
        const StorableWorkspace plain = storableJson(state);
        const WorkspaceDocumentWriter::Document written = writer.write(state);
        // The writer's bytes must equal the saving form encoded in full, and its problems must
        // match too.
        EXPECT_EQ(written.bytes, encodeWorkspaceDocument(plain.json));
        EXPECT_EQ(written.problems, plain.problems);
    }

    // The awkward numbers as the file holds them, worked out by hand.
    PersistedWorkspaceState awkwardOnly;
    awkwardOnly.records = {withAwkward};
    // A fresh writer, so this output depends only on the awkward record.
    const QByteArray bytes = WorkspaceDocumentWriter().write(awkwardOnly).bytes;
    // Each value sits 16 spaces deep: 1e6 and 1e15 print as integers, -0 as 0, 1e-7 as 1e-07 and
    // 1e300 as 1e+300. The closing bracket sits 12 spaces deep.
    const QByteArray expected = "                1000000,\n                781.25,\n                0,\n"
                                "                0.1,\n                1000000000000000,\n"
                                "                9007199254740992,\n                1e-07,\n"
                                "                1e+300,\n                -3.5\n            ]";
    EXPECT_TRUE(bytes.contains("\"intervals\": [\n" + expected)) << bytes.toStdString();
}

// Real intervals, with their many repeated values, come out as the plain form writes them.
TEST(WorkspaceDocumentWriter, WritesRecordedIntervalsAsThePlainForm) {
    for (const char *name : {"nsr2db_nsr001_24h.txt", "ltdb_14046_allbeats.txt"}) {
        SCOPED_TRACE(name);
        const std::vector<double> intervals = testsupport::readRecordingIntervals(name);
        // GTEST_SKIP ends the whole test, so if the first recording is missing, the second is not
        // tried.
        if (intervals.empty()) GTEST_SKIP() << "recording absent";
        PersistedWorkspaceState state = sampleState();
        state.records[0].intervals = testsupport::toList(intervals);
        // A fresh writer for each recording must give the same bytes as the strict form.
        EXPECT_EQ(WorkspaceDocumentWriter().write(state).bytes, encodeWorkspaceDocument(toJson(state)));
    }
}

} // namespace
} // namespace rythmora
