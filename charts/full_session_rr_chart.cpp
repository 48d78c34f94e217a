/*
 * A widget that draws the full-record chronogram and turns pointer gestures into edits of a
 * ClinicalAnalysisSession, with the session's state held by interaction_. Gestures arrive on an
 * overlay over the plot; their positions are shifted into chart coordinates and handed to
 * interaction_, and afterPointerEvent then brings the emphasis animations, the cursor, the marker
 * editor and the delete confirmation in line with the new state. Session changes refresh series_
 * before relayout, because the layout is computed from the series. Painting either draws every
 * mark as vectors or puts the under and over layers around two kept images, the raw trace and the
 * series, each redrawn only when its source no longer compares equal.
 */
#include "charts/full_session_rr_chart.h"

#include "ui/formatting.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

namespace rythmora {

namespace {

// Durations handed to hover_ and drag_ at construction; those objects give the per-marker emphasis
// values that marks() and render() read.
constexpr int kHoverAnimationMs = 120;
constexpr int kDragAnimationMs = 150;

// Adapter with the signature plot::paintMarks takes for drawing symbols.
void drawSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color) {
    paintSymbol(painter, name, box, color);
}

} // namespace

FullSessionRRChart::FullSessionRRChart(ClinicalAnalysisSession &session, ChartMetric metric,
                                       bool isMarkerPlacementArmed, QWidget *parent)
    : RecordChartWidget(parent), interaction_(session), metric_(metric), presentations_(this),
      hover_(this, kHoverAnimationMs), drag_(this, kDragAnimationMs) {
    setObjectName(QStringLiteral("fullSessionRRChart"));
    interaction_.setMarkerPlacementArmed(isMarkerPlacementArmed);
    // When the interaction ends placement on its own, the owner learns of it through
    // markerPlacementArmedChanged(false), and the placement hint goes with the repaint.
    interaction_.setPlacementDisarmed([this] {
        emit markerPlacementArmedChanged(false);
        update();
    });

    resetButton_ = new QToolButton(this);
    resetButton_->setObjectName(QStringLiteral("resetAnalysisWindowButton"));
    resetButton_->setAutoRaise(true);
    resetButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resetButton_->setFont(textFont(TextStyle::caption2));
    resetButton_->setText(localizedText("Reset"));
    // The icon's side follows the caption font's ascent, so the icon stands as tall as the
    // button's text.
    const int iconSide = QFontMetrics(resetButton_->font()).ascent();
    resetButton_->setIconSize(QSize(iconSide, iconSide));
    resetButton_->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise")));
    resetButton_->setToolTip(localizedText("Restore the full recording as analysis basis"));
    resetButton_->setCursor(Qt::ArrowCursor);
    // Hidden until relayout finds a reset button rectangle in the layout, which it gets only with
    // an applied window.
    resetButton_->hide();
    // Clearing the range makes the session emit changed, so the chart's refresh comes through
    // sessionChanged and not from this lambda.
    connect(resetButton_, &QToolButton::clicked, this,
            [this] { interaction_.session().setAnalysisRange(std::nullopt); });

    connect(&session, &ClinicalAnalysisSession::changed, this, &FullSessionRRChart::sessionChanged);

    // The pointer is taken by a layer over the plot and its axes, as the chart's overlay; the
    // header and the window row above it take none. Positions are turned into the chart's own.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("chronogramInteractionOverlay"));
    gestures_ = new plot::PointerGestureSource(overlay_);
    // Overlay positions become chart positions by adding the overlay's offset: with the overlay at
    // (0, 60), a pointer at (10, 5) reaches interaction_ as (10, 65).
    const auto at = [this](QPointF p) { return p + QPointF(overlay_->pos()); };
    const auto dragAt = [at](const plot::DragValue &v) {
        return plot::DragValue{at(v.startLocation), at(v.location)};
    };
    // Each handler calls interaction_ first and then afterPointerEvent, so the cursor, animations
    // and popovers see the state the gesture left; longPressBegan and contextMenu skip that
    // follow-up.
    gestures_->setHandlers({
        .hover =
            [this, at](QPointF p) {
                interaction_.hover(at(p));
                afterPointerEvent();
            },
        .hoverEnded =
            [this] {
                interaction_.hoverEnded();
                afterPointerEvent();
            },
        .click =
            [this, at](QPointF p) {
                interaction_.click(at(p));
                afterPointerEvent();
            },
        .doubleClick =
            [this, at](QPointF p) {
                interaction_.doubleClick(at(p));
                afterPointerEvent();
            },
        .dragChanged =
            [this, dragAt](const plot::DragValue &value) {
                interaction_.windowDragChanged(dragAt(value));
                afterPointerEvent();
            },
        .dragEnded =
            [this, dragAt](const plot::DragValue &value) {
                interaction_.windowDragEnded(dragAt(value));
                afterPointerEvent();
            },
        .longPressBegan = [this](QPointF) { interaction_.markerDragChanged(std::nullopt); },
        .longPressDragChanged =
            [this, dragAt](const plot::DragValue &value) {
                interaction_.markerDragChanged(dragAt(value));
                afterPointerEvent();
            },
        .longPressDragEnded =
            [this, dragAt](const plot::DragValue &value) {
                interaction_.markerDragEnded(dragAt(value));
                afterPointerEvent();
            },
        .contextMenu = [this, at](QPointF p) { openContextMenu(at(p).toPoint()); },
        .cancelled =
            [this] {
                interaction_.gestureCancelled();
                afterPointerEvent();
            },
    });

    // Series before layout: layoutChronogram reads series_ for its domains and ticks.
    refreshSeries();
    relayout();
}

