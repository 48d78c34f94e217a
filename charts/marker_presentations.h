// What both R-R charts open over their markers (the label editor, the deletion alert and the
// context menu) and the eased emphasis of the marker under the pointer or in a drag.
#pragma once

#include "charts/marker_editor_popover.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QVariantAnimation>

#include <functional>
#include <optional>

namespace rythmora {

// A chart's one editor popover, deletion alert and context menu while they are open. Each reports
// its closing once, after it has been let go here; when the chart goes, they go silently.
class MarkerPresentations {
  public:
    explicit MarkerPresentations(QWidget *chart) : chart_(chart) {}
    ~MarkerPresentations();
    MarkerPresentations(const MarkerPresentations &) = delete;
    MarkerPresentations &operator=(const MarkerPresentations &) = delete;

    MarkerEditorPopover *popover() const { return popover_; }
    // The marker the open popover edits; null without one.
    const QUuid &popoverMarkerID() const { return popoverMarkerID_; }
    QMessageBox *deleteAlert() const { return deleteAlert_; }
    QMenu *menu() const { return menu_; }

    // Opens the editor under a flag's frame in chart coordinates.
    void openEditor(const ChronogramMarker &marker, MarkerEditorMode mode, const MarkerEditorFactory &factory,
                    std::function<void(const QString &)> onSave, const QRectF &flagFrame,
                    std::function<void()> onClosed);
    // Asks whether to delete the marker; the answer is true when the deletion is confirmed.
    void openDeleteConfirmation(const ChronogramMarker &marker, std::function<void(bool)> onAnswer);
    // Pops up a menu at a point of the chart once addActions has filled it.
    void openContextMenu(const QString &objectName, QPoint at,
                         const std::function<void(QMenu &)> &addActions);

  private:
    QWidget *chart_;
    QPointer<MarkerEditorPopover> popover_;
    QUuid popoverMarkerID_;
    QPointer<QMessageBox> deleteAlert_;
    QPointer<QMenu> menu_;
};

// The emphasis of one marker at a time: the followed one grows over the duration while the one
// before it shrinks back. Every step repaints the chart.
class MarkerEmphasisAnimation {
  public:
    MarkerEmphasisAnimation(QWidget *chart, int durationMs);

    // Starts over when the marker differs from the one followed.
    void follow(const std::optional<QUuid> &id);
    // From 0 (at rest) to 1 (fully emphasised).
    double of(const QUuid &id) const;

  private:
    QWidget *chart_;
    QVariantAnimation animation_;
    std::optional<QUuid> current_;
    std::optional<QUuid> previous_;
};

} // namespace rythmora
