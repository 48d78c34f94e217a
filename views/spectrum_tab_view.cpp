/*
 * Builds the spectrum tab and its power-spectrum chart widget. The chart view feeds mouse events
 * to the pointer controller and repaints on session and preference signals. It caches at two
 * levels: per-band images, reused while their inputs stay equal, and the layers a read-out-only
 * pointer move built, which the next paint draws instead of building again. The tab view rebuilds
 * its whole arrangement when the layout flips between compact and regular, and puts the breathing
 * section into a slot of that arrangement. It also fades the title row while the breathing marker
 * is hovered.
 */
#include "views/spectrum_tab_view.h"

#include "preferences/preferences_store.h"
#include "session/clinical_analysis_session.h"
#include "ui/clinical_theme.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/band_editor_column.h"
#include "views/breathing_spectrum_section.h"
#include "views/filled_box.h"
#include "views/power_spectrum_chart.h"
#include "views/styled_labels.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace rythmora {

namespace {

// The content resizes with the viewport and the horizontal bar is off, so the content always
// follows the viewport's width. Both backgrounds stay transparent so the tab's own background
// shows through.
QScrollArea *makeScroll(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// ---- Chart -----------------------------------------------------------------------------------

PowerSpectrumChartView::PowerSpectrumChartView(ClinicalAnalysisSession &session,
                                               PreferencesStore &preferences, QWidget *parent)
    : QWidget(parent), session_(session), preferences_(preferences), target_(session),
      controller_(target_, [this](SpectrumPointerCursor cursor) {
          // Set on the chart itself: leaving the chart brings back whatever lies beneath.
          setCursor(cursor == SpectrumPointerCursor::resizeLeftRight ? Qt::SizeHorCursor : Qt::ArrowCursor);
      }) {
    setObjectName(QStringLiteral("powerSpectrumChart"));
    // Tracking delivers move events without a pressed button; those drive the hover and the
    // cursor.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(localizedText("Power Spectral Density"));
    setAccessibleDescription(QStringLiteral("%1 · %2 · %3 · %4")
                                 .arg(localizedText("Frequency (Hz)"), localizedText("PSD (ms²/Hz)"),
                                      localizedText("Band"), localizedText("Cutoff (Hz)")));
    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        using P = ClinicalAnalysisSession::Property;
        // Kept layers were built from the old report or interaction, so any other change makes
        // them stale. An interaction change is left to updateForInteraction, which drops them
        // itself and may build new ones.
        if (p != P::spectralInteraction) kept_.reset();
        // The plot rectangle depends on the report's largest spectrum value, so it must be
        // recomputed before the repaint.
        if (p == P::report) updatePlotRect();
        if (p == P::report) update();
        if (p == P::spectralInteraction) updateForInteraction();
    });
    // Band colours are read at every paint; a change of them only needs one.
    connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        // Every preference change drops the kept layers, but only the four band colours call for a
        // repaint.
        kept_.reset();
        if (property == PreferenceProperty::spectralVlfColor ||
            property == PreferenceProperty::spectralLfColor ||
            property == PreferenceProperty::spectralHfColor ||
            property == PreferenceProperty::spectralVhfColor)
            update();
    });
}

PowerSpectrumChartView::~PowerSpectrumChartView() = default;

void PowerSpectrumChartView::updatePlotRect() {
    // A zero-sized widget leaves the previous plot rectangle, or none, in place.
    if (width() <= 0 || height() <= 0) return;
    // The bottom inset leaves room for the cursor inspection card under the plot.
    const SpectrumChartFrame frame =
        spectrumChartFrame(QRectF(rect()), automaticValueDomain(powerSpectrumValueMaximum(session_.report())),
                           {kPowerSpectrumTopInset, kCursorCardSpacing + cursorInspectionCardHeight()});
    controller_.setPlotRect(frame.geometry.plotRect());
}

void PowerSpectrumChartView::resizeEvent(QResizeEvent *event) {
    // Kept layers hold the old bounds; the paint would reject them anyway, and dropping them frees
    // them at once.
    kept_.reset();
    QWidget::resizeEvent(event);
    updatePlotRect();
}

