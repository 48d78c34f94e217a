// The stored JSON forms: whatever a writer accepts, its reader takes back. A writer that let
// through what the reader refuses made a whole saved workspace unreadable at the next start.
#include "model/chronogram_marker.h"
#include "model/demographic_profile.h"
#include "model/json_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace rythmora;

namespace {

// Four outcomes of a store-and-read trip: equal on reading, a JsonError from the writer, a
// JsonError from the reader, or read without error but unequal.
enum class Outcome { readsBack, refusedWhenWritten, refusedWhenRead, readsDifferently };

// Gives each Outcome a text so that EXPECT_STREQ prints a readable mismatch. The "?" is reached
// only for a value outside the four enumerators.
const char *name(Outcome outcome) {
    switch (outcome) {
    case Outcome::readsBack:
        return "reads back";
    case Outcome::refusedWhenWritten:
        return "refused when written";
    case Outcome::refusedWhenRead:
        return "refused when read";
    case Outcome::readsDifferently:
        return "reads differently";
    }
    return "?";
}

// Writes the value, passes it through JSON text as a file would, and reads it back.
template <typename T, typename Encode, typename Decode>
Outcome storeAndRead(const T &value, Encode &&encode, Decode &&decode) {
    // A JsonError from encode ends the trip here as refusedWhenWritten, so decode only ever sees
    // values the writer accepted.
    QJsonValue written;
    try {
        written = encode(value);
    } catch (const json::JsonError &) {
        return Outcome::refusedWhenWritten;
    }
    // Wrapping the value under "v" lets a bare string or number go through QJsonDocument, which
    // serializes only objects and arrays. Every decode lambda reads that same key.
    const QJsonObject wrapper{{QStringLiteral("v"), written}};
    // Turning the object into text and parsing it again mirrors a saved file, so any loss in the
    // text form shows up before decode runs.
    const QJsonObject read = QJsonDocument::fromJson(QJsonDocument(wrapper).toJson()).object();
    try {
        // Uses the type's operator==, so a value that decodes without error but compares unequal
        // counts as readsDifferently, not as a pass.
        return decode(read) == value ? Outcome::readsBack : Outcome::readsDifferently;
    } catch (const json::JsonError &) {
        return Outcome::refusedWhenRead;
    }
}

// The writer's object is wrapped in a QJsonValue, and chronogramMarkerFromJson reads it back from
// the "v" entry.
Outcome marker(const ChronogramMarker &m) {
    return storeAndRead(
        m, [](const ChronogramMarker &v) { return QJsonValue(toJson(v)); },
        [](const QJsonObject &o) { return chronogramMarkerFromJson(o.value("v")); });
}

Outcome date(const QDateTime &d) {
    return storeAndRead(
        d, [](const QDateTime &v) { return json::date(v); },
        [](const QJsonObject &o) { return json::readDate(o, QStringLiteral("v")); });
}

Outcome uuid(const QUuid &id) {
    return storeAndRead(
        id, [](const QUuid &v) { return json::uuid(v); },
        [](const QJsonObject &o) { return json::readUuid(o, QStringLiteral("v")); });
}

// Builds a UTC instant the given number of seconds after the reference date. It adds
// json::kReferenceDateOffset in seconds, then scales to milliseconds and truncates toward zero.
// For example, 0 gives the reference instant itself.
QDateTime referencePlus(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((seconds + json::kReferenceDateOffset) * 1000),
                                          Qt::UTC);
}

