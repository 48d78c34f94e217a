/*
 * Builds the norms tab's measured-value text and its three range captions from an evaluation,
 * printing both normal bounds with one decimal.
 */
#include "views/norms_tab_logic.h"

#include "ui/formatting.h"

namespace rythmora {

QString normativeMeasuredText(const MetricNormativeEvaluation &evaluation) {
    return formatKey("Measured: %@", evaluation.formattedMeasuredValue());
}

std::array<QString, 3> normativeRangeCaptionTexts(const MetricNormativeEvaluation &evaluation) {
    return {formatKey("Below (< %@)", fixedText(evaluation.lowerNormalBound(), 1)),
            formatKey("Expected norm: %@", evaluation.formattedExpectedRange()),
            formatKey("Above (> %@)", fixedText(evaluation.upperNormalBound(), 1))};
}

} // namespace rythmora
