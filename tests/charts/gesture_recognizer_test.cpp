// The gesture recogniser fed with scripted pointer events.
#include "charts/gesture_recognizer.h"
#include "charts/pointer_gesture_source.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QWidget>

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace rythmora::plot;
using namespace std::chrono_literals;

namespace {

// Each op maps to exactly one recognizer call in run(); moveUp and moveDown are the same move()
// call, with the button-held flag false or true.
enum class Op { press, doublePress, moveUp, moveDown, release, contextMenu, leave, tick, cancel };

struct Step {
    Op op;
    double x = 0, y = 0;
    int ms = 0; // since the start of the script
};

// QString::number drops a zero fraction, so QPointF(11, 10) prints as "11,10" while 12.5 stays
// "12.5", which is how the expected strings are written.
QString pt(QPointF p) { return QString::number(p.x()) + "," + QString::number(p.y()); }
// Formats a drag as "start>current", so the start point shows whether the recognizer keeps the
// press origin across changes.
QString drag(const DragValue &v) { return pt(v.startLocation) + ">" + pt(v.location); }

// A fresh recognizer per script keeps state from leaking between cases; each handler appends to
// one log, so comparing logs checks the order of callbacks as well as their content.
QStringList run(const std::vector<Step> &steps) {
    PointerGestureRecognizer recognizer;
    QStringList log;
    recognizer.setHandlers({
        .hover = [&](QPointF p) { log << "hover " + pt(p); },
        .hoverEnded = [&] { log << "hoverEnded"; },
        .click = [&](QPointF p) { log << "click " + pt(p); },
        .doubleClick = [&](QPointF p) { log << "double " + pt(p); },
        .dragChanged = [&](const DragValue &v) { log << "drag " + drag(v); },
        .dragEnded = [&](const DragValue &v) { log << "dragEnd " + drag(v); },
        .longPressBegan = [&](QPointF p) { log << "long " + pt(p); },
        .longPressDragChanged = [&](const DragValue &v) { log << "longDrag " + drag(v); },
        .longPressDragEnded = [&](const DragValue &v) { log << "longEnd " + drag(v); },
        .contextMenu = [&](QPointF p) { log << "menu " + pt(p); },
        .cancelled = [&] { log << "cancelled"; },
    });
    // Script times are offsets from a default-constructed time point, so only differences matter,
    // e.g. a tick at 400 lands 400 ms after a press at 0.
    const PointerGestureRecognizer::Time start{};
    for (const Step &s : steps) {
        const QPointF p(s.x, s.y);
        // Ops written without a time (leave, cancel, contextMenu) get 0 ms, but their calls below
        // take no time argument.
        const auto t = start + std::chrono::milliseconds(s.ms);
        switch (s.op) {
        case Op::press:
            recognizer.press(p, t);
            break;
        case Op::doublePress:
            recognizer.doubleClickPress(p, t);
            break;
        case Op::moveUp:
            recognizer.move(p, t, false);
            break;
        case Op::moveDown:
            recognizer.move(p, t, true);
            break;
        case Op::release:
            recognizer.release(p, t);
            break;
        case Op::contextMenu:
            recognizer.contextMenu(p);
            break;
        case Op::leave:
            recognizer.leave();
            break;
        case Op::tick:
            // Ticks stand in for the owner's timer: without one, the long press can only complete
            // on a later event, as the "late timer" case expects.
            recognizer.advanceTime(t);
            break;
        case Op::cancel:
            recognizer.cancel();
            break;
        }
    }
    return log;
}

} // namespace

