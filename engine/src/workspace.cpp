#include "workspace.h"

#include "analysis_cache.h"

#include <atomic>

namespace hrv {

namespace {

std::atomic<bool> retention{true};

Workspace &thread_workspace() {
    thread_local Workspace workspace;
    return workspace;
}

} // namespace

std::size_t Workspace::retained_bytes() const {
    const std::size_t twiddles =
        (welch.twiddles.re.capacity() + welch.twiddles.im.capacity()) * sizeof(double);
    return times.bytes() + corrected.bytes() + knot_times.bytes() + knot_values.bytes() + spline_c.bytes() +
           spline_v.bytes() + per_beat.bytes() + beat_times.bytes() + median.bytes() +
           jump_threshold.bytes() + deviation_threshold.bytes() + window.bytes() + classes.bytes() +
           medium_classes.bytes() + normals.bytes() + grid.bytes() + trend.bytes() + forward.bytes() +
           factor_rows.bytes() + transform_re.bytes() + transform_im.bytes() + power.bytes() + twiddles +
           welch.bit_reversed.bytes() + welch.hann.bytes();
}

void Workspace::release() {
    for (Scratch<double> *s : {&times, &corrected, &knot_times, &knot_values, &spline_c, &spline_v, &per_beat,
                               &beat_times, &median, &jump_threshold, &deviation_threshold, &window, &grid,
                               &trend, &forward, &factor_rows, &power})
        s->release();
    transform_re.release();
    transform_im.release();
    classes.release();
    medium_classes.release();
    normals.release();
    welch.twiddles = FftTwiddles{};
    welch.bit_reversed.release();
    welch.hann.release();
    welch.ready = false;
}

WorkspaceLease::WorkspaceLease() : workspace_(retention_enabled() ? &thread_workspace() : &local_) {}

WorkspaceLease::~WorkspaceLease() {
    if (workspace_ != &local_ && workspace_->retained_bytes() > kRetainedBytesLimit) workspace_->release();
}

void set_retention(bool enabled) {
    retention.store(enabled);
    if (!enabled) release_retained_storage();
}

bool retention_enabled() { return retention.load(); }

void release_retained_storage() {
    thread_workspace().release();
    analysis_cache_clear();
}

} // namespace hrv