FullSessionRRChart::~FullSessionRRChart() {
    // The gesture source calls back into this chart; it goes before the chart's state does.
    delete gestures_;
    gestures_ = nullptr;
}

// Nothing happens for the metric already shown; any other metric changes both the series values
// and the axes, so series and layout are rebuilt.
void FullSessionRRChart::setMetric(ChartMetric metric) {
    if (metric == metric_) return;
    metric_ = metric;
    refreshSeries();
    relayout();
    update();
}

void FullSessionRRChart::setMarkerPlacementArmed(bool armed) {
    if (armed == interaction_.isMarkerPlacementArmed()) return;
    interaction_.setMarkerPlacementArmed(armed);
    update();
}

void FullSessionRRChart::setClock(Clock clock) { gestures_->setClock(std::move(clock)); }

void FullSessionRRChart::sessionChanged(ClinicalAnalysisSession::Property property) {
    using P = ClinicalAnalysisSession::Property;
    // The chart draws the report, the window and the markers only: the spectrum's pointer and
    // cutoffs leave it as it is.
    if (property != P::report && property != P::analysisRange && property != P::markers) return;
    // Only the report and the range feed chronogramSeries; a markers change keeps the series and
    // redoes the layout alone.
    if (property == P::report || property == P::analysisRange) refreshSeries();
    // Markers change the legend, which may change the header's height.
    relayout();
    update();
}

void FullSessionRRChart::refreshSeries() { series_ = chronogramSeries(interaction_.session(), metric_); }

// Markers and view state are not part of the source: the series layer holds data marks only, so
// hovering or dragging never invalidates it.
bool FullSessionRRChart::LayerSource::operator==(const LayerSource &other) const {
    // Lists that share their data compare at once; a report analysed anew compares value by value.
    return dpr == other.dpr && metric == other.metric && plotRect == other.plotRect && range == other.range &&
           series.xDomain == other.series.xDomain && series.yDomain == other.series.yDomain &&
           series.beatTimes == other.series.beatTimes && beats == other.beats && segments == other.segments;
}

// The dpr is 1 here; seriesLayer overwrites it with the painter's ratio before comparing. Without
// a plot the rectangle is empty.
FullSessionRRChart::LayerSource FullSessionRRChart::layerSource() const {
    const ClinicalAnalysisSession &session = interaction_.session();
    return {session.report().beats(),
            session.report().rawArtifactSegments(),
            session.analysisRange(),
            series_,
            metric_,
            layout_.plot ? layout_.plot->plotRect() : QRectF(),
            1};
}