// Table-driven: each case is a script and the exact callback log it must produce; the case name is
// streamed into the failure message.
TEST(PointerGestureRecognizer, ScriptedEvents) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
        QStringList expected;
    };
    // The cases fix two thresholds: a drag starts once the pointer is 4 points from the press (2,0
    // is still a click, 4,0 drags), and a long press needs the pointer within 10 points until 400
    // ms (10,0 keeps it, 10.5,0 loses it even after returning).
    const Case cases[] = {
        {"a click reports the release point",
         {{Op::press, 10, 10, 0}, {Op::release, 11, 10, 80}},
         {"click 11,10"}},
        {"movement under 4 points is still a click",
         {{Op::press, 10, 10, 0}, {Op::moveDown, 12, 12, 20}, {Op::release, 12.5, 12, 40}},
         {"click 12.5,12"}},
        {"4 points start a drag; its release is no click",
         {{Op::press, 0, 0, 0},
          {Op::moveDown, 2, 0, 10},
          {Op::moveDown, 4, 0, 20},
          {Op::moveDown, 9, 1, 30},
          {Op::release, 12, 1, 40}},
         {"drag 0,0>4,0", "drag 0,0>9,1", "dragEnd 0,0>12,1"}},
        {"a release far away with no movement between still reports one change first",
         {{Op::press, 0, 0, 0}, {Op::release, 30, 0, 50}},
         {"drag 0,0>30,0", "dragEnd 0,0>30,0"}},
        {"a drag that comes back under 4 points stays a drag",
         {{Op::press, 0, 0, 0}, {Op::moveDown, 5, 0, 10}, {Op::release, 1, 0, 20}},
         {"drag 0,0>5,0", "dragEnd 0,0>1,0"}},
        {"double click as Qt sends it: both clicks are reported, the double click too",
         {{Op::press, 5, 5, 0},
          {Op::release, 5, 5, 50},
          {Op::press, 5, 5, 150},
          {Op::doublePress, 5, 5, 150},
          {Op::release, 5, 5, 200}},
         {"click 5,5", "double 5,5", "click 5,5"}},
        {"a double-click press without its ordinary press",
         {{Op::press, 5, 5, 0},
          {Op::release, 5, 5, 50},
          {Op::doublePress, 6, 5, 150},
          {Op::release, 6, 5, 200}},
         {"click 5,5", "double 6,5", "click 6,5"}},
        {"a long press completes at 400 ms, not before",
         {{Op::press, 0, 0, 0}, {Op::tick, 0, 0, 399}, {Op::tick, 0, 0, 400}, {Op::tick, 0, 0, 900}},
         {"long 0,0"}},
        {"after the long press any movement drags; the release ends both",
         {{Op::press, 0, 0, 0},
          {Op::tick, 0, 0, 400},
          {Op::moveDown, 1, 0, 450},
          {Op::moveDown, 20, 0, 500},
          {Op::release, 25, 0, 550}},
         {"long 0,0", "longDrag 0,0>1,0", "drag 0,0>20,0", "longDrag 0,0>20,0", "dragEnd 0,0>25,0",
          "longEnd 0,0>25,0"}},
        {"a late timer: the first movement completes the long press",
         {{Op::press, 0, 0, 0}, {Op::moveDown, 1, 1, 450}},
         {"long 0,0", "longDrag 0,0>1,1"}},
        {"exactly 10 points of movement keeps the long press",
         {{Op::press, 0, 0, 0}, {Op::moveDown, 10, 0, 100}, {Op::tick, 0, 0, 400}, {Op::release, 10, 0, 420}},
         {"drag 0,0>10,0", "long 0,0", "dragEnd 0,0>10,0", "longEnd 0,0>10,0"}},
        {"more than 10 points before 400 ms: no long press",
         {{Op::press, 0, 0, 0},
          {Op::moveDown, 10.5, 0, 100},
          {Op::moveDown, 0, 0, 200},
          {Op::tick, 0, 0, 500},
          {Op::release, 0, 0, 520}},
         {"drag 0,0>10.5,0", "drag 0,0>0,0", "dragEnd 0,0>0,0"}},
        {"a long press released in place is also a click",
         {{Op::press, 3, 3, 0}, {Op::tick, 0, 0, 450}, {Op::release, 3, 3, 500}},
         {"long 3,3", "click 3,3", "longEnd 3,3>3,3"}},
        {"hover only without a button; leaving ends it",
         {{Op::moveUp, 1, 2, 0}, {Op::moveDown, 3, 4, 10}, {Op::moveUp, 5, 6, 20}, {Op::leave}},
         {"hover 1,2", "hover 5,6", "hoverEnded"}},
        {"the context menu reports its point and leaves a press alone",
         {{Op::contextMenu, 7, 8}, {Op::press, 0, 0, 0}, {Op::contextMenu, 1, 1}, {Op::release, 0, 0, 10}},
         {"menu 7,8", "menu 1,1", "click 0,0"}},
        {"a cancelled press reports nothing more",
         {{Op::press, 0, 0, 0},
          {Op::moveDown, 8, 0, 10},
          {Op::cancel},
          {Op::release, 9, 0, 20},
          {Op::cancel}},
         {"drag 0,0>8,0", "cancelled"}},
        {"a release without a press is ignored", {{Op::release, 4, 4, 0}}, {}},
    };
    // EXPECT rather than ASSERT, so every case runs and reports even after an earlier one fails.
    for (const Case &c : cases)
        EXPECT_EQ(run(c.steps), c.expected) << c.name;
}

