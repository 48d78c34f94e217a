/*
 * Owns the chart's passing windows, namely the editor popover, the delete alert and the context
 * menu, plus the hover emphasis animation. Each open call creates its window as a child of the
 * chart, records it, and reports back through the callback it was given. The callbacks clear the
 * record before calling the chart, so a sync run from them sees no open window. The destructor
 * detaches from the chart and deletes any window still recorded.
 */
#include "charts/marker_presentations.h"

#include <QEasingCurve>
#include <QPushButton>

namespace rythmora {

MarkerPresentations::~MarkerPresentations() {
    // They report their closing to the chart, which is being torn down.
    for (QWidget *w : {static_cast<QWidget *>(popover_.data()), static_cast<QWidget *>(deleteAlert_.data()),
                       static_cast<QWidget *>(menu_.data())})
        if (w) {
            // Disconnecting first keeps signals sent during the deletion, such as the popover's
            // closed on hide, away from the chart.
            w->disconnect(chart_);
            delete w;
        }
}

void MarkerPresentations::openEditor(const ChronogramMarker &marker, MarkerEditorMode mode,
                                     const MarkerEditorFactory &factory,
                                     std::function<void(const QString &)> onSave, const QRectF &flagFrame,
                                     std::function<void()> onClosed) {
    // The popover is a child of the chart, so it is also destroyed with it.
    auto *popover = new MarkerEditorPopover(marker, mode, factory, std::move(onSave), chart_);
    QObject::connect(popover, &MarkerEditorPopover::closed, chart_, [this, onClosed = std::move(onClosed)] {
        // A closed popover is deleted later; the next editor must not take it for an open one.
        popover_ = nullptr;
        popoverMarkerID_ = QUuid();
        onClosed();
    });
    popover_ = popover;
    // The marker id is kept beside the popover and is cleared with it.
    popoverMarkerID_ = marker.id;
    const QRect anchor = flagFrame.toAlignedRect();
    // The flag frame is in chart coordinates; only its top-left is mapped to global, keeping its
    // size.
    popover->showAnchored(QRect(chart_->mapToGlobal(anchor.topLeft()), anchor.size()));
}

void MarkerPresentations::openDeleteConfirmation(const ChronogramMarker &marker,
                                                 std::function<void(bool)> onAnswer) {
    const DeleteMarkerAlert alert = makeDeleteMarkerAlert(chart_, marker);
    QMessageBox *box = alert.box;
    QPushButton *remove = alert.confirm;
    QObject::connect(box, &QMessageBox::finished, chart_,
                     [this, box, remove, onAnswer = std::move(onAnswer)] {
                         // Cleared before the answer, so a sync inside onAnswer can open a new
                         // alert.
                         deleteAlert_ = nullptr;
                         // Only the destructive button counts as yes; Cancel and Escape both
                         // answer no.
                         onAnswer(box->clickedButton() == remove);
                     });
    deleteAlert_ = box;
    // open shows the box without blocking and reports through finished.
    box->open();
}

void MarkerPresentations::openContextMenu(const QString &objectName, QPoint at,
                                          const std::function<void(QMenu &)> &addActions) {
    auto *menu = new QMenu(chart_);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // All actions are added before the menu appears.
    addActions(*menu);
    menu_ = menu;
    menu->popup(chart_->mapToGlobal(at));
}

MarkerEmphasisAnimation::MarkerEmphasisAnimation(QWidget *chart, int durationMs) : chart_(chart) {
    // Each change runs 0 to 1 with ease-in-out; the shrinking marker reads the same value
    // mirrored.
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, chart, [chart] { chart->update(); });
}

void MarkerEmphasisAnimation::follow(const std::optional<QUuid> &id) {
    // The same id again does not restart the animation.
    if (id == current_) return;
    previous_ = current_;
    current_ = id;
    animation_.stop();
    // Restarting from 0 means a quick change of hover snaps the new marker back to no emphasis.
    animation_.start();
    chart_->update();
}

double MarkerEmphasisAnimation::of(const QUuid &id) const {
    // Example: midway the current marker gets 0.5 and the previous one 0.5; once stopped the
    // current gets 1 and the previous 0.
    const double p =
        animation_.state() == QAbstractAnimation::Running ? animation_.currentValue().toDouble() : 1.0;
    if (current_ == id) return p;
    if (previous_ == id) return 1.0 - p;
    // Markers that are neither current nor previous are never emphasized.
    return 0.0;
}

} // namespace rythmora
