#include "side_tasks.h"

#include "scratch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hrv {

namespace {

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Two parts at most run beside one analysis; a few concurrent analyses share the pair.
constexpr std::size_t kHelpers = 2;
// About four hours of beats: below it the parts take well under a millisecond each.
constexpr std::size_t kSideTasksFromBeats = 16384;
} // namespace

class SideTaskPool {
  public:
    static SideTaskPool &instance() {
        static SideTaskPool pool;
        return pool;
    }

    SideTaskPool(const SideTaskPool &) = delete;
    SideTaskPool &operator=(const SideTaskPool &) = delete;

    void post(SideTask &task) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || started_ == 0) return; // left for join() to run here
        task.listed_ = true;
        if (tail_)
            tail_->next_ = &task;
        else
            head_ = &task;
        tail_ = &task;
        work_.notify_one();
    }

    // Runs the task here (or, with `dropping`, not at all) unless a helper has it, in which case
    // waits for the helper.
    void finish(SideTask &task, bool dropping) {
        bool here = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (task.state_.load() == SideTask::State::waiting) {
                if (task.listed_) unlist(task);
                task.state_.store(SideTask::State::running);
                here = true;
            }
        }
        if (here) {
            if (!dropping) run(task);
            task.state_.store(SideTask::State::done);
            return;
        }
        // A part beside an analysis lasts a few milliseconds at most. Sleeping on the condition
        // would add a wake-up, which on a busy machine can cost as much again, so the caller keeps
        // its processor for a while first.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        for (unsigned spins = 1; task.state_.load(std::memory_order_acquire) != SideTask::State::done;
             ++spins) {
            if (spins % 64 == 0 && std::chrono::steady_clock::now() > give_up) {
                std::unique_lock<std::mutex> lock(mutex_);
                done_.wait(lock, [&task] { return task.state_.load() == SideTask::State::done; });
                return;
            }
            pause();
        }
    }

  private:
    SideTaskPool() {
        // Without threads every part runs on its caller, as it would for a short series.
        try {
            for (; started_ < kHelpers; ++started_)
                helpers_[started_] = std::thread([this] { serve(); });
        } catch (...) {
        }
    }

    ~SideTaskPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::size_t i = 0; i < started_; ++i)
            helpers_[i].join();
    }

    static void run(SideTask &task) {
        try {
            task.run_(task.work_);
        } catch (...) {
            task.error_ = std::current_exception();
        }
    }

    void unlist(SideTask &task) {
        SideTask **link = &head_;
        SideTask *previous = nullptr;
        while (*link != &task) {
            previous = *link;
            link = &(*link)->next_;
        }
        *link = task.next_;
        if (tail_ == &task) tail_ = previous;
        task.next_ = nullptr;
        task.listed_ = false;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return head_ != nullptr || stopping_; });
            if (!head_) return; // stopping, nothing left
            SideTask &task = *head_;
            unlist(task);
            task.state_.store(SideTask::State::running);
            lock.unlock();
            run(task);
            lock.lock();
            // The caller may release the task as soon as it sees this; nothing touches it after.
            task.state_.store(SideTask::State::done, std::memory_order_release);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, done_;
    SideTask *head_ = nullptr, *tail_ = nullptr;
    bool stopping_ = false;
    std::size_t started_ = 0;
    std::thread helpers_[kHelpers];
};

bool side_tasks_pay_off(std::size_t n) { return n >= kSideTasksFromBeats && retention_enabled(); }

void SideTask::post() { SideTaskPool::instance().post(*this); }

void SideTask::finish(bool dropping) noexcept {
    if (joined_) return;
    joined_ = true;
    SideTaskPool::instance().finish(*this, dropping);
}

void SideTask::join() {
    finish(false);
    if (error_) {
        std::exception_ptr error = error_;
        error_ = nullptr;
        std::rethrow_exception(error);
    }
}

// Left without a join only when the analysis is abandoned (a shortage): its result is not wanted.
SideTask::~SideTask() { finish(true); }

} // namespace hrv
