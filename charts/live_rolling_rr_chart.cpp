#include "charts/live_rolling_rr_chart.h"

#include "charts/chart_style.h"

#include "ui/formatting.h"
#include "ui/symbols.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPushButton>

namespace rythmora {

namespace {

constexpr int kHoverAnimationMs = 120;

Qt::CursorShape cursorShape(ChartCursor cursor) {
    switch (cursor) {
    case ChartCursor::arrow:
        return Qt::ArrowCursor;
    case ChartCursor::crosshair:
        return Qt::CrossCursor;
    case ChartCursor::pointingHand:
        return Qt::PointingHandCursor;
    case ChartCursor::resizeLeftRight:
        return Qt::SizeHorCursor;
    case ChartCursor::closedHand:
        return Qt::ClosedHandCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

LiveRollingRRChart::LiveRollingRRChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("liveRollingRRChart"));
    gestures_ = new plot::PointerGestureSource(this);

    badge_ = new BPMBadge(this);
    badge_->hide();

    hoverAnimation_.setStartValue(0.0);
    hoverAnimation_.setEndValue(1.0);
    hoverAnimation_.setDuration(kHoverAnimationMs);
    hoverAnimation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this] { update(); });

    interaction_.setRequests({
        .addMarker = [this](double t) { emit addMarkerRequested(t); },
        .updateMarker = [this](const QUuid &id,
                               const QString &label) { emit updateMarkerRequested(id, label); },
        .removeMarker = [this](const QUuid &id) { emit removeMarkerRequested(id); },
    });
    gestures_->setHandlers({
        .hover =
            [this](QPointF p) {
                const ChartCursor cursor = interaction_.hover(p);
                setHovered(interaction_.state().hoveredMarkerID);
                applyCursor(cursor);
            },
        .hoverEnded =
            [this] {
                applyCursor(interaction_.hoverEnded());
                setHovered(std::nullopt);
            },
        .click = [this](QPointF p) { interaction_.click(p, gestures_->clock()()); },
        .doubleClick =
            [this](QPointF p) {
                interaction_.doubleClick(p, gestures_->clock()());
                syncPresentations();
            },
        .contextMenu =
            [this](QPointF p) {
                const QList<LiveContextMenuItem> items = interaction_.contextMenuItems();
                if (items.isEmpty()) return;
                auto *menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("liveChartContextMenu"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                for (const LiveContextMenuItem &item : items) {
                    QAction *action = menu->addAction(symbolIcon(item.label.systemImage), item.label.title);
                    action->setObjectName(item.action == LiveContextMenuItem::Action::editMarker
                                              ? QStringLiteral("editMarkerAction")
                                              : QStringLiteral("deleteMarkerAction"));
                    const ChronogramMarker marker = item.marker;
                    const auto kind = item.action;
                    connect(action, &QAction::triggered, this, [this, marker, kind] {
                        if (kind == LiveContextMenuItem::Action::editMarker)
                            interaction_.editMarker(marker);
                        else
                            interaction_.requestDeletion(marker);
                        syncPresentations();
                    });
                }
                menu_ = menu;
                menu->popup(mapToGlobal(p.toPoint()));
            },
    });
    relayout();
}

LiveRollingRRChart::~LiveRollingRRChart() {
    // The gesture source and the presentations call back into this chart (QWidget's destructor
    // still sends a leave and a hide); they must go while the chart is still whole.
    delete gestures_;
    gestures_ = nullptr;
    for (QWidget *w : {static_cast<QWidget *>(popover_.data()), static_cast<QWidget *>(deleteAlert_.data()),
                       static_cast<QWidget *>(menu_.data())})
        if (w) {
            w->disconnect(this);
            delete w;
        }
}

void LiveRollingRRChart::setInput(LiveChartInput input) {
    interaction_.setInput(std::move(input));
    relayout();
    // An editor stays only while its marker's flag is drawn: without the flag there is nothing to
    // hold its popover, and clicks would stay blocked by an editor no one can see.
    if (const auto &edited = interaction_.state().markerBeingEdited;
        edited && !liveMarkerFlag(*edited, interaction_.layout())) {
        if (popover_)
            popover_->close();
        else
            interaction_.editorClosed(edited->id);
    }
    update();
}

void LiveRollingRRChart::setClock(Clock clock) { gestures_->setClock(std::move(clock)); }

plot::Marks LiveRollingRRChart::marks() const {
    return buildLiveChartMarks(interaction_.input(), interaction_.state(), interaction_.layout(),
                               [this](const QUuid &id) { return emphasis(id); });
}

void LiveRollingRRChart::relayout() {
    interaction_.setLayout(layoutLiveChart(size(), interaction_.input()));
    placeBadge();
}

void LiveRollingRRChart::placeBadge() {
    const int64_t bpm = interaction_.input().instantaneousBPM;
    if (bpm < 1) {
        badge_->hide();
        return;
    }
    badge_->setInput({bpm, localizedText("Instant"), QStringLiteral("waveform.path.ecg"),
                      chartstyle::orange(),
                      /*isPulsingAnimated=*/false});
    const QRectF chart = interaction_.layout().chartRect;
    badge_->move(static_cast<int>(chart.right() - badge_->width()), static_cast<int>(chart.top()));
    badge_->show();
}

void LiveRollingRRChart::applyCursor(ChartCursor cursor) { setCursor(cursorShape(cursor)); }

void LiveRollingRRChart::setHovered(std::optional<QUuid> id) {
    if (id == emphasized_) return;
    deemphasized_ = emphasized_;
    emphasized_ = id;
    hoverAnimation_.stop();
    hoverAnimation_.start();
    update();
}

double LiveRollingRRChart::emphasis(const QUuid &id) const {
    const double p = hoverAnimation_.state() == QAbstractAnimation::Running
                         ? hoverAnimation_.currentValue().toDouble()
                         : 1.0;
    if (emphasized_ == id) return p;
    if (deemphasized_ == id) return 1.0 - p;
    return 0.0;
}

void LiveRollingRRChart::syncPresentations() {
    const LiveChartViewState &state = interaction_.state();
    if (state.markerBeingEdited && !popover_) openEditor(*state.markerBeingEdited);
    if (!state.markerBeingEdited && popover_) popover_->close();
    if (state.markerPendingDeletion && !deleteAlert_) openDeleteConfirmation(*state.markerPendingDeletion);
    update();
}

void LiveRollingRRChart::openEditor(const ChronogramMarker &marker) {
    // Where its flag is drawn, among the others.
    std::optional<plot::AnnotationMark> flag;
    for (const auto &placed : liveMarkerFlags(interaction_.input(), interaction_.layout(),
                                              [this](const QUuid &id) { return emphasis(id); }))
        if (placed.first == marker.id) flag = placed.second;
    if (!flag) {
        interaction_.editorClosed(marker.id);
        return;
    }
    const QUuid id = marker.id;
    auto *popover = new MarkerEditorPopover(
        marker, MarkerEditorMode::edit, editorFactory_,
        [this, id](const QString &label) { interaction_.saveEdit(id, label); }, this);
    connect(popover, &MarkerEditorPopover::closed, this, [this, id] {
        // A closed popover is deleted later; the next editor must not take it for an open one.
        popover_ = nullptr;
        interaction_.editorClosed(id);
        update();
    });
    popover_ = popover;
    const QRect anchor = plot::annotationFrame(*flag).toAlignedRect();
    popover->showAnchored(QRect(mapToGlobal(anchor.topLeft()), anchor.size()));
}

void LiveRollingRRChart::openDeleteConfirmation(const ChronogramMarker &marker) {
    const DeleteMarkerAlert alert = makeDeleteMarkerAlert(this, marker);
    QMessageBox *box = alert.box;
    QPushButton *remove = alert.confirm;
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        deleteAlert_ = nullptr;
        if (box->clickedButton() == remove)
            interaction_.confirmDeletion();
        else
            interaction_.cancelDeletion();
        syncPresentations();
    });
    deleteAlert_ = box;
    box->open();
}

void LiveRollingRRChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    plot::paintMarks(painter, marks(), chartstyle::symbolPainter());
}

void LiveRollingRRChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace rythmora