// The interaction gets the same plot geometry the marks are drawn with, so hit tests match what is
// on screen, and the overlay is sized to the chart area so it takes no pointer over the header.
void FullSessionRRChart::relayout() {
    layout_ = layoutChronogram(size(), interaction_.session(), metric_, series_, resetButton_->sizeHint());
    interaction_.setPlot(layout_.plot);
    overlay_->setGeometry(layout_.chartRect.toAlignedRect());
    if (layout_.resetButtonRect) {
        resetButton_->setGeometry(layout_.resetButtonRect->toAlignedRect());
        resetButton_->show();
    } else {
        resetButton_->hide();
    }
}

// The full mark list, with the emphasis closures reading the current animated values of hover_ and
// drag_ for each marker.
plot::Marks FullSessionRRChart::marks() const {
    return buildChronogramMarks(interaction_.session(), metric_, series_, interaction_.state(), layout_,
                                interaction_.isMarkerPlacementArmed(),
                                {[this](const QUuid &id) { return hover_.of(id); },
                                 [this](const QUuid &id) { return drag_.of(id); }});
}

void FullSessionRRChart::render(QPainter &painter) const {
    // A painter without a device counts as ratio 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform t = painter.deviceTransform();
    // The kept series only fit a painter that draws one to one at the device's pixel ratio.
    const bool oneToOne = t.type() <= QTransform::TxTranslate ||
                          (t.type() == QTransform::TxScale && t.m11() == dpr && t.m22() == dpr);
    // Only screens and images keep a drawn layer; the PDF gets every series as vectors.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // No plot, a non-raster engine such as PDF output, or a transformed painter: everything is
    // painted as vectors in one pass, with no kept images.
    if (!layout_.plot || !raster || !oneToOne) {
        plot::paintMarks(painter, marks(), &drawSymbol);
        return;
    }
    // withData false leaves the series out of the layers; they come from the kept images instead.
    const ChronogramLayers layers = buildChronogramLayers(
        interaction_.session(), metric_, series_, interaction_.state(), layout_,
        interaction_.isMarkerPlacementArmed(),
        {[this](const QUuid &id) { return hover_.of(id); }, [this](const QUuid &id) { return drag_.of(id); }},
        /*withData=*/false);
    plot::paintMarks(painter, layers.under, &drawSymbol);
    // The raw trace image covers the whole plot; drawing it once per area under that area's clip
    // shows it only on either side of the applied window.
    if (const QList<QRectF> areas = chronogramRawTraceAreas(interaction_.session(), layout_);
        !areas.isEmpty()) {
        const QImage &raw = rawTraceLayer(dpr);
        painter.save();
        for (const QRectF &area : areas) {
            painter.setClipRect(area);
            // Placed at the aligned top-left of the plot, the same origin the image was drawn from
            // in rawTraceLayer.
            painter.drawImage(QPointF(layout_.plot->plotRect().toAlignedRect().topLeft()), raw);
        }
        painter.restore();
    }
    const QImage &series = seriesLayer(dpr);
    // A plot with no area gives a null image, and nothing is drawn for the series.
    if (!series.isNull()) painter.drawImage(seriesLayerOrigin_, series);
    plot::paintMarks(painter, layers.over, &drawSymbol);
}

