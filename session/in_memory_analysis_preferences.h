// Analysis preferences held in memory, for tests and tools that have no settings file.
#pragma once

#include "session/analysis_preferences.h"

namespace rythmora {

// Holds every preference in a member and returns it unchanged. The filter level, age bracket and
// sex setters only store the value. The two override setters also emit changed with their
// property, even when the new value equals the old one.
class InMemoryAnalysisPreferences : public AnalysisPreferences {
  public:
    using AnalysisPreferences::AnalysisPreferences;

    ArtifactCorrectionLevel defaultFilterLevel() const override { return filterLevel_; }
    AgeBracket defaultAgeBracket() const override { return ageBracket_; }
    BiologicalSex defaultBiologicalSex() const override { return sex_; }
    std::optional<NormativeOverrides> normativeOverrides() const override { return overrides_; }
    std::optional<NormativeOverrideSeed> normativeOverrideSeed() const override { return seed_; }

    // No changed signal here, so listeners learn of these three only by asking again.
    void setDefaultFilterLevel(ArtifactCorrectionLevel level) { filterLevel_ = level; }
    void setDefaultAgeBracket(AgeBracket bracket) { ageBracket_ = bracket; }
    void setDefaultBiologicalSex(BiologicalSex sex) { sex_ = sex; }
    void setNormativeOverrides(const std::optional<NormativeOverrides> &overrides) {
        overrides_ = overrides;
        emit changed(PreferenceProperty::normativeOverrides);
    }
    void setNormativeOverrideSeed(const std::optional<NormativeOverrideSeed> &seed) {
        seed_ = seed;
        emit changed(PreferenceProperty::normativeOverrideSeed);
    }

  private:
    // The preferences store's own defaults: no correction, 35-44, male.
    ArtifactCorrectionLevel filterLevel_ = ArtifactCorrectionLevel::none;
    AgeBracket ageBracket_ = AgeBracket::age35_44;
    BiologicalSex sex_ = BiologicalSex::male;
    // Both optionals start empty, so a fresh instance reports no overrides and no seed until set.
    std::optional<NormativeOverrides> overrides_;
    std::optional<NormativeOverrideSeed> seed_;
};

} // namespace rythmora
