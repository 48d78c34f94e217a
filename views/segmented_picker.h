// A row of segments of which at most one is chosen, like a radio group drawn as one control.
//
// The segments sit in a non-exclusive button group so that "nothing chosen" can be shown (a value
// the segments do not offer). A click never changes the choice by itself: it is reported through
// activated, also for the segment already chosen, and the host shows what its model then holds.
#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace rythmora {

class SegmentedPicker : public QWidget {
    Q_OBJECT

  public:
    explicit SegmentedPicker(const QStringList &titles, QWidget *parent = nullptr);

    int count() const;
    // -1 when no segment is chosen.
    int currentIndex() const { return currentIndex_; }
    // An index outside the segments chooses none. Never emits activated.
    void setCurrentIndex(int index);
    QAbstractButton *button(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void activated(int index);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void showCurrentIndex();
    // Equal segments sized to the widest title in the current font.
    void fitSegments();
    QSize segmentSize() const;

    QButtonGroup *group_;
    int currentIndex_ = -1;
};

} // namespace rythmora
