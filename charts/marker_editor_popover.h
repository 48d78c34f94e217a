// The popover a chart opens on a marker's flag to name the marker, and the editor it holds. The
// editor comes from a factory so that the application can give the charts another; without one
// the charts use ChronogramMarkerEditor.
#pragma once

#include "charts/marker_editor_model.h"
#include "model/chronogram_marker.h"

#include <QFrame>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rythmora {

// Builds an editor for one marker. It starts with the marker's label; its confirm action calls
// onSave with the label exactly as typed and then dismiss; its cancel action calls dismiss alone.
using MarkerEditorFactory = std::function<QWidget *(const ChronogramMarker &marker, MarkerEditorMode mode,
                                                    std::function<void(const QString &)> onSave,
                                                    std::function<void()> dismiss, QWidget *parent)>;

// The small form that names a marker: the mode's title with a red flag, the marker's time, the
// label field and "Cancel" beside the mode's save button. Return saves (in the field too), Escape
// cancels; the label is handed over as typed, blanks included, and the editor then dismisses
// itself. It never changes a marker itself: what the label does is the presenter's business.
class ChronogramMarkerEditor : public QWidget {
    Q_OBJECT

  public:
    using Mode = MarkerEditorMode;

    ChronogramMarkerEditor(const ChronogramMarker &marker, Mode mode,
                           std::function<void(const QString &)> onSave, std::function<void()> dismiss,
                           QWidget *parent = nullptr);

    Mode mode() const { return mode_; }
    QString label() const;
    QLineEdit *labelField() const { return field_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }

    // Hands the label over, then dismisses; at most once per editor.
    void saveMarkerLabel();
    void cancel();

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    Mode mode_;
    std::function<void(const QString &)> onSave_;
    std::function<void()> dismiss_;
    QLineEdit *field_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *cancel_ = nullptr;
    bool finished_ = false;
};

// The editor above as a factory would make it.
QWidget *makeChronogramMarkerEditor(const ChronogramMarker &marker, MarkerEditorMode mode,
                                    std::function<void(const QString &)> onSave,
                                    std::function<void()> dismiss, QWidget *parent);

// A popup window under (or, without room, above) an anchor rectangle in global coordinates. It
// reports its closing once, however it closes: by the editor, by Escape or by a click outside.
class MarkerEditorPopover : public QFrame {
    Q_OBJECT

  public:
    // Opens an editor made by the factory (ChronogramMarkerEditor when the factory is empty).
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

// The "Delete Marker" confirmation both charts ask, Cancel by default; it deletes itself once
// closed, and the caller opens it after connecting to its answer.
struct DeleteMarkerAlert {
    QMessageBox *box;
    QPushButton *confirm;
};
DeleteMarkerAlert makeDeleteMarkerAlert(QWidget *parent, const ChronogramMarker &marker);

} // namespace rythmora