const QUuid kId = QUuid::fromString(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
// 2^53 = 9007199254740992. Every integer up to it is exact as a double, but 2^53 + 1 is not.
constexpr int64_t kLargestExactInteger = int64_t(1) << 53;

// Every expected outcome is readsBack or refusedWhenWritten. A value either survives the trip
// through text, or its writer stops it before anything is saved, so no case reaches a reader that
// would refuse it.
TEST(StoredJson, EveryWriterRefusesExactlyWhatItsReaderRefuses) {
    const struct {
        const char *name;
        std::function<Outcome()> store;
        Outcome expected;
    } cases[] = {
        {"UUID", [] { return uuid(kId); }, Outcome::readsBack},
        {"nil UUID", [] { return uuid(QUuid()); }, Outcome::refusedWhenWritten},
        {"marker",
         [] {
             // The marker is built in the order identifier, time in seconds, beat index, label, as
             // the case names show.
             return marker({kId, 1.5, 3, "a"});
         },
         Outcome::readsBack},
        {"marker without identifier",
         [] {
             return marker({QUuid(), 1.5, 3, "a"});
         },
         Outcome::refusedWhenWritten},
        {"marker at a non-finite time",
         [] {
             // The beat index is absent here, so the refusal can come only from the infinite time.
             return marker({kId, std::numeric_limits<double>::infinity(), std::nullopt, "a"});
         },
         Outcome::refusedWhenWritten},
        {"largest exact beat index",
         [] {
             // 2^53 reads back exactly. One more cannot survive a double, and the next case shows
             // the writer refuses it instead of saving a rounded index.
             return marker({kId, 1, kLargestExactInteger, "a"});
         },
         Outcome::readsBack},
        {"beat index past exact integers",
         [] {
             return marker({kId, 1, kLargestExactInteger + 1, "a"});
         },
         Outcome::refusedWhenWritten},
        // Dates are stored as seconds since 2001-01-01 and read within ±1e12 s.
        {"reference date", [] { return date(referencePlus(0)); }, Outcome::readsBack},
        {"latest readable date", [] { return date(referencePlus(1e12)); }, Outcome::readsBack},
        {"earliest readable date", [] { return date(referencePlus(-1e12)); }, Outcome::readsBack},
        {"date after the readable range", [] { return date(referencePlus(1e12 + 1)); },
         Outcome::refusedWhenWritten},
        {"date before the readable range", [] { return date(referencePlus(-1e12 - 1)); },
         Outcome::refusedWhenWritten},
        {"invalid date", [] { return date(QDateTime()); }, Outcome::refusedWhenWritten},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares names rather than enum values so that a failure prints the outcomes as words.
        EXPECT_STREQ(name(c.store()), name(c.expected));
    }
}

// The readers refuse the same things on their side, whoever wrote the file.
TEST(StoredJson, ReadersRefuseNilIdentifiersAndNumbersBeyondDoubles) {
    const QJsonObject nilId{
        {"id", "00000000-0000-0000-0000-000000000000"}, {"timeSeconds", 1}, {"label", "a"}};
    // The all-zero text parses to a null QUuid. The reader refuses it even though the other fields
    // are fine.
    EXPECT_THROW(chronogramMarkerFromJson(nilId), json::JsonError);
    // A number too large for a double would read as infinity.
    const QJsonObject huge =
        QJsonDocument::fromJson(R"({"id": "7C9E6679-7425-40DE-944B-E07FC1F90AE7", "timeSeconds": 1e999,
                                    "label": "a"})")
            .object();
    // The reader is checked only when the parser produced an object. If parsing 1e999 failed, the
    // object is empty and there is nothing to hand to the reader.
    if (!huge.isEmpty()) {
        EXPECT_THROW(chronogramMarkerFromJson(huge), json::JsonError);
    }
}

// Nothing we make has the nil identifier: a profile given none gets one of its own.
TEST(StoredJson, AProfileGivenTheNilIdentifierGetsItsOwn) {
    // The bracket constructor, the age constructor and stored() each receive the nil identifier,
    // and each must replace it with a fresh one.
    for (const DemographicProfile &profile :
         {DemographicProfile(QUuid(), AgeBracket::age45_54, BiologicalSex::female),
          DemographicProfile(QUuid(), int64_t{33}, BiologicalSex::male),
          DemographicProfile::stored(QUuid(), AgeBracket::age18_24, 21, BiologicalSex::male)}) {
        EXPECT_FALSE(profile.id().isNull());
        // The replacement identifier is the one written, so reading back returns that same id
        // rather than generating another.
        EXPECT_EQ(demographicProfileFromJson(toJson(profile)).id(), profile.id());
    }
}

} // namespace