void PowerSpectrumChartView::updateForInteraction() {
    kept_.reset();
    const SpectralInteractionState &now = session_.spectralInteraction();
    // Falls back to a full repaint when nothing was painted with a pointer area, or when more than
    // the read-out changed.
    if (!painted_ || !onlyReadoutDiffers(painted_->interaction, now)) return update();
    // A pointer move over the plot changes the read-out alone: only its old and new places are
    // painted again, so the rest of the chart is neither laid over the window nor flushed.
    KeptLayers kept{QRectF(rect()),
                    now,
                    ClinicalTheme::Spectral::currentBandColors(preferences_),
                    FormatLocale::current(),
                    {}};
    // Built without bands because the paint draws them from the cached band images.
    kept.layers = powerSpectrumChartLayers(kept.bounds, session_.report(), now, kept.colours, kept.locale,
                                           /*withBands=*/false);
    QRegion region;
    // The old area is repainted to erase the previous read-out and the new one to draw it.
    // toAlignedRect rounds outwards, so antialiased edges are covered.
    for (const QRectF &area : painted_->pointerArea + kept.layers.pointerArea)
        region += area.toAlignedRect();
    kept_ = std::move(kept);
    update(region);
}

void PowerSpectrumChartView::paintEvent(QPaintEvent *) {
    // Taken by this paint whether it fits or not: a kept set is never drawn twice.
    const std::optional<KeptLayers> kept = std::exchange(kept_, std::nullopt);
    // The kept layers are used only if the bounds, interaction, band colours and locale all still
    // equal what they were built from. Otherwise paintLayers builds fresh ones.
    const bool fits = kept && kept->bounds == QRectF(rect()) &&
                      kept->interaction == session_.spectralInteraction() &&
                      kept->colours == ClinicalTheme::Spectral::currentBandColors(preferences_) &&
                      kept->locale == FormatLocale::current();
    QPainter painter(this);
    const std::optional<QList<QRectF>> pointerArea = paintLayers(painter, fits ? &kept->layers : nullptr);
    // Cleared on every paint and set only when the raster path reports a pointer area. After a
    // non-raster or roomless paint, the next interaction change therefore repaints everything.
    painted_.reset();
    if (pointerArea) painted_ = Painted{session_.spectralInteraction(), *pointerArea};
}

// Leaves the kept layers and the painted state alone, so painting on another device does not
// disturb the widget's own partial updates.
void PowerSpectrumChartView::paintChart(QPainter &painter) const { paintLayers(painter); }

std::optional<QList<QRectF>>
PowerSpectrumChartView::paintLayers(QPainter &painter, const PowerSpectrumChartLayers *built) const {
    const ClinicalAnalysisReport &report = session_.report();
    const ClinicalTheme::Spectral::BandColors colours =
        ClinicalTheme::Spectral::currentBandColors(preferences_);
    // A painter without a device counts as ratio 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform t = painter.deviceTransform();
    // Kept bands only fit a raster painter that draws one to one at the device's pixel ratio.
    const bool oneToOne = t.type() <= QTransform::TxTranslate ||
                          (t.type() == QTransform::TxScale && t.m11() == dpr && t.m22() == dpr);
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster || !oneToOne) {
        // The band images are freed while this path is in use; the next raster paint draws them
        // again.
        bandLayers_.clear();
        plot::paintMarks(
            painter,
            powerSpectrumChart(QRectF(rect()), report, session_.spectralInteraction(), colours).marks,
            viewSymbolPainter());
        return std::nullopt;
    }
    std::optional<PowerSpectrumChartLayers> fresh;
    if (!built)
        fresh = powerSpectrumChartLayers(QRectF(rect()), report, session_.spectralInteraction(), colours,
                                         FormatLocale::current(), /*withBands=*/false);
    const PowerSpectrumChartLayers &layers = built ? *built : *fresh;
    plot::paintMarks(painter, layers.under, viewSymbolPainter());
    const plot::PlotGeometry &g = layers.frame.geometry;
    // The under marks are already painted. Returning none here also clears painted_, so the next
    // interaction change repaints fully.
    if (layers.over.empty()) return std::nullopt; // no room for a plot
    const QList<SpectralBandSlice> &slices = report.spectralBands();
    // Keeps one cached layer per slice, matched by index; layers past the slice count are dropped.
    bandLayers_.resize(slices.size());
    for (qsizetype i = 0; i < slices.size(); ++i) {
        const BandLayer &layer = bandLayer(i, slices[i], g, colours, dpr);
        // The bands go down before the over marks, so cutoffs and the read-out lie on top of them.
        painter.drawImage(layer.origin, layer.image);
    }
    // The clip comes first so every over mark is confined to the plot.
    plot::Marks over{plot::ClipMark{g.plotRect()}};
    over.insert(over.end(), layers.over.begin(), layers.over.end());
    plot::paintMarks(painter, over, viewSymbolPainter());
    return layers.pointerArea;
}

