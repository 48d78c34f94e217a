/*
 * Checks, rescales and serialises the user's override bounds for the four metrics. derived()
 * carries overrides from the norms of one profile (seed) to those of another (target), scaling
 * each bound by target/seed and keeping the override bound where that ratio cannot be used. The
 * JSON forms go through json_support, so a missing key or a non-finite number throws JsonError.
 * The JSON forms do not check isValid. A seed is stored as the stored text of its age bracket and
 * sex.
 */
#include "model/normative_overrides.h"

#include "model/json_support.h"

#include <QHashFunctions>
#include <QUuid>

#include <cmath>

namespace rythmora {

namespace {

double scaled(double override, double seed, double target) {
    // The check is written negated so that a NaN seed or target also keeps the override. A seed
    // must be positive. For example, override 30, seed 40 and target 50 give 37.5.
    if (!(std::isfinite(seed) && seed > 0 && std::isfinite(target))) return override;
    const double c = (target / seed) * override;
    // An overflow to infinity keeps the unscaled override.
    return std::isfinite(c) ? c : override;
}

NormativeBounds scaled(const NormativeBounds &o, const NormativeBounds &s, const NormativeBounds &t) {
    return {scaled(o.lower, s.lower, t.lower), scaled(o.upper, s.upper, t.upper)};
}

} // namespace

bool NormativeBounds::isValid() const {
    // Bounds must be finite, not negative and strictly ordered: {0, 10} passes, {5, 5} does not.
    return std::isfinite(lower) && std::isfinite(upper) && lower >= 0 && lower < upper;
}

bool NormativeOverrides::isValid() const {
    return meanHR.isValid() && rmssd.isValid() && sdnn.isValid() && hfPower.isValid() && hfPower.lower > 0;
}

NormativeOverrides NormativeOverrides::derived(const NormativeOverrides &seed,
                                               const NormativeOverrides &target) const {
    // The object's own bounds are the overrides. The fields follow the aggregate order meanHR,
    // rmssd, sdnn, hfPower. The result is not checked with isValid.
    return {scaled(meanHR, seed.meanHR, target.meanHR), scaled(rmssd, seed.rmssd, target.rmssd),
            scaled(sdnn, seed.sdnn, target.sdnn), scaled(hfPower, seed.hfPower, target.hfPower)};
}

DemographicProfile NormativeOverrideSeed::asProfile() const {
    // Each call makes a fresh random UUID, so two calls give profiles with different ids.
    return DemographicProfile(QUuid::createUuid(), ageBracket, sex);
}

size_t qHash(const NormativeBounds &b, size_t seed) noexcept { return qHashMulti(seed, b.lower, b.upper); }

size_t qHash(const NormativeOverrides &o, size_t seed) noexcept {
    return qHashMulti(seed, o.meanHR, o.rmssd, o.sdnn, o.hfPower);
}

size_t qHash(const NormativeOverrideSeed &s, size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(s.ageBracket), static_cast<int>(s.sex));
}

QJsonObject toJson(const NormativeBounds &b) {
    // json::number throws on a non-finite bound, but the order of the bounds is not checked.
    return {{QStringLiteral("lower"), json::number(b.lower)},
            {QStringLiteral("upper"), json::number(b.upper)}};
}

NormativeBounds normativeBoundsFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "NormativeBounds");
    return {json::readDouble(o, QStringLiteral("lower")), json::readDouble(o, QStringLiteral("upper"))};
}

QJsonObject toJson(const NormativeOverrides &v) {
    return {{QStringLiteral("meanHR"), toJson(v.meanHR)},
            {QStringLiteral("rmssd"), toJson(v.rmssd)},
            {QStringLiteral("sdnn"), toJson(v.sdnn)},
            {QStringLiteral("hfPower"), toJson(v.hfPower)}};
}

NormativeOverrides normativeOverridesFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "NormativeOverrides");
    // Each metric must be an object. A fault inside one is reported as "lower" or "upper", without
    // the metric's name.
    return {normativeBoundsFromJson(json::readObject(o, QStringLiteral("meanHR"))),
            normativeBoundsFromJson(json::readObject(o, QStringLiteral("rmssd"))),
            normativeBoundsFromJson(json::readObject(o, QStringLiteral("sdnn"))),
            normativeBoundsFromJson(json::readObject(o, QStringLiteral("hfPower")))};
}

QJsonObject toJson(const NormativeOverrideSeed &s) {
    return {{QStringLiteral("ageBracket"), storedText(s.ageBracket)},
            {QStringLiteral("sex"), storedText(s.sex)}};
}

NormativeOverrideSeed normativeOverrideSeedFromJson(const QJsonValue &value) {
    const QJsonObject o = json::object(value, "NormativeOverrideSeed");
    const auto bracket = ageBracketFromStoredText(json::readString(o, QStringLiteral("ageBracket")));
    // Both strings are read before either is checked, so a missing "sex" throws before an unknown
    // bracket is reported.
    const auto sex = biologicalSexFromStoredText(json::readString(o, QStringLiteral("sex")));
    if (!bracket) throw json::JsonError("ageBracket: unknown bracket");
    if (!sex) throw json::JsonError("sex: unknown sex");
    return {*bracket, *sex};
}

} // namespace rythmora
