// The strip of five tiles under a record's chronogram: mean R-R, mean heart rate, SDNN, RMSSD and
// pNN50 of the session's current report, each with a caption saying what it measures. It keeps
// nothing of its own and redraws whenever the session publishes a change.
#pragma once

#include "charts/time_domain_metrics_model.h"
#include "session/clinical_analysis_session.h"

#include <QPointer>
#include <QWidget>

namespace rythmora {

class TimeDomainMetricsRow : public QWidget {
    Q_OBJECT

  public:
    explicit TimeDomainMetricsRow(QWidget *parent = nullptr);

    // The session whose report is shown; none shows the zero metrics.
    void setSession(ClinicalAnalysisSession *session);
    ClinicalAnalysisSession *session() const { return session_; }
    // The host's horizontal size class: compact or not (regular or none).
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    QList<MetricTile> tiles() const;
    MetricsRowLayout rowLayout() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QPointer<ClinicalAnalysisSession> session_;
    QMetaObject::Connection sessionConnection_;
    bool compact_ = false;
};

} // namespace rythmora