const PowerSpectrumChartView::BandLayer &
PowerSpectrumChartView::bandLayer(qsizetype index, const SpectralBandSlice &slice,
                                  const plot::PlotGeometry &g,
                                  const ClinicalTheme::Spectral::BandColors &colours, double dpr) const {
    // The cache is matched by index alone: if slices change order, each layer finds a different
    // slice and is drawn again.
    BandLayer &layer = bandLayers_[index];
    const QColor colour = ClinicalTheme::Spectral::color(slice.name, colours);
    const QRectF plotRect = g.plotRect();
    // Reused only when every input it was drawn from is equal; any difference draws it again.
    if (!layer.image.isNull() && layer.slice == slice && layer.colour == colour &&
        layer.plotRect == plotRect && layer.valueDomain == g.y().domain() && layer.dpr == dpr) {
        // Held from now on instead of an equal copy, so the next paint compares at once.
        layer.slice = slice;
        return layer;
    }
    const QRect area = plotRect.toAlignedRect();
    // The pixels of the band's previous drawing are drawn over: fresh memory costs a page fault per page.
    QImage image = std::move(layer.image);
    // The image is sized in device pixels. Example: a 300 × 200 area at ratio 1.5 needs 450 × 300.
    // A size or format mismatch allocates a new image.
    if (image.size() != area.size() * dpr || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical coordinates and drawImage places the image
    // at its logical size.
    image.setDevicePixelRatio(dpr);
    // Clears the previous band's pixels before this drawing.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Marks are in widget coordinates; shifting by the area's corner puts the plot at the
        // image's origin.
        painter.translate(-area.topLeft());
        plot::Marks marks{plot::ClipMark{plotRect}};
        for (plot::Mark &mark : powerSpectrumBandMarks(slice, g, colours))
            marks.push_back(std::move(mark));
        plot::paintMarks(painter, marks, viewSymbolPainter());
    }
    layer = BandLayer{slice, colour, plotRect, g.y().domain(), dpr, std::move(image), area.topLeft()};
    return layer;
}

void PowerSpectrumChartView::mousePressEvent(QMouseEvent *event) {
    // Other buttons go to the base class and start no drag.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The drag starts at the press itself, before any movement.
    pressPosition_ = event->position();
    // Sends the press as a drag change with equal start and current positions, so a press on a
    // cutoff grabs it before any movement.
    controller_.handleSpectrumDragChanged(*pressPosition_, event->position());
}

void PowerSpectrumChartView::mouseMoveEvent(QMouseEvent *event) {
    // A drag needs both a press recorded by this widget and the left button still held; any other
    // move is hover.
    if (pressPosition_ && (event->buttons() & Qt::LeftButton))
        controller_.handleSpectrumDragChanged(*pressPosition_, event->position());
    else
        controller_.handleSpectrumHoverActive(event->position());
}

void PowerSpectrumChartView::mouseReleaseEvent(QMouseEvent *event) {
    // A release of another button, or one without a recorded press, goes to the base class.
    if (event->button() != Qt::LeftButton || !pressPosition_) return QWidget::mouseReleaseEvent(event);
    pressPosition_.reset();
    controller_.handleSpectrumDragEnded(event->position());
}

void PowerSpectrumChartView::changeEvent(QEvent *event) {
    // Fonts, palette, language and style all shape the layers.
    kept_.reset();
    QWidget::changeEvent(event);
}

