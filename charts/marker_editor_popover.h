// The popover a chart opens on a marker's flag to name the marker, and the editor it holds. The
// editor comes from a factory so that the application can give the charts its own; until then the
// charts use the small editor below.
#pragma once

#include "model/chronogram_marker.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

namespace rythmora {

enum class MarkerEditorMode { create, edit };

// Builds an editor for one marker. It starts with the marker's label; its confirm action calls
// onSave with the label exactly as typed and then dismiss; its cancel action calls dismiss alone.
using MarkerEditorFactory = std::function<QWidget *(const ChronogramMarker &marker, MarkerEditorMode mode,
                                                    std::function<void(const QString &)> onSave,
                                                    std::function<void()> dismiss, QWidget *parent)>;

// A label field with "Cancel" and "Add" or "Modify"; Return saves, Escape cancels.
QWidget *makeMinimalMarkerEditor(const ChronogramMarker &marker, MarkerEditorMode mode,
                                 std::function<void(const QString &)> onSave, std::function<void()> dismiss,
                                 QWidget *parent);

// A popup window under (or, without room, above) an anchor rectangle in global coordinates. It
// reports its closing once, however it closes: by the editor, by Escape or by a click outside.
class MarkerEditorPopover : public QFrame {
    Q_OBJECT

  public:
    // Opens an editor made by the factory (the minimal one when the factory is empty).
    MarkerEditorPopover(const ChronogramMarker &marker, MarkerEditorMode mode,
                        const MarkerEditorFactory &factory, std::function<void(const QString &)> onSave,
                        QWidget *parent);

    void showAnchored(const QRect &anchorGlobal);
    QWidget *editor() const { return editor_; }

  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QPointer<QWidget> editor_;
    bool reportedClosing_ = false;
};

} // namespace rythmora
