/*
 * Derives the norms tab's card texts and marker colour from a normative evaluation. The captions
 * print the bounds with one decimal, and the colour falls back to the secondary foreground.
 */
#include "views/norms_tab_model.h"

#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"

namespace rythmora {

QString normativeMeasuredText(const MetricNormativeEvaluation &evaluation) {
    return formatKey("Measured: %@", evaluation.formattedMeasuredValue());
}

std::array<QString, 3> normativeRangeCaptionTexts(const MetricNormativeEvaluation &evaluation) {
    return {formatKey("Below (< %@)", fixedText(evaluation.lowerNormalBound, 1)),
            formatKey("Expected norm: %@", evaluation.formattedExpectedRange()),
            formatKey("Above (> %@)", fixedText(evaluation.upperNormalBound, 1))};
}

QColor normativeMarkerColour(const MetricNormativeEvaluation &evaluation) {
    // An unavailable evaluation is drawn in the secondary colour whatever its status holds; only
    // an available one uses the theme's status colour.
    if (!evaluation.isAvailable) return secondaryForeground();
    return ClinicalTheme::Normative::color(evaluation.status);
}

} // namespace rythmora