void PowerSpectrumChartView::leaveEvent(QEvent *event) {
    // The controller ignores this while a drag is under way.
    controller_.handleSpectrumHoverEnded();
    QWidget::leaveEvent(event);
}

// ---- Tab -------------------------------------------------------------------------------------

SpectrumTabView::SpectrumTabView(ClinicalAnalysisSession &session, PreferencesStore &preferences,
                                 QWidget *parent)
    : QWidget(parent), session_(session), preferences_(preferences) {
    setObjectName(QStringLiteral("spectrumTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Builds the arrangement for the starting size class, which sets titleRow_ and the breathing
    // slot.
    arrange();
    connect(&session_, &ClinicalAnalysisSession::changed, this, [this](ClinicalAnalysisSession::Property p) {
        using P = ClinicalAnalysisSession::Property;
        // The report decides the reduced-resolution notice, and the interaction state decides the
        // title fade.
        if (p == P::report || p == P::spectralInteraction) refreshTitleRow();
    });
    connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        if (property == PreferenceProperty::showRespirationAnalysis)
            setBreathingShown(preferences_.showRespirationAnalysis());
    });
}

void SpectrumTabView::setHorizontalSizeClass(std::optional<SizeClass> sizeClass) {
    const bool wasCompact = isCompactLayout();
    sizeClass_ = sizeClass;
    // Rebuilds only when compactness flips, not on every size-class change.
    if (wasCompact != isCompactLayout()) arrange();
}

// Called once per arrangement. It repoints titleRow_, degradedNotice_, titleOpacity_ and
// titleFade_ at the new section's widgets.
QWidget *SpectrumTabView::makePsdSection(QWidget *parent) {
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("psdChartSection"));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    titleRow_ = new QWidget(section);
    titleRow_->setObjectName(QStringLiteral("psdChartHeader"));
    auto *row = new QHBoxLayout(titleRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(makeStyledLabel(localizedText("Power Spectral Density"),
                                   textFont(TextStyle::subheadline, QFont::DemiBold), primaryForeground(),
                                   titleRow_));
    row->addStretch(1);
    degradedNotice_ = new FilledBox(titleRow_);
    degradedNotice_->setObjectName(QStringLiteral("degradedResolutionNotice"));
    degradedNotice_->setShape(FilledBox::Shape::capsule);
    degradedNotice_->setFill(withOpacity(secondaryForeground(), 0.12));
    degradedNotice_->setPadding(QMargins(8, 3, 8, 3));
    degradedNotice_->setToolTip(
        localizedText("Recordings under 256s have reduced frequency resolution for LF/VLF discrimination."));
    auto *notice = new QHBoxLayout(degradedNotice_);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(4);
    const QFont caption2 = textFont(TextStyle::caption2);
    notice->addWidget(
        new SymbolLabel(QStringLiteral("info.circle"), caption2, secondaryForeground(), degradedNotice_));
    notice->addWidget(makeStyledLabel(localizedText("Duration < 4 min: reduced spectral resolution"),
                                      caption2, secondaryForeground(), degradedNotice_));
    row->addWidget(degradedNotice_);
    titleOpacity_ = new QGraphicsOpacityEffect(titleRow_);
    // Starts at the current target, so a row rebuilt by arrange shows the settled opacity without
    // fading.
    titleOpacity_->setOpacity(titleTargetOpacity_);
    titleRow_->setGraphicsEffect(titleOpacity_);
    // The effect and the animation are parented to the title row, so they are destroyed along with
    // it.
    titleFade_ = new QPropertyAnimation(titleOpacity_, "opacity", titleRow_);
    titleFade_->setDuration(titleFadeMilliseconds);
    titleFade_->setEasingCurve(QEasingCurve::InOutQuad);
    stack->addWidget(titleRow_);

    stack->addWidget(new PowerSpectrumChartView(session_, preferences_, section), 1);
    // The target opacity is unchanged here, so this only sets the notice's visibility.
    refreshTitleRow();
    return section;
}

