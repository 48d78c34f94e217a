// Decisions of the norms tab: which evaluation fills which card, the card texts and the marker
// colour. Plain functions so that they are checked without a window.
#pragma once

#include "model/normative_evaluation.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

namespace rythmora {

// The cards in their fixed order, each found by its metric key.
inline const std::array<QString, 4> &normativeCardKeys() {
    static const std::array<QString, 4> keys{QStringLiteral("rmssd"), QStringLiteral("sdnn"),
                                             QStringLiteral("meanHR"), QStringLiteral("hfPower")};
    return keys;
}

// "Measured: " and the measured value.
QString normativeMeasuredText(const MetricNormativeEvaluation &evaluation);
// Below-range, expected-norm and above-range captions. The bounds carry one decimal for every
// metric, HF power included.
std::array<QString, 3> normativeRangeCaptionTexts(const MetricNormativeEvaluation &evaluation);
// Marker colour of a card: the status colour when the evaluation is available, else secondary.
QColor normativeMarkerColour(const MetricNormativeEvaluation &evaluation);

} // namespace rythmora
