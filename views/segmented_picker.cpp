/*
 * Draws a row of equal checkable segments inside a rounded track and reports clicks without
 * letting them change the choice. The constructor puts one SegmentButton per title into a
 * non-exclusive group, with each id equal to the title's index, then sizes them all through
 * fitSegments. On every click, showCurrentIndex restores the checked states from currentIndex_
 * before activated is emitted, so setCurrentIndex is the only way the shown choice changes. The
 * picker paints the track and the separators, and each segment paints its own thumb, focus ring
 * and title on top.
 */
#include "views/segmented_picker.h"

#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/styled_labels.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kTrackRadius = 6;
constexpr int kSegmentPadding = 10; // left and right of the widest title
constexpr int kMinimumHeight = 22;

// The picker sets fixedSize, and both size hints return it, so the row layout never stretches or
// squeezes a segment away from the shared size.
class SegmentButton final : public QAbstractButton {
  public:
    SegmentButton(const QString &title, QWidget *parent) : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
    }
    QSize fixedSize;
    QSize sizeHint() const override { return fixedSize; }
    QSize minimumSizeHint() const override { return fixedSize; }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The thumb is inset 2 px and uses a radius 2 smaller than the track's, so its corners run
        // parallel to the track's corners.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            QPainterPath thumb;
            thumb.addRoundedRect(r, kTrackRadius - 2, kTrackRadius - 2);
            // A faint copy of the thumb, shifted half a pixel down, reads as a shadow under the
            // base-coloured fill.
            painter.fillPath(thumb.translated(0, 0.5), QColor(0, 0, 0, isEnabled() ? 40 : 15));
            QColor base = palette().color(QPalette::Active, QPalette::Base);
            if (!isEnabled()) base = withOpacity(base, 0.6);
            painter.fillPath(thumb, base);
        }
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(accentColor(), 0.8), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(r, kTrackRadius - 2, kTrackRadius - 2);
        }
        QFont f = font();
        // The chosen title is drawn DemiBold, which is why segmentSize measures every title in
        // that weight.
        if (isChecked()) f.setWeight(QFont::DemiBold);
        painter.setFont(f);
        painter.setPen(isEnabled() ? primaryForeground() : withOpacity(primaryForeground(), 0.35));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList &titles, QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setFont(textFont(TextStyle::callout));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Non-exclusive: an exclusive group cannot show that no segment is chosen.
    group_->setExclusive(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new SegmentButton(titles[i], this);
        segment->setObjectName(QStringLiteral("segment.%1").arg(i));
        group_->addButton(segment, i);
        row->addWidget(segment);
    }
    fitSegments();
    // By the time idClicked fires, the button has already toggled its own checked state; resetting
    // it first keeps the display tied to currentIndex_ even when the host ignores the click.
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        // The click toggled the button: put the shown choice back, the host decides.
        showCurrentIndex();
        emit activated(index);
    });
}

int SegmentedPicker::count() const { return static_cast<int>(group_->buttons().size()); }

QAbstractButton *SegmentedPicker::button(int index) const { return group_->button(index); }

void SegmentedPicker::setCurrentIndex(int index) {
    // Any out-of-range index is stored as -1: with three segments, index 3 or -5 clears the choice
    // and leaves no button checked.
    currentIndex_ = index >= 0 && index < count() ? index : -1;
    showCurrentIndex();
}

void SegmentedPicker::showCurrentIndex() {
    // Only the button whose group id equals currentIndex_ stays checked, and -1 matches none.
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(group_->id(b) == currentIndex_);
}

QSize SegmentedPicker::segmentSize() const {
    // Equal segments, as wide as the widest title in the chosen (bold) face.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(bold);
    double widest = 0;
    for (QAbstractButton *b : group_->buttons())
        widest = std::max(widest, metrics.horizontalAdvance(b->text()));
    // For example, a widest title of 57.3 px gives ceil 58 plus 2 × 10 padding, a width of 78; a
    // font 15.2 px high gives 16 + 8 = 24 px, and never less than 22.
    const int width = static_cast<int>(std::ceil(widest)) + 2 * kSegmentPadding;
    const int height = std::max(kMinimumHeight, static_cast<int>(std::ceil(metrics.height())) + 8);
    return {width, height};
}

QSize SegmentedPicker::sizeHint() const {
    const QSize segment = segmentSize();
    // With no titles, the hint is still one segment wide, which comes to 20 px (padding only), so
    // the track never collapses to zero width.
    return {segment.width() * std::max(1, count()), segment.height()};
}

void SegmentedPicker::fitSegments() {
    const QSize segment = segmentSize();
    for (QAbstractButton *b : group_->buttons()) {
        // Each segment takes the picker's font; fixedSize feeds the size hints and setFixedSize
        // pins the geometry. The cast holds because the constructor adds only SegmentButtons to
        // the group.
        b->setFont(font());
        static_cast<SegmentButton *>(b)->fixedSize = segment;
        b->setFixedSize(segment);
    }
    updateGeometry();
}

void SegmentedPicker::changeEvent(QEvent *event) {
    // A font change alters the widest title, so every segment is re-measured before the base class
    // handles the event.
    if (event->type() == QEvent::FontChange) fitSegments();
    QWidget::changeEvent(event);
}

void SegmentedPicker::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kTrackRadius, kTrackRadius);
    painter.fillPath(track, withOpacity(primaryForeground(), isEnabled() ? 0.09 : 0.05));
    // Thin separators between two segments of which neither is chosen.
    const QList<QAbstractButton *> buttons = group_->buttons();
    painter.setPen(QPen(withOpacity(primaryForeground(), 0.15), 1));
    for (int i = 1; i < buttons.size(); ++i) {
        // The separator at segment i's left edge lies between segments i-1 and i, and it is
        // skipped beside the chosen one, whose thumb covers that gap; with index 1 of three,
        // neither separator is drawn.
        if (i == currentIndex_ || i - 1 == currentIndex_) continue;
        // Adding half a pixel centres the 1 px line on a pixel column, so it stays sharp under
        // antialiasing.
        const double x = group_->button(i)->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, height() * 0.25), QPointF(x, height() * 0.75));
    }
}

} // namespace rythmora
