// What an analysis session reads from the user's preferences: the defaults of a new record and
// the normal bounds the user entered, with the notices a session follows to re-run when they change.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/demographic_profile.h"
#include "model/normative_overrides.h"

#include <QObject>

#include <optional>

namespace rythmora {

// One setting of the user's preferences.
enum class PreferenceProperty {
    recordingDurationMinutes,
    recordingFolderURL,
    defaultFilterLevel,
    defaultAgeBracket,
    defaultBiologicalSex,
    spectralVlfColor,
    spectralLfColor,
    spectralHfColor,
    spectralVhfColor,
    favoriteStrapName,
    normativeOverrides,
    normativeOverrideSeed,
    showRespirationAnalysis,
    chartMetric,
};

class AnalysisPreferences : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual ArtifactCorrectionLevel defaultFilterLevel() const = 0;
    virtual AgeBracket defaultAgeBracket() const = 0;
    virtual BiologicalSex defaultBiologicalSex() const = 0;
    virtual std::optional<NormativeOverrides> normativeOverrides() const = 0;
    virtual std::optional<NormativeOverrideSeed> normativeOverrideSeed() const = 0;

  signals:
    // Sent for every assignment, an equal value included, once the getter returns the value.
    void changed(rythmora::PreferenceProperty property);
};

} // namespace rythmora
