/*
 * Connects a LiveChartInteraction to a pointer gesture source, to Qt signals and to the marker
 * presentations. Each gesture goes to the interaction, which updates the view state and may call
 * one of its requests; each request only emits the matching signal. After gestures that can open
 * an editor or a confirmation, syncPresentations brings the popover and the alert in line with
 * that state. A new input or a new size recomputes the layout and moves the badge, and painting
 * draws the marks built from input, state, layout and the hover animation.
 */
#include "charts/live_rolling_rr_chart.h"

#include "charts/chart_style.h"

#include "ui/formatting.h"
#include "ui/symbols.h"

#include <QPainter>

namespace rythmora {

namespace {

// Passed to MarkerEmphasisAnimation as the duration of one grow-and-shrink step.
constexpr int kHoverAnimationMs = 120;

} // namespace

LiveRollingRRChart::LiveRollingRRChart(QWidget *parent)
    : QWidget(parent), presentations_(this), hover_(this, kHoverAnimationMs) {
    setObjectName(QStringLiteral("liveRollingRRChart"));
    // Parented to the chart but deleted by hand in the destructor before the chart's own teardown.
    gestures_ = new plot::PointerGestureSource(this);

    badge_ = new BPMBadge(this);
    // Stays hidden until placeBadge sees a rate of at least 1.
    badge_->hide();

    // The interaction never edits markers; each request becomes a signal, and the owner answers
    // with a new input.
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
                // Reads the hovered id after hover has set it, so the animation follows the marker
                // the cursor just picked.
                hover_.follow(interaction_.state().hoveredMarkerID);
                applyCursor(cursor);
            },
        .hoverEnded =
            [this] {
                applyCursor(interaction_.hoverEnded());
                // Both the previous marker and no current one fade together.
                hover_.follow(std::nullopt);
            },
        .click = [this](QPointF p) { interaction_.click(p, gestures_->clock()()); },
        .doubleClick =
            [this](QPointF p) {
                interaction_.doubleClick(p, gestures_->clock()());
                // A double click may set markerBeingEdited, and only the sync turns that into an
                // open popover.
                syncPresentations();
            },
        .contextMenu =
            [this](QPointF p) {
                const QList<LiveContextMenuItem> items = interaction_.contextMenuItems();
                // No menu at all when the interaction offers no items.
                if (items.isEmpty()) return;
                // Capturing items by reference holds only because openContextMenu calls this
                // builder before it returns.
                presentations_.openContextMenu(
                    QStringLiteral("liveChartContextMenu"), p.toPoint(), [this, &items](QMenu &menu) {
                        for (const LiveContextMenuItem &item : items) {
                            QAction *action =
                                menu.addAction(symbolIcon(item.label.systemImage), item.label.title);
                            action->setObjectName(item.action == LiveContextMenuItem::Action::editMarker
                                                      ? QStringLiteral("editMarkerAction")
                                                      : QStringLiteral("deleteMarkerAction"));
                            // The marker and kind are copied, because items is gone by the time an
                            // action fires.
                            const ChronogramMarker marker = item.marker;
                            const auto kind = item.action;
                            connect(action, &QAction::triggered, this, [this, marker, kind] {
                                if (kind == LiveContextMenuItem::Action::editMarker)
                                    interaction_.editMarker(marker);
                                else
                                    interaction_.requestDeletion(marker);
                                // Either choice may have changed the state, so the popover or
                                // alert follows at once.
                                syncPresentations();
                            });
                        }
                    });
            },
    });
    // Lays out the default input so the badge and layout exist before the first resize.
    relayout();
}

LiveRollingRRChart::~LiveRollingRRChart() {
    // The gesture source calls back into this chart (QWidget's destructor still sends a leave and a
    // hide); it must go while the chart is still whole.
    delete gestures_;
    gestures_ = nullptr;
}

