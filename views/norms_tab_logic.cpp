#include "views/norms_tab_logic.h"

#include "model/header_lines.h"

#include <QCoreApplication>

namespace rythmora {

namespace {
QString filled(const char *key, const QString &value) {
    return QCoreApplication::translate("Rythmora", key).replace(QLatin1String("%@"), value);
}
} // namespace

QString normativeMeasuredText(const MetricNormativeEvaluation &evaluation) {
    return filled("Measured: %@", evaluation.formattedMeasuredValue());
}

std::array<QString, 3> normativeRangeCaptionTexts(const MetricNormativeEvaluation &evaluation) {
    return {filled("Below (< %@)", header::formatFixed(evaluation.lowerNormalBound(), 1)),
            filled("Expected norm: %@", evaluation.formattedExpectedRange()),
            filled("Above (> %@)", header::formatFixed(evaluation.upperNormalBound(), 1))};
}

} // namespace rythmora
