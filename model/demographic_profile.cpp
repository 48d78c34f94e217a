/*
 * Converts age brackets and sexes to and from stored text, localised titles and representative
 * ages through one bracket table. It also builds DemographicProfile values: the constructors
 * either derive the age from a bracket, or clamp an explicit age and derive the bracket from it.
 * stored() and the JSON reader skip that derivation and keep values as written. Header parsing
 * keeps the last value seen for each field across R-R file lines and fills gaps with defaults,
 * while toJson and demographicProfileFromJson round-trip every field, identifier included.
 */
#include "model/demographic_profile.h"

#include "model/header_lines.h"
#include "model/json_support.h"
#include "model/text_format.h"

#include <QHashFunctions>

#include <algorithm>

namespace rythmora {

namespace {

// Per bracket: stored text, representative age and the untranslated title key handed to
// localizedText.
struct BracketRow {
    AgeBracket bracket;
    const char *text;
    int64_t age;
    const char *title;
};

// Titles use an en dash between the two ages.
constexpr BracketRow kBrackets[] = {
    {AgeBracket::age18_24, "18-24", 21, QT_TRANSLATE_NOOP("Rythmora", "18 – 24 years")},
    {AgeBracket::age25_34, "25-34", 30, QT_TRANSLATE_NOOP("Rythmora", "25 – 34 years")},
    {AgeBracket::age35_44, "35-44", 40, QT_TRANSLATE_NOOP("Rythmora", "35 – 44 years")},
    {AgeBracket::age45_54, "45-54", 50, QT_TRANSLATE_NOOP("Rythmora", "45 – 54 years")},
    {AgeBracket::age55_64, "55-64", 60, QT_TRANSLATE_NOOP("Rythmora", "55 – 64 years")},
    {AgeBracket::age65_74, "65-74", 70, QT_TRANSLATE_NOOP("Rythmora", "65 – 74 years")},
    {AgeBracket::age75Plus, "75+", 80, QT_TRANSLATE_NOOP("Rythmora", "75+ years")},
};

// Linear search over the seven rows; a value outside the enum gets the 35-44 row.
const BracketRow &row(AgeBracket bracket) {
    for (const BracketRow &r : kBrackets)
        if (r.bracket == bracket) return r;
    return kBrackets[2];
}

constexpr int64_t kMaxJsonInteger = int64_t(1) << 53;

// Only the stored age is clamped; the bracket comes from the raw age and is the same either way,
// since every age under 25 maps to 18-24 and every age from 75 maps to 75+. Example: 12 gives age
// 18, bracket 18-24.
int64_t clampedAge(int64_t age) { return std::clamp<int64_t>(age, 18, 99); }

// A profile always has an identifier of its own: a nil one could not be stored.
QUuid identifier(const QUuid &given) { return given.isNull() ? QUuid::createUuid() : given; }

} // namespace

QString storedText(AgeBracket bracket) { return QString::fromLatin1(row(bracket).text); }

// Exact, case-sensitive match, so surrounding spaces give nullopt.
std::optional<AgeBracket> ageBracketFromStoredText(const QString &text) {
    for (const BracketRow &r : kBrackets)
        if (text == QLatin1String(r.text)) return r.bracket;
    return std::nullopt;
}

QString description(AgeBracket bracket) { return localizedText(row(bracket).title); }

int64_t representativeAge(AgeBracket bracket) { return row(bracket).age; }

// The first bound that holds decides; ages under 18, negatives included, fall into 18-24. Example:
// 64 gives 55-64, 65 gives 65-74.
AgeBracket ageBracketForAge(int64_t age) {
    if (age < 25) return AgeBracket::age18_24;
    if (age < 35) return AgeBracket::age25_34;
    if (age < 45) return AgeBracket::age35_44;
    if (age < 55) return AgeBracket::age45_54;
    if (age <= 64) return AgeBracket::age55_64;
    if (age < 75) return AgeBracket::age65_74;
    return AgeBracket::age75Plus;
}

QString storedText(BiologicalSex sex) {
    return sex == BiologicalSex::female ? QStringLiteral("female") : QStringLiteral("male");
}

std::optional<BiologicalSex> biologicalSexFromStoredText(const QString &text) {
    if (text == QLatin1String("male")) return BiologicalSex::male;
    if (text == QLatin1String("female")) return BiologicalSex::female;
    return std::nullopt;
}

// Trims and lowercases first, so " Femme " gives female; empty or unknown text gives nullopt.
std::optional<BiologicalSex> biologicalSexFromName(const QString &text) {
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("male") || name == QLatin1String("homme") || name == QLatin1String("h") ||
        name == QLatin1String("m"))
        return BiologicalSex::male;
    if (name == QLatin1String("female") || name == QLatin1String("femme") || name == QLatin1String("f"))
        return BiologicalSex::female;
    return std::nullopt;
}

QString displayTitle(BiologicalSex sex) {
    return sex == BiologicalSex::female ? localizedText("Female") : localizedText("Male");
}

// Delegates to defaultProfile(), so every default-built profile in a run shares one identifier.
DemographicProfile::DemographicProfile() : DemographicProfile(defaultProfile()) {}

DemographicProfile::DemographicProfile(const QUuid &id, AgeBracket ageBracket, BiologicalSex sex)
    : m_id(identifier(id)), m_ageBracket(ageBracket), m_age(representativeAge(ageBracket)), m_sex(sex) {}

