// The subject's age bracket, age and sex, which select the normative reference values.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// Case order is the engine's bracket code 0 … 6.
enum class AgeBracket { age18_24, age25_34, age35_44, age45_54, age55_64, age65_74, age75Plus };

inline constexpr std::array<AgeBracket, 7> kAllAgeBrackets = {
    AgeBracket::age18_24, AgeBracket::age25_34, AgeBracket::age35_44, AgeBracket::age45_54,
    AgeBracket::age55_64, AgeBracket::age65_74, AgeBracket::age75Plus};

// "18-24" … "75+"; also the bracket's identifier.
QString storedText(AgeBracket bracket);
// Exact stored text only.
std::optional<AgeBracket> ageBracketFromStoredText(const QString &text);
// Localised title, such as "18 – 24 years".
QString description(AgeBracket bracket);
// The age a bracket stands for when no explicit age is known (21, 30, … 80).
int64_t representativeAge(AgeBracket bracket);
AgeBracket ageBracketForAge(int64_t age);

enum class BiologicalSex { male, female };

inline constexpr std::array<BiologicalSex, 2> kAllBiologicalSexes = {BiologicalSex::male,
                                                                     BiologicalSex::female};

// "male" or "female"; also the identifier.
QString storedText(BiologicalSex sex);
// Exact "male" or "female".
std::optional<BiologicalSex> biologicalSexFromStoredText(const QString &text);
// Lenient reading of typed or imported text: "m", "h", "homme", "f", "femme", any case, trimmed.
std::optional<BiologicalSex> biologicalSexFromName(const QString &text);
// Localised "Male" or "Female".
QString displayTitle(BiologicalSex sex);
inline QString description(BiologicalSex sex) { return displayTitle(sex); }

// One record's profile. Keeps the age consistent with the bracket: either the bracket's
// representative age, or an explicit age (18 … 99) from which the bracket was derived.
// Equality and hashing leave out the identifier.
class DemographicProfile {
  public:
    // The default profile (see defaultProfile()), so that holders of a profile can be default-built.
    DemographicProfile();
    // A nil id is replaced by a new identifier. Age is the bracket's representative age.
    DemographicProfile(const QUuid &id, AgeBracket ageBracket, BiologicalSex sex);
    // Age clamped to 18 … 99, bracket derived from the given age.
    DemographicProfile(const QUuid &id, int64_t age, BiologicalSex sex);

    // A value exactly as stored (the JSON form), without re-deriving age or bracket.
    static DemographicProfile stored(const QUuid &id, AgeBracket ageBracket, int64_t age, BiologicalSex sex);

    // 35-44, 40, male; the identifier is made once per run.
    static DemographicProfile defaultProfile();
    static int64_t defaultAge(AgeBracket bracket) { return representativeAge(bracket); }

    const QUuid &id() const { return m_id; }
    AgeBracket ageBracket() const { return m_ageBracket; }
    int64_t age() const { return m_age; }
    BiologicalSex sex() const { return m_sex; }

    // Also resets the age to the bracket's representative age.
    void setAgeBracket(AgeBracket bracket);
    void setAge(int64_t age) { m_age = age; }
    void setSex(BiologicalSex sex) { m_sex = sex; }

    // Copy with the same identifier: a given bracket wins (with its representative age), else a
    // given age is clamped and sets the bracket, else the age goes back to the bracket's own.
    DemographicProfile with(std::optional<AgeBracket> ageBracket = std::nullopt,
                            std::optional<int64_t> age = std::nullopt,
                            std::optional<BiologicalSex> sex = std::nullopt) const;

    bool operator==(const DemographicProfile &other) const {
        return m_ageBracket == other.m_ageBracket && m_age == other.m_age && m_sex == other.m_sex;
    }

  private:
    QUuid m_id;
    AgeBracket m_ageBracket = AgeBracket::age35_44;
    int64_t m_age = 40;
    BiologicalSex m_sex = BiologicalSex::male;
};

size_t qHash(const DemographicProfile &profile, size_t seed = 0) noexcept;

// R-R file header: DemographicAgeBracket, DemographicAge, DemographicSex.
QStringList formattedHeaderLines(const DemographicProfile &profile);
// From all lines of an R-R file; absent when no demographic line is readable. New identifier.
std::optional<DemographicProfile> parseDemographicProfileFromHeader(const QStringList &lines);

// {"id", "ageBracket", "age", "sex"}; all required, taken as stored. Throws json::JsonError.
QJsonObject toJson(const DemographicProfile &profile);
DemographicProfile demographicProfileFromJson(const QJsonValue &value);

} // namespace rythmora