void LiveRollingRRChart::setInput(LiveChartInput input) {
    interaction_.setInput(std::move(input));
    // Relayout comes first: the flag check below reads the new layout.
    relayout();
    // An editor stays only while its marker's flag is drawn: without the flag there is nothing to
    // hold its popover, and clicks would stay blocked by an editor no one can see.
    if (const auto &edited = interaction_.state().markerBeingEdited;
        edited && !liveMarkerFlag(*edited, interaction_.layout())) {
        // Closing the popover ends in editorClosed through its closed callback; with no popover
        // the state is cleared directly.
        if (presentations_.popover())
            presentations_.popover()->close();
        else
            interaction_.editorClosed(edited->id);
    }
    update();
}

void LiveRollingRRChart::setClock(Clock clock) { gestures_->setClock(std::move(clock)); }

plot::Marks LiveRollingRRChart::marks() const {
    // Marks are rebuilt on each call, with each marker's emphasis read from the hover animation at
    // that moment.
    return buildLiveChartMarks(interaction_.input(), interaction_.state(), interaction_.layout(),
                               [this](const QUuid &id) { return hover_.of(id); });
}

void LiveRollingRRChart::relayout() {
    interaction_.setLayout(layoutLiveChart(size(), interaction_.input()));
    // The badge is placed from the chartRect of the layout just set.
    placeBadge();
}

void LiveRollingRRChart::placeBadge() {
    const int64_t bpm = interaction_.input().instantaneousBPM;
    // The default rate of 0 hides the badge.
    if (bpm < 1) {
        badge_->hide();
        return;
    }
    badge_->setInput({bpm, localizedText("Instant"), QStringLiteral("waveform.path.ecg"),
                      chartstyle::orange(),
                      /*isPulsingAnimated=*/false});
    const QRectF chart = interaction_.layout().chartRect;
    // Aligns the badge's top-right corner with the chart rectangle's, using the badge's width
    // after its new input.
    badge_->move(static_cast<int>(chart.right() - badge_->width()), static_cast<int>(chart.top()));
    badge_->show();
}

void LiveRollingRRChart::applyCursor(ChartCursor cursor) { setCursor(chartCursorShape(cursor)); }

void LiveRollingRRChart::syncPresentations() {
    const LiveChartViewState &state = interaction_.state();
    // Opens a missing editor for the edited marker, and closes a popover whose edit the state has
    // already ended.
    if (state.markerBeingEdited && !presentations_.popover()) openEditor(*state.markerBeingEdited);
    if (!state.markerBeingEdited && presentations_.popover()) presentations_.popover()->close();
    // Opens the alert only when a deletion is pending and none is shown.
    if (state.markerPendingDeletion && !presentations_.deleteAlert())
        openDeleteConfirmation(*state.markerPendingDeletion);
    update();
}

void LiveRollingRRChart::openEditor(const ChronogramMarker &marker) {
    // Where its flag is drawn, among the others.
    std::optional<plot::AnnotationMark> flag;
    // Uses the flags after arrangement, so the popover hangs from where the flag really is drawn.
    for (const auto &placed : liveMarkerFlags(interaction_.input(), interaction_.layout(),
                                              [this](const QUuid &id) { return hover_.of(id); }))
        if (placed.first == marker.id) flag = placed.second;
    if (!flag) {
        // A flag that found no room ends the edit, so the state never holds an editor without a
        // popover.
        interaction_.editorClosed(marker.id);
        return;
    }
    // Only the id is kept for the callbacks, so they do not hold on to the marker passed in.
    const QUuid id = marker.id;
    presentations_.openEditor(
        marker, MarkerEditorMode::edit, editorFactory_,
        [this, id](const QString &label) { interaction_.saveEdit(id, label); }, plot::annotationFrame(*flag),
        [this, id] {
            // Repaints so the flag loses its edited look.
            interaction_.editorClosed(id);
            update();
        });
}

void LiveRollingRRChart::openDeleteConfirmation(const ChronogramMarker &marker) {
    presentations_.openDeleteConfirmation(marker, [this](bool confirmed) {
        if (confirmed)
            interaction_.confirmDeletion();
        else
            interaction_.cancelDeletion();
        // Lets the state decide what stays open after the answer.
        syncPresentations();
    });
}

void LiveRollingRRChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Marks are rebuilt from the current state for each paint.
    plot::paintMarks(painter, marks(), chartstyle::symbolPainter());
}

void LiveRollingRRChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, then the layout follows the new size.
    relayout();
}

} // namespace rythmora
