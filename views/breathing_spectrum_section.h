// The breathing spectrum under the power spectrum: the spectrum the coherence analysis stored with
// the record, or one line saying why there is none. Reads the session's report; changes nothing.
#pragma once

#include "model/clinical_analysis_report.h"
#include "views/filled_box.h"

#include <QWidget>

class QLabel;

namespace rythmora {

class ClinicalAnalysisSession;
class ElidedLabel;

class BreathingSpectrumChartView : public QWidget {
    Q_OBJECT

  public:
    explicit BreathingSpectrumChartView(QWidget *parent = nullptr);
    void setReport(const ClinicalAnalysisReport &report);
    // The height the chart asks for; the section is as high as its content.
    void setIdealHeight(int height);
    QSize sizeHint() const override { return {400, idealHeight_}; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    ClinicalAnalysisReport report_ = ClinicalAnalysisReport::zero();
    int idealHeight_ = 180;
};

class BreathingSpectrumSection : public QWidget {
    Q_OBJECT

  public:
    static constexpr int compactChartMinimumHeight = 150;

    BreathingSpectrumSection(ClinicalAnalysisSession &session, bool isCompactLayout,
                             QWidget *parent = nullptr);
    void setChartIdealHeight(int height);

  private:
    void refresh();

    ClinicalAnalysisSession &session_;
    QWidget *spectrum_;
    QLabel *segmentCapsuleText_;
    FilledBox *segmentCapsule_;
    BreathingSpectrumChartView *chart_;
    FilledBox *unavailableRow_;
    ElidedLabel *unavailableText_;
    QLabel *unavailableSegment_;
};

} // namespace rythmora