void SpectrumTabView::arrange() {
    QWidget *previous = arrangement_;
    if (previous) {
        // Off the tab at once; deleted once the event that led here is over.
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    // The old breathing section belongs to the old arrangement and goes with it. Clearing the
    // pointer lets setBreathingShown add a new one to the new slot.
    breathingSection_ = nullptr;

    QWidget *arrangement = nullptr;
    // Created without a parent; the layout or scroll area it joins takes ownership.
    auto *editor = new BandEditorColumn(session_, preferences_);
    // Compact puts the chart, the breathing slot and the editor in one vertical scroll. Regular
    // puts the chart and breathing slot in a left column beside a fixed-width scrolled editor.
    if (isCompactLayout()) {
        auto *content = new QWidget;
        auto *stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        QWidget *psd = makePsdSection(content);
        psd->setMinimumHeight(compactChartMinimumHeight);
        stack->addWidget(psd);
        breathingSlot_ = new QVBoxLayout;
        breathingSlot_->setContentsMargins(0, 0, 0, 0);
        stack->addLayout(breathingSlot_);
        stack->addWidget(editor);
        stack->addStretch(1);
        QScrollArea *scroll = makeScroll(content, this);
        scroll->setObjectName(QStringLiteral("spectrumCompactStack"));
        arrangement = scroll;
    } else {
        arrangement = new QWidget(this);
        arrangement->setObjectName(QStringLiteral("spectrumRegularRow"));
        auto *row = new QHBoxLayout(arrangement);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto *left = new QWidget(arrangement);
        left->setObjectName(QStringLiteral("spectrumLeftColumn"));
        auto *column = new QVBoxLayout(left);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // The spectrum takes every point the breathing section, sized to its content, leaves.
        column->addWidget(makePsdSection(left), 1);
        breathingSlot_ = new QVBoxLayout;
        breathingSlot_->setContentsMargins(0, 0, 0, 0);
        column->addLayout(breathingSlot_, 0);
        row->addWidget(left, 1);
        QScrollArea *scroll = makeScroll(editor, arrangement);
        scroll->setObjectName(QStringLiteral("bandEditorScroll"));
        scroll->setFixedWidth(bandEditorWidth);
        row->addWidget(scroll);
    }
    layout()->addWidget(arrangement);
    arrangement->show();
    arrangement_ = arrangement;
    // Puts the breathing section back if the preference is on.
    setBreathingShown(preferences_.showRespirationAnalysis());
}

void SpectrumTabView::setBreathingShown(bool shown) {
    // Does nothing when the section's presence already matches the request.
    if (shown == !breathingSection_.isNull()) return;
    if (!shown) {
        // Deleting through the QPointer also nulls it, so the next call sees no section.
        delete breathingSection_.data();
        return;
    }
    auto *section = new BreathingSpectrumSection(session_, isCompactLayout());
    breathingSlot_->addWidget(section);
    breathingSection_ = section;
    fitBreathingChart();
}

void SpectrumTabView::fitBreathingChart() {
    // The compact stack scrolls, so only the regular layout sizes the breathing chart.
    if (!breathingSection_ || isCompactLayout()) return;
    // Example: a tab 800 high gives an ideal breathing chart height of lround(0.3 × 800) = 240.
    breathingSection_->setChartIdealHeight(static_cast<int>(std::lround(breathingChartShare * height())));
}

void SpectrumTabView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitBreathingChart();
}

void SpectrumTabView::refreshTitleRow() {
    // Signals may arrive before the first section exists.
    if (!titleRow_) return;
    degradedNotice_->setVisible(session_.report().frequencyDomain().isDegradedResolution);
    const double target = session_.spectralInteraction().isHoveringRespiration ? 0.0 : 1.0;
    // An unchanged target leaves a running fade alone, so repeated hover updates do not restart
    // it.
    if (target == titleTargetOpacity_) return;
    titleTargetOpacity_ = target;
    titleFade_->stop();
    // Starts from the current opacity, so a reversal mid-fade continues from where it was instead
    // of jumping.
    titleFade_->setStartValue(titleOpacity_->opacity());
    titleFade_->setEndValue(target);
    titleFade_->start();
}

} // namespace rythmora