// Redraws the series image only when its source differs from the one it was drawn for; otherwise
// the kept image is returned as is.
const QImage &FullSessionRRChart::seriesLayer(double dpr) const {
    LayerSource source = layerSource();
    source.dpr = dpr;
    if (!seriesLayer_.isNull() && source == seriesLayerSource_) {
        // Held from now on instead of equal copies, so the next paint compares at once.
        seriesLayerSource_ = std::move(source);
        return seriesLayer_;
    }
    const QRectF plotRect = layout_.plot->plotRect();
    const QRect area = plotRect.toAlignedRect();
    // The pixels of the drawing it replaces are drawn over: fresh memory costs a page fault per page.
    QImage layer = std::exchange(seriesLayer_, QImage());
    // The kept pixels are reused when size and format fit: a 400×200 plot at dpr 2 needs an
    // 800×400 image.
    if (layer.size() != area.size() * dpr || layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer = QImage(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        // The shift puts the plot's aligned top-left at the image origin; the clip keeps points
        // and lines inside the plot.
        painter.translate(-area.topLeft());
        painter.setClipRect(plotRect);
        plot::paintMarks(painter,
                         buildChronogramDataMarks(interaction_.session(), metric_, series_, layout_,
                                                  /*withRawTraces=*/false),
                         &drawSymbol);
    }
    seriesLayer_ = std::move(layer);
    seriesLayerSource_ = std::move(source);
    // render draws the image at this origin, matching the shift used while drawing it.
    seriesLayerOrigin_ = area.topLeft();
    return seriesLayer_;
}

// The analysis range and the beats are left out: the raw trace covers the whole record and the
// window is applied by clipping when painting.
bool FullSessionRRChart::RawTraceSource::operator==(const RawTraceSource &other) const {
    return dpr == other.dpr && metric == other.metric && plotRect == other.plotRect &&
           series.xDomain == other.series.xDomain && series.yDomain == other.series.yDomain &&
           intervals == other.intervals && times == other.times;
}

const QImage &FullSessionRRChart::rawTraceLayer(double dpr) const {
    const ClinicalAnalysisSession &session = interaction_.session();
    RawTraceSource source{session.rawRRIntervals(),
                          session.beatTimesSeconds(),
                          series_,
                          metric_,
                          layout_.plot->plotRect(),
                          dpr};
    // Keeping the new source, as in seriesLayer, lets the next paint compare shared lists at once.
    if (!rawTraceLayer_.isNull() && source == rawTraceSource_) {
        rawTraceSource_ = std::move(source);
        return rawTraceLayer_;
    }
    const QRectF plotRect = layout_.plot->plotRect();
    const QRect area = plotRect.toAlignedRect();
    // A fresh image each time; the raw trace is redrawn only when the record, metric, domains,
    // plot or ratio change.
    QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.translate(-area.topLeft());
        // The clip mark comes first so the trace cannot draw outside the plot.
        plot::paintMarks(painter, {plot::ClipMark{plotRect}, chronogramRawTrace(session, metric_, layout_)},
                         &drawSymbol);
    }
    rawTraceLayer_ = std::move(layer);
    rawTraceSource_ = std::move(source);
    return rawTraceLayer_;
}

// Order matters: animations and cursor follow the state first, then popovers open or close, which
// may change the state once more before the repaint.
void FullSessionRRChart::afterPointerEvent() {
    hover_.follow(interaction_.state().hoveredMarkerID);
    drag_.follow(interaction_.state().draggingMarkerID);
    applyCursor();
    syncPresentations();
    update();
}

void FullSessionRRChart::applyCursor() { setCursor(chartCursorShape(interaction_.cursor())); }

void FullSessionRRChart::syncPresentations() {
    const FullChartViewState &state = interaction_.state();
    // An editor open on another marker closes first; its closing may change the state.
    MarkerEditorPopover *popover = presentations_.popover();
    // An open editor closes when the state no longer edits any marker or edits another one.
    if (popover &&
        (!state.markerBeingEdited || state.markerBeingEdited->id != presentations_.popoverMarkerID())) {
        popover->close();
        // Nothing opens in this pass, since closing may change the state; a later sync opens what
        // the state then asks for.
        return;
    }
    // An editor or alert opens only when none is shown, so repeated syncs never stack them.
    if (state.markerBeingEdited && !popover) openEditor(*state.markerBeingEdited);
    if (state.markerPendingDeletion && !presentations_.deleteAlert())
        openDeleteConfirmation(*state.markerPendingDeletion);
    update();
}

