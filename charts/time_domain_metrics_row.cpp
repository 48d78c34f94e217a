/*
 * Draws the metrics strip from its session's current report. The tiles and their layout are
 * rebuilt on every measure and paint; nothing is cached. Its height follows its width through
 * heightForWidth, and it grows when compact mode wraps tiles onto more rows.
 */
#include "charts/time_domain_metrics_row.h"

#include "session/clinical_analysis_session.h"

#include <QPainter>

#include <cmath>

namespace rythmora {

TimeDomainMetricsRow::TimeDomainMetricsRow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeDomainMetricsRow"));
    // With a fixed height and height-for-width, layouts ask heightForWidth for the height instead
    // of stretching the strip.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TimeDomainMetricsRow::setSession(ClinicalAnalysisSession *session) {
    // Drops the previous session's connection, so that session's changes stop relaying out this
    // widget.
    disconnect(sessionConnection_);
    session_ = session;
    if (session)
        // The tiles read the report alone: a pointer moving over a chart must not lay the window out again.
        sessionConnection_ = connect(session, &ClinicalAnalysisSession::changed, this,
                                     [this](ClinicalAnalysisSession::Property p) {
                                         if (p != ClinicalAnalysisSession::Property::report) return;
                                         updateGeometry();
                                         update();
                                     });
    // Runs for a null session too, so the zero metrics are measured and shown.
    updateGeometry();
    update();
}

void TimeDomainMetricsRow::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    updateGeometry();
    update();
}

QList<MetricTile> TimeDomainMetricsRow::tiles() const {
    // session_ is a QPointer, so a destroyed session reads as null and the zero metrics appear.
    return timeDomainTiles(session_ ? session_->report().timeDomain() : TimeDomainMetrics::zero());
}

MetricsRowLayout TimeDomainMetricsRow::rowLayout() const {
    return layoutMetricsRow(width(), compact_, tiles());
}

int TimeDomainMetricsRow::heightForWidth(int width) const {
    // Rounds up, so a fractional layout height is never cut off.
    return static_cast<int>(std::ceil(layoutMetricsRow(width, compact_, tiles()).height));
}

// The hints are measured at widths of 640 and 160.
QSize TimeDomainMetricsRow::sizeHint() const { return {640, heightForWidth(640)}; }

QSize TimeDomainMetricsRow::minimumSizeHint() const { return {160, heightForWidth(160)}; }

void TimeDomainMetricsRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    plot::paintMarks(painter, buildMetricsRowMarks(tiles(), rowLayout()));
}

} // namespace rythmora
