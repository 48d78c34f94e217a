// What an analysis session reads from the user's preferences: the defaults of a new record and
// the normal bounds the user entered, with the notices a session follows to re-run when they change.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/demographic_profile.h"
#include "model/normative_overrides.h"

#include <QObject>

#include <optional>

namespace rythmora {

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
    // Sent for every assignment, an equal value included, with the value assigned. A listener
    // takes the value from the argument: it may arrive before the getter returns it.
    void normativeOverridesAssigned(const std::optional<rythmora::NormativeOverrides> &value);
    void normativeOverrideSeedAssigned(const std::optional<rythmora::NormativeOverrideSeed> &value);
};

} // namespace rythmora