// The deadline is press time plus 400 ms: a press at 1 s gives 1400 ms; once advanceTime reaches
// it the long press fires and the deadline clears.
TEST(PointerGestureRecognizer, LongPressDeadlineForTheOwnersTimer) {
    PointerGestureRecognizer recognizer;
    const PointerGestureRecognizer::Time t0{};
    // Before any press there is nothing to wait for, so no deadline is reported.
    EXPECT_FALSE(recognizer.longPressDeadline());
    recognizer.press({0, 0}, t0 + 1s);
    EXPECT_EQ(recognizer.longPressDeadline(), t0 + 1400ms);
    recognizer.advanceTime(t0 + 1400ms);
    EXPECT_FALSE(recognizer.longPressDeadline()); // recognised, nothing left to wait for
    // The release after a long press must leave the recognizer unpressed, so a later press starts
    // clean.
    recognizer.release({0, 0}, t0 + 1500ms);
    EXPECT_FALSE(recognizer.isPressed());
}

namespace {

// Records what reaches a parent, to see that the surface keeps its context-menu requests.
class Parent : public QWidget {
  public:
    // Counts context-menu events that reach the parent; the test expects it to stay 0.
    int menus = 0;

  protected:
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
};

} // namespace

// End-to-end through real widget events and the source's own timer, rather than scripted
// recognizer calls.
TEST(PointerGestureSource, FeedsAWidgetsEventsAndCompletesALongPressByItsTimer) {
    Parent parent;
    // The surface is owned by the parent and the source by the surface, so Qt deletes both when
    // the stack-allocated parent goes away.
    auto *surface = new QWidget(&parent);
    surface->resize(200, 100);
    parent.resize(200, 100);
    auto *source = new PointerGestureSource(surface);
    QStringList log;
    source->setHandlers({
        .click = [&](QPointF p) { log << "click " + pt(p); },
        .doubleClick = [&](QPointF p) { log << "double " + pt(p); },
        .dragChanged = [&](const DragValue &v) { log << "drag " + drag(v); },
        .dragEnded = [&](const DragValue &v) { log << "dragEnd " + drag(v); },
        .longPressBegan = [&](QPointF p) { log << "long " + pt(p); },
        .longPressDragChanged = [&](const DragValue &v) { log << "longDrag " + drag(v); },
        .longPressDragEnded = [&](const DragValue &v) { log << "longEnd " + drag(v); },
        .contextMenu = [&](QPointF p) { log << "menu " + pt(p); },
    });
    parent.show();
    // Synthetic mouse events need a shown window; ASSERT stops the test here rather than checking
    // logs that could never fill.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The source is expected to turn on mouse tracking so moves with no button held reach it for
    // hover.
    EXPECT_TRUE(surface->hasMouseTracking());

    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
    // The expected log matches the scripted "double click as Qt sends it" case: a click, then the
    // double click, then the second click on release.
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(log, (QStringList{"click 10,10", "double 10,10", "click 10,10"}));

    // The pointer rests: the timer completes the long press; then a drag of 30 points.
    log.clear();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(50, 50));
    // Spinning the event loop 600 ms with no pointer events lets only the source's timer complete
    // the long press at 400 ms.
    QTest::qWait(600);
    // A single 30-point move reports the plain drag before the long-press drag, the same order as
    // the scripted long-press case.
    QTest::mouseMove(surface, QPoint(80, 50));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(80, 50));
    EXPECT_EQ(log, (QStringList{"long 50,50", "drag 50,50>80,50", "longDrag 50,50>80,50",
                                "dragEnd 50,50>80,50", "longEnd 50,50>80,50"}));

    log.clear();
    // The menu event carries the point in surface coordinates plus its global mapping; the handler
    // is expected to report the local 20,30.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 30), surface->mapToGlobal(QPoint(20, 30)));
    QCoreApplication::sendEvent(surface, &menu);
    EXPECT_EQ(log, QStringList{"menu 20,30"});
    // Zero here shows the surface accepted the event, so it did not propagate to the parent.
    EXPECT_EQ(parent.menus, 0);
}
