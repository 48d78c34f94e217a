// Normal bounds the user supplies in place of the reference table's, and the profile they were
// entered for; carried over to other profiles by the ratio of the reference bounds.
#pragma once

#include "model/demographic_profile.h"

#include <QJsonObject>
#include <QJsonValue>

namespace rythmora {

struct NormativeBounds {
    double lower = 0;
    double upper = 0;

    // Finite, lower at least 0 and below upper.
    bool isValid() const;
    friend bool operator==(const NormativeBounds &, const NormativeBounds &) = default;
};

struct NormativeOverrides {
    NormativeBounds meanHR;  // bpm
    NormativeBounds rmssd;   // ms
    NormativeBounds sdnn;    // ms
    NormativeBounds hfPower; // ms²

    // All four valid, and the HF power's lower bound strictly positive.
    bool isValid() const;
    // Each bound scaled by target / seed reference bound where that ratio is usable.
    NormativeOverrides derived(const NormativeOverrides &seed, const NormativeOverrides &target) const;
    friend bool operator==(const NormativeOverrides &, const NormativeOverrides &) = default;
};

struct NormativeOverrideSeed {
    AgeBracket ageBracket = AgeBracket::age35_44;
    BiologicalSex sex = BiologicalSex::male;

    static NormativeOverrideSeed from(const DemographicProfile &profile) {
        return {profile.ageBracket(), profile.sex()};
    }
    // A fresh identifier each time, the bracket's representative age.
    DemographicProfile asProfile() const;
    friend bool operator==(const NormativeOverrideSeed &, const NormativeOverrideSeed &) = default;
};

size_t qHash(const NormativeBounds &bounds, size_t seed = 0) noexcept;
size_t qHash(const NormativeOverrides &overrides, size_t seed = 0) noexcept;
size_t qHash(const NormativeOverrideSeed &value, size_t seed = 0) noexcept;

// Every key required; throws json::JsonError.
QJsonObject toJson(const NormativeBounds &bounds);
NormativeBounds normativeBoundsFromJson(const QJsonValue &value);
QJsonObject toJson(const NormativeOverrides &overrides);
NormativeOverrides normativeOverridesFromJson(const QJsonValue &value);
QJsonObject toJson(const NormativeOverrideSeed &seed);
NormativeOverrideSeed normativeOverrideSeedFromJson(const QJsonValue &value);

} // namespace rythmora
