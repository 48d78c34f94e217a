// The strip of five time-domain tiles without its widget: the tiles' texts, their layout in
// compact and regular widths, and the marks that draw them.
#pragma once

#include "charts/plot_marks.h"
#include "model/time_domain_metrics.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace rythmora {

struct MetricTile {
    QString title;
    QString value;
    QString caption;

    friend bool operator==(const MetricTile &, const MetricTile &) = default;
};

QList<MetricTile> timeDomainTiles(const TimeDomainMetrics &metrics);

// Compact: as many columns of at least 105 points as fit, wrapping onto further rows. Regular:
// five equal columns on one row, however narrow.
struct MetricsRowLayout {
    QList<QRectF> tiles; // in tile order
    double height = 0;
    int columns = 0;
};
MetricsRowLayout layoutMetricsRow(double width, bool compact, const QList<MetricTile> &tiles);

plot::Marks buildMetricsRowMarks(const QList<MetricTile> &tiles, const MetricsRowLayout &layout);

} // namespace rythmora
