// The time-domain tab of a record: four normative cards (measured value, three-zone gauge, expected
// range) beside the subject's profile and the confounding factors of the recording. It keeps no
// data: everything is read from the analysis session at each change, and every input is written
// straight back to it (a changed profile re-runs the analysis; confounding factors never do).
#pragma once

#include "model/normative_evaluation.h"
#include "views/filled_box.h"
#include "views/size_class.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace rythmora {

class ClinicalAnalysisSession;
class HoverBadge;

class NormativeGaugeView : public QWidget {
    Q_OBJECT

  public:
    // The track runs this far beyond the gauge's own width, so the widget is that much wider.
    static constexpr double trackOverhang = 4;

    explicit NormativeGaugeView(QWidget *parent = nullptr);
    void setValue(double position, const QColor &markerColour, bool isAvailable);

    double gaugeWidth() const { return std::max(0.0, width() - trackOverhang); }
    double position() const { return position_; }
    QColor markerColour() const { return markerColour_; }
    // 1 when available, 0.45 otherwise.
    double drawingOpacity() const { return isAvailable_ ? 1.0 : 0.45; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    double position_ = 0.5;
    QColor markerColour_;
    bool isAvailable_ = true;
};

// One card, or an empty transparent place when its metric has no evaluation.
class NormativeCard : public FilledBox {
    Q_OBJECT

  public:
    explicit NormativeCard(const QString &key, QWidget *parent = nullptr);
    void setEvaluation(const MetricNormativeEvaluation *evaluation);
    bool isPlaceholder() const { return isPlaceholder_; }

  private:
    QWidget *content_;
    QLabel *name_;
    HoverBadge *uncalibrated_ = nullptr;
    QVBoxLayout *contentLayout_;
    QLabel *measured_;
    NormativeGaugeView *gauge_;
    QWidget *captions_;
    std::array<QLabel *, 3> captionLabels_{};
    bool isPlaceholder_ = true;
};

class ClinicalNormsTabView : public QWidget {
    Q_OBJECT

  public:
    explicit ClinicalNormsTabView(ClinicalAnalysisSession &session, QWidget *parent = nullptr);

    // None and regular give the regular layout.
    void setHorizontalSizeClass(std::optional<SizeClass> sizeClass);
    bool isCompactLayout() const { return rythmora::isCompactLayout(sizeClass_); }

  private:
    void build();
    void arrange();
    QWidget *makeProfileColumn();
    void refresh();
    void refreshCards();
    void refreshProfile();

    ClinicalAnalysisSession &session_;
    std::optional<SizeClass> sizeClass_;
    std::optional<bool> arrangedCompact_;

    QWidget *header_ = nullptr;
    HoverBadge *customThresholds_ = nullptr;
    QWidget *cardStack_ = nullptr;
    std::array<NormativeCard *, 4> cards_{};
    QWidget *profileColumn_ = nullptr;
    QWidget *profileTrailingSpace_ = nullptr;
    QComboBox *agePicker_ = nullptr;
    QComboBox *sexPicker_ = nullptr;
    std::array<QCheckBox *, 5> confounders_{};
    QPointer<QWidget> arrangement_;
};

} // namespace rythmora