DemographicProfile::DemographicProfile(const QUuid &id, int64_t age, BiologicalSex sex)
    : m_id(identifier(id)), m_ageBracket(ageBracketForAge(age)), m_age(clampedAge(age)), m_sex(sex) {}

// Goes through the bracket constructor for the nil-id handling, then overwrites the age unclamped
// and unchecked, so age 5 with bracket 45-54 stays as given.
DemographicProfile DemographicProfile::stored(const QUuid &id, AgeBracket ageBracket, int64_t age,
                                              BiologicalSex sex) {
    DemographicProfile p(id, ageBracket, sex);
    p.m_age = age;
    return p;
}

DemographicProfile DemographicProfile::defaultProfile() {
    static const QUuid id = QUuid::createUuid();
    return DemographicProfile(id, AgeBracket::age35_44, BiologicalSex::male);
}

void DemographicProfile::setAgeBracket(AgeBracket bracket) {
    m_ageBracket = bracket;
    m_age = representativeAge(bracket);
}

// Every path rebuilds through a constructor, so when neither bracket nor age is given, an age set
// earlier with setAge is replaced by the bracket's representative age.
DemographicProfile DemographicProfile::with(std::optional<AgeBracket> ageBracket, std::optional<int64_t> age,
                                            std::optional<BiologicalSex> sex) const {
    const BiologicalSex newSex = sex.value_or(m_sex);
    if (ageBracket) return DemographicProfile(m_id, *ageBracket, newSex);
    if (age) return DemographicProfile(m_id, *age, newSex);
    return DemographicProfile(m_id, m_ageBracket, newSex);
}

// Leaves out the identifier, as operator== does.
size_t qHash(const DemographicProfile &profile, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(profile.ageBracket()), profile.age(),
                      static_cast<int>(profile.sex()));
}

QStringList formattedHeaderLines(const DemographicProfile &profile) {
    return {header::headerLine(u"DemographicAgeBracket", storedText(profile.ageBracket())),
            header::headerLine(u"DemographicAge", header::formatInteger(profile.age())),
            header::headerLine(u"DemographicSex", storedText(profile.sex()))};
}

std::optional<DemographicProfile> parseDemographicProfileFromHeader(const QStringList &lines) {
    std::optional<AgeBracket> bracket;
    std::optional<int64_t> age;
    std::optional<BiologicalSex> sex;
    for (const QString &line : lines) {
        const auto field = header::splitHeaderLine(line);
        if (!field) continue;
        // A later line replaces an earlier one, also when its value cannot be read.
        if (field->key == u"DemographicAgeBracket" || field->key == u"AgeBracket") {
            bracket = ageBracketFromStoredText(field->value);
        } else if (field->key == u"DemographicAge" || field->key == u"Age") {
            age = header::readInteger(field->value);
        } else if (field->key == u"DemographicSex" || field->key == u"Sex") {
            sex = biologicalSexFromName(field->value);
            if (!sex) sex = biologicalSexFromStoredText(field->value.toLower());
        }
    }

    // Fresh per call, so two parses of the same lines give equal profiles with different ids.
    const QUuid id = QUuid::createUuid();
    // Only a sex readable: the profile gets the default bracket 35-44 with its age 40.
    if (!bracket && !age) {
        if (!sex) return std::nullopt;
        return DemographicProfile(id, AgeBracket::age35_44, *sex);
    }
    // Once a bracket or age is known, a missing or unreadable sex becomes male.
    const BiologicalSex resolvedSex = sex.value_or(BiologicalSex::male);
    if (!age) return DemographicProfile(id, *bracket, resolvedSex);
    // With both present the header's bracket wins and setAgeBracket resets the age: bracket 25-34
    // with age 33 ends as 25-34, age 30.
    DemographicProfile profile(id, *age, resolvedSex);
    if (bracket) profile.setAgeBracket(*bracket);
    return profile;
}

QJsonObject toJson(const DemographicProfile &profile) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), json::uuid(profile.id()));
    object.insert(QStringLiteral("ageBracket"), storedText(profile.ageBracket()));
    // Beyond 2^53 the number would not read back as the same integer.
    if (profile.age() > kMaxJsonInteger || profile.age() < -kMaxJsonInteger)
        throw json::JsonError("age: out of range");
    object.insert(QStringLiteral("age"), json::number(static_cast<double>(profile.age())));
    object.insert(QStringLiteral("sex"), storedText(profile.sex()));
    return object;
}

// stored() keeps age and bracket as read instead of re-deriving them, so a profile written by
// toJson reads back equal, with the same id.
DemographicProfile demographicProfileFromJson(const QJsonValue &value) {
    const QJsonObject object = json::object(value, "DemographicProfile");
    const QUuid id = json::readUuid(object, QStringLiteral("id"));
    const auto bracket = ageBracketFromStoredText(json::readString(object, QStringLiteral("ageBracket")));
    if (!bracket) throw json::JsonError("ageBracket: unknown age bracket");
    const int64_t age = json::readInteger(object, QStringLiteral("age"));
    const auto sex = biologicalSexFromStoredText(json::readString(object, QStringLiteral("sex")));
    if (!sex) throw json::JsonError("sex: unknown sex");
    return DemographicProfile::stored(id, *bracket, age, *sex);
}

} // namespace rythmora
