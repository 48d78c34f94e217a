// Independent parts of one long analysis (the diagnostics beside the correction and spectrum, the
// Welch transforms beside the per-beat detrending) run side by side on a fixed pair of helper
// threads. The helpers start on the first long analysis and are joined at exit. A part that no
// helper has taken up by the time its result is needed runs on the calling thread, so a call never
// waits for a busy helper, and concurrent calls stay independent.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>

namespace hrv {

// Whether a series of n intervals is long enough for its parts to go to the helpers: below this the
// hand-over costs about what running them in turn does. Never while storage retention is off (the
// allocation-accounting tests count every block of a call on the calling thread).
bool side_tasks_pay_off(std::size_t n);

// One part handed to the helpers. `work` must outlive the task. A task left without join() (an
// abandoned analysis) is dropped if no helper has begun it, else waited for.
class SideTask {
  public:
    template <class F> explicit SideTask(F &work) : run_(&call<F>), work_(&work) { post(); }
    SideTask(const SideTask &) = delete;
    SideTask &operator=(const SideTask &) = delete;
    ~SideTask();

    // Returns once the part is done (run here if no helper took it); rethrows what it threw.
    void join();

  private:
    template <class F> static void call(void *work) { (*static_cast<F *>(work))(); }
    void post();
    void finish(bool dropping) noexcept;

    enum class State { waiting, running, done };

    void (*run_)(void *);
    void *work_;
    std::atomic<State> state_{State::waiting};
    bool listed_ = false; // queued for the helpers
    bool joined_ = false;
    SideTask *next_ = nullptr;
    std::exception_ptr error_;

    friend class SideTaskPool;
};

} // namespace hrv
