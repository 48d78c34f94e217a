// Deferred work on the GUI thread: "run this after N ms", cancellable. Everything that waits
// (scan time-outs, the recording tick, messages published a turn later) goes through one of
// these, so tests replace wall-clock time with a virtual clock and never sleep.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace rythmora {

class Scheduler {
  public:
    // 0 is never a valid token, so a member can use it for "nothing scheduled".
    using Token = std::uint64_t;

    virtual ~Scheduler() = default;

    // Runs action once, after delay (0 = on a later turn of the event loop, never inside this call).
    virtual Token schedule(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    // Forgets a pending action; unknown, already run or zero tokens are ignored.
    virtual void cancel(Token token) = 0;
};

// The real clock: one single-shot QTimer per pending action, all on the thread that owns this.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
  public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    Token schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Token token) override;

  private:
    Token next_ = 1;
    std::map<Token, QTimer *> timers_;
};

// A virtual clock for tests: time moves only when advance() is called, and actions due run in
// order of their due time (then of scheduling). Actions may schedule or cancel others.
class ManualScheduler : public Scheduler {
  public:
    Token schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Token token) override;

    // Moves the clock forward by step, running every action that falls due on the way.
    void advance(std::chrono::milliseconds step);
    // Runs what is due now (the zero-delay actions) without moving the clock.
    void runDue() { advance(std::chrono::milliseconds(0)); }

    std::chrono::milliseconds now() const { return now_; }
    std::size_t pendingCount() const { return pending_.size(); }

  private:
    struct Pending {
        std::chrono::milliseconds due;
        std::function<void()> action;
    };
    Token next_ = 1;
    std::chrono::milliseconds now_{0};
    std::map<Token, Pending> pending_;
};

} // namespace rythmora
