// The frequency-domain tab: the power spectrum with its bands, peaks, breathing marker, draggable
// cutoffs and cursor read-out; beside it (or below, when compact) the band editor column; and, with
// the breathing analysis switched on, the breathing spectrum under the chart. It holds no state of
// its own: the session's report and pointer state are drawn as published, and pointer events go to
// the session through the chart's pointer layer.
#pragma once

#include "charts/plot_scale.h"
#include "model/clinical_analysis_report.h"
#include "ui/clinical_theme.h"
#include "views/power_spectrum_chart.h"
#include "views/size_class.h"
#include "views/spectrum_pointer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QPainter;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace rythmora {

class BreathingSpectrumSection;

class ClinicalAnalysisSession;
class FilledBox;
class PreferencesStore;

// The chart and its pointer layer in one widget: the layer covers exactly the chart's frame.
class PowerSpectrumChartView : public QWidget {
    Q_OBJECT

  public:
    // The band colours are the preferences' (read at every paint); they must outlive the view.
    PowerSpectrumChartView(ClinicalAnalysisSession &session, PreferencesStore &preferences,
                           QWidget *parent = nullptr);
    ~PowerSpectrumChartView() override;

    // None until the widget has been laid out.
    std::optional<QRectF> plotRect() const { return controller_.plotRect(); }
    const SpectrumPointerController &pointerController() const { return controller_; }
    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {160, 120}; }
    // What a paint draws, on any painter; raster painters reuse the bands drawn before.
    void paintChart(QPainter &painter) const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void updatePlotRect();
    void updateForInteraction();
    // Paints the chart; on a raster painter returns where the pointer's read-out was drawn. Given
    // layers are painted as they are: they must be those of the current state.
    std::optional<QList<QRectF>> paintLayers(QPainter &painter,
                                             const PowerSpectrumChartLayers *built = nullptr) const;

    // One band drawn into an image of the plot's extent, and what it was drawn from: a pointer move
    // or a cutoff drag leaves most bands as they were, and drawing a day's spectrum again costs
    // several milliseconds.
    struct BandLayer {
        SpectralBandSlice slice;
        QColor colour;
        QRectF plotRect;
        ClosedRange valueDomain;
        double dpr = 1;
        QImage image;
        QPoint origin;
    };
    const BandLayer &bandLayer(qsizetype index, const SpectralBandSlice &slice, const plot::PlotGeometry &g,
                               const ClinicalTheme::Spectral::BandColors &colours, double dpr) const;

    ClinicalAnalysisSession &session_;
    PreferencesStore &preferences_;
    SessionSpectralPointerTarget target_;
    SpectrumPointerController controller_;
    std::optional<QPointF> pressPosition_;
    mutable QList<BandLayer> bandLayers_;
    // What the last paint of the widget showed of the pointer, while it lies on screen.
    struct Painted {
        SpectralInteractionState interaction;
        QList<QRectF> pointerArea;
    };
    std::optional<Painted> painted_;
    // The layers a pointer move built to find the read-out's new place, with what they were built
    // from: the paint that follows draws them instead of building them again. Any other change
    // drops them, and the paint takes them only when all of this still holds.
    struct KeptLayers {
        QRectF bounds;
        SpectralInteractionState interaction;
        ClinicalTheme::Spectral::BandColors colours;
        FormatLocale locale;
        PowerSpectrumChartLayers layers;
    };
    std::optional<KeptLayers> kept_;
};

class SpectrumTabView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int bandEditorWidth = 270;
    static constexpr int compactChartMinimumHeight = 220;
    static constexpr int titleFadeMilliseconds = 150;
    // In the regular layout the breathing chart's ideal height is this share of the tab's height:
    // the power spectrum above it, which takes the rest, stays the larger of the two.
    static constexpr double breathingChartShare = 0.3;

    SpectrumTabView(ClinicalAnalysisSession &session, PreferencesStore &preferences,
                    QWidget *parent = nullptr);

    void setHorizontalSizeClass(std::optional<SizeClass> sizeClass);
    bool isCompactLayout() const { return rythmora::isCompactLayout(sizeClass_); }
    // Where the title row's fade is heading: 0 while the breathing marker is hovered, else 1.
    double titleRowTargetOpacity() const { return titleTargetOpacity_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void fitBreathingChart();
    void arrange();
    QWidget *makePsdSection(QWidget *parent);
    void setBreathingShown(bool shown);
    void refreshTitleRow();

    ClinicalAnalysisSession &session_;
    PreferencesStore &preferences_;
    std::optional<SizeClass> sizeClass_;
    QPointer<QWidget> arrangement_;
    QVBoxLayout *breathingSlot_ = nullptr;
    QPointer<BreathingSpectrumSection> breathingSection_;
    QWidget *titleRow_ = nullptr;
    FilledBox *degradedNotice_ = nullptr;
    QGraphicsOpacityEffect *titleOpacity_ = nullptr;
    QPropertyAnimation *titleFade_ = nullptr;
    double titleTargetOpacity_ = 1;
};

} // namespace rythmora