void FullSessionRRChart::openEditor(const ChronogramMarker &marker) {
    const FullChartViewState &state = interaction_.state();
    // A marker that is the state's draft opens the editor in create mode; any other opens it in
    // edit mode.
    const bool isDraft = state.draftMarker && state.draftMarker->id == marker.id;
    // Where its flag is drawn, among the others.
    std::optional<plot::AnnotationMark> flag;
    // Flags are placed among all displayed markers, without emphasis, so the editor anchors where
    // the flag sits next to the others.
    for (const auto &placed : chronogramMarkerFlags(displayedMarkers(interaction_.session(), state), layout_))
        if (placed.first == marker.id) flag = placed.second;
    // The flag is missing when the marker's time lies outside the plot or its flag found no room.
    if (!flag) {
        // Without its flag there is nothing to hold the editor; a draft goes with it.
        interaction_.editorDismissed(marker.id);
        update();
        return;
    }
    const QUuid id = marker.id;
    presentations_.openEditor(
        marker, isDraft ? MarkerEditorMode::create : MarkerEditorMode::edit, editorFactory_,
        [this, marker](const QString &label) {
            interaction_.saveMarkerEdit(label, marker);
            update();
        },
        plot::annotationFrame(*flag),
        [this, id] {
            interaction_.editorDismissed(id);
            syncPresentations();
        });
}

void FullSessionRRChart::openDeleteConfirmation(const ChronogramMarker &marker) {
    presentations_.openDeleteConfirmation(marker, [this, marker](bool confirmed) {
        // The pending deletion is dismissed whether or not it was confirmed, and the sync then
        // drops the alert state.
        if (confirmed) interaction_.deleteMarkerConfirmed(marker);
        interaction_.deletionDismissed();
        syncPresentations();
    });
}

void FullSessionRRChart::openContextMenu(QPoint at) {
    const QList<ChronogramMenuItem> items = interaction_.contextMenuItems();
    // With no items for the current state, no menu opens.
    if (items.isEmpty()) return;
    presentations_.openContextMenu(QStringLiteral("chronogramContextMenu"), at, [this, &items](QMenu &menu) {
        for (const ChronogramMenuItem &item : items) {
            QAction *action = menu.addAction(symbolIcon(item.label.systemImage), item.label.title);
            switch (item.action) {
            case ChronogramMenuItem::Action::editMarker:
                action->setObjectName(QStringLiteral("editMarkerAction"));
                break;
            case ChronogramMenuItem::Action::deleteMarker:
                action->setObjectName(QStringLiteral("deleteMarkerAction"));
                break;
            case ChronogramMenuItem::Action::addMarker:
                action->setObjectName(QStringLiteral("addMarkerAction"));
                break;
            }
            // Each action's lambda copies its item, so it holds after the items list is gone.
            connect(action, &QAction::triggered, this, [this, item] {
                switch (item.action) {
                case ChronogramMenuItem::Action::editMarker:
                    interaction_.editMarker(*item.marker);
                    break;
                case ChronogramMenuItem::Action::deleteMarker:
                    interaction_.requestDeletion(*item.marker);
                    break;
                case ChronogramMenuItem::Action::addMarker:
                    interaction_.beginDraftMarker(item.time);
                    break;
                }
                syncPresentations();
            });
        }
    });
}

// Painting goes through render, which also handles painters that are not the screen, such as the
// PDF.
void FullSessionRRChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    render(painter);
}

void FullSessionRRChart::resizeEvent(QResizeEvent *event) {
    // The base class handles the resize first; the layout then follows the new size.
    RecordChartWidget::resizeEvent(event);
    relayout();
}

// Every chart the factory builds gets the same editor factory before it is returned, so it is set
// before any editor can open.
RecordChartFactory fullSessionRRChartFactory(MarkerEditorFactory editorFactory) {
    return [editorFactory](ClinicalAnalysisSession &session, ChartMetric metric, bool armed,
                           QWidget *parent) -> RecordChartWidget * {
        auto *chart = new FullSessionRRChart(session, metric, armed, parent);
        chart->setMarkerEditorFactory(editorFactory);
        return chart;
    };
}

} // namespace rythmora
