// The live rolling chart of the monitoring screen: the last 45 seconds of the strap's beats with
// the instantaneous heart rate in a badge and the live markers. A click adds a marker, a double
// click or the context menu opens a marker's editor, and the context menu deletes a marker after a
// confirmation. The chart never changes its inputs; it asks through its three signals, and the
// owner passes new inputs when the view model has published them.
#pragma once

#include "charts/bpm_badge.h"
#include "charts/live_rolling_chart_model.h"
#include "charts/marker_presentations.h"
#include "charts/pointer_gesture_source.h"

#include <QWidget>

#include <functional>

namespace rythmora {

class LiveRollingRRChart : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::function<LiveChartViewState::Time()>;

    explicit LiveRollingRRChart(QWidget *parent = nullptr);
    ~LiveRollingRRChart() override;

    void setInput(LiveChartInput input);
    const LiveChartInput &input() const { return interaction_.input(); }
    const LiveChartViewState &viewState() const { return interaction_.state(); }
    const LiveChartLayout &chartLayout() const { return interaction_.layout(); }
    plot::Marks marks() const;

    void setMarkerEditorFactory(MarkerEditorFactory factory) { editorFactory_ = std::move(factory); }
    // The time the repeat guard and the long press read; a steady clock unless a test sets one.
    void setClock(Clock clock);

    BPMBadge *badge() const { return badge_; }
    MarkerEditorPopover *editorPopover() const { return presentations_.popover(); }
    QMessageBox *deleteConfirmation() const { return presentations_.deleteAlert(); }
    QMenu *contextMenu() const { return presentations_.menu(); }

    QSize sizeHint() const override { return {640, 240}; }
    QSize minimumSizeHint() const override { return {160, 80}; }

  signals:
    void addMarkerRequested(double seconds);
    void updateMarkerRequested(const QUuid &id, const QString &label);
    void removeMarkerRequested(const QUuid &id);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void relayout();
    void placeBadge();
    void applyCursor(ChartCursor cursor);
    void syncPresentations();
    void openEditor(const ChronogramMarker &marker);
    void openDeleteConfirmation(const ChronogramMarker &marker);

    LiveChartInteraction interaction_;
    plot::PointerGestureSource *gestures_ = nullptr;
    BPMBadge *badge_ = nullptr;
    MarkerEditorFactory editorFactory_;
    MarkerPresentations presentations_;
    // The hovered marker's rule and flag grow over 0.12 s; the previous one shrinks back.
    MarkerEmphasisAnimation hover_;
};

} // namespace rythmora
