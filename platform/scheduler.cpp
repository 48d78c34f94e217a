/*
 * Two schedulers behind one interface. QtScheduler gives each token a single-shot child QTimer,
 * kept in a token-to-timer map until it fires or is cancelled. ManualScheduler keeps due times on
 * a virtual clock that moves only in advance().
 */
#include "platform/scheduler.h"

#include <QTimer>

#include <utility>

namespace rythmora {

QtScheduler::QtScheduler(QObject *parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    // The timers are our children; drop the bookkeeping first so nothing fires into a dying object.
    timers_.clear();
}

Scheduler::Token QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
    const Token token = next_++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, token, timer, action = std::move(action)]() {
        // The entry is gone before the action runs, so the action cancelling its own token does
        // nothing.
        timers_.erase(token);
        timer->deleteLater();
        action();
    });
    timers_.emplace(token, timer);
    // Negative delays are clamped to zero.
    timer->start(std::max(delay, std::chrono::milliseconds(0)));
    return token;
}

void QtScheduler::cancel(Token token) {
    const auto it = timers_.find(token);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

Scheduler::Token ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
    const Token token = next_++;
    pending_.emplace(token, Pending{now_ + std::max(delay, std::chrono::milliseconds(0)), std::move(action)});
    return token;
}

void ManualScheduler::cancel(Token token) { pending_.erase(token); }

void ManualScheduler::advance(std::chrono::milliseconds step) {
    const auto target = now_ + std::max(step, std::chrono::milliseconds(0));
    for (;;) {
        // Earliest due first; tokens grow, so equal due times run in scheduling order.
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            // Strict < keeps the lowest token among equal due times, because the map iterates in
            // token order.
            if (it->second.due <= target && (next == pending_.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == pending_.end()) break;
        // At now 0, advance(100) runs an action due at 30 with now() at 30. If it schedules a 50
        // ms delay, that action is due at 80 and runs in this same advance.
        now_ = std::max(now_, next->second.due);
        auto action = std::move(next->second.action);
        pending_.erase(next);
        action();
    }
    now_ = target;
}

} // namespace rythmora
