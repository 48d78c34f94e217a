// One pointer-gesture recogniser shared by the charts. A widget feeds it its press, move, release,
// double-click, context-menu and leave events with a time, and it reports the gestures a chart
// reacts to: hover, single and double clicks, a drag that starts after 4 points of movement, and a
// long press (0.4 s, at most 10 points of movement) followed by a drag of any length. The
// recognisers work side by side, as the charts expect: one pointer action may report a drag and a
// long-press drag, and a double click also reports its second click; the charts' own guards decide
// which of them acts.
#pragma once

#include <QPointF>

#include <chrono>
#include <functional>
#include <optional>

namespace rythmora::plot {

struct DragValue {
    QPointF startLocation;
    QPointF location;

    friend bool operator==(const DragValue &, const DragValue &) = default;
};

class PointerGestureRecognizer {
  public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    static constexpr double dragMinimumDistance = 4;                   // points
    static constexpr std::chrono::milliseconds longPressDuration{400}; //
    static constexpr double longPressMaximumMovement = 10;             // points

    struct Handlers {
        std::function<void(QPointF)> hover = {}; // pointer moved with no button down
        std::function<void()> hoverEnded = {};   // pointer left the surface
        std::function<void(QPointF)> click = {}; // every click, the second of a double click included
        std::function<void(QPointF)> doubleClick = {};
        std::function<void(const DragValue &)> dragChanged = {};
        std::function<void(const DragValue &)> dragEnded = {};
        std::function<void(QPointF)> longPressBegan = {}; // held long enough; the drag phase follows
        std::function<void(const DragValue &)> longPressDragChanged = {};
        std::function<void(const DragValue &)> longPressDragEnded = {};
        std::function<void(QPointF)> contextMenu = {};
        std::function<void()> cancelled = {}; // a press ended without its release
    };

    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    void press(QPointF p, Time t);
    // The second press of a double click. Qt sends it after an ordinary press, or alone.
    void doubleClickPress(QPointF p, Time t);
    void move(QPointF p, Time t, bool buttonDown);
    void release(QPointF p, Time t);
    void contextMenu(QPointF p);
    void leave();
    // Forgets a press whose release will not come (the surface hid or lost the pointer).
    void cancel();
    // Lets a long press complete when no event arrives; the owner calls it from a timer.
    void advanceTime(Time t);

    bool isPressed() const { return pressed_; }
    // When a pending long press completes, for the owner's timer.
    std::optional<Time> longPressDeadline() const;

  private:
    enum class LongPress { pending, recognized, failed };

    Handlers handlers_;
    bool pressed_ = false;
    bool isDoubleClick_ = false;
    bool dragging_ = false;
    QPointF pressLocation_;
    Time pressTime_{};
    double maxDistance_ = 0;
    LongPress longPress_ = LongPress::failed;
};

} // namespace rythmora::plot
