/*
 * Keeps scratch storage per thread so that later analyses can reuse it: one main workspace and two
 * side workspaces, one for diagnostics and one for the other side part. A WorkspaceLease uses the
 * thread's main workspace while retention is on, and otherwise its own local one. When the lease
 * ends, all three thread workspaces are released if together they hold more than
 * kRetainedBytesLimit. Turning retention off also frees everything retained and clears the
 * analysis cache.
 */
#include "workspace.h"

#include "analysis_cache.h"

#include <atomic>

namespace hrv {

namespace {

// Shared by all threads. It is read only when a lease is made, so a change affects only later
// leases.
std::atomic<bool> retention{true};

Workspace &thread_workspace() {
    thread_local Workspace workspace;
    return workspace;
}

Workspace *side_workspaces() {
    thread_local Workspace workspaces[2];
    return workspaces;
}

} // namespace

std::size_t Workspace::retained_bytes() {
    std::size_t bytes = (welch.twiddles.re.capacity() + welch.twiddles.im.capacity()) * sizeof(double);
    each([&bytes](const auto &scratch) { bytes += scratch.bytes(); });
    return bytes;
}

void Workspace::release() {
    each([](auto &scratch) { scratch.release(); });
    // The twiddles are dropped with the scratch, and ready is cleared so that the next Welch run
    // rebuilds them.
    welch.twiddles = FftTwiddles{};
    welch.ready = false;
}

WorkspaceLease::WorkspaceLease() : workspace_(retention_enabled() ? &thread_workspace() : &local_) {}

WorkspaceLease::~WorkspaceLease() {
    // A local workspace dies with the lease. The limit is checked against the three thread
    // workspaces combined, not just this one.
    if (workspace_ == &local_ || thread_workspace_bytes() <= kRetainedBytesLimit) return;
    // A series that long also grew the storage of the parts that ran beside it.
    workspace_->release();
    side_workspaces()[0].release();
    side_workspaces()[1].release();
}

void set_retention(bool enabled) {
    retention.store(enabled);
    if (!enabled) release_retained_storage();
}

bool retention_enabled() { return retention.load(); }

std::size_t thread_workspace_bytes() {
    return thread_workspace().retained_bytes() + side_workspaces()[0].retained_bytes() +
           side_workspaces()[1].retained_bytes();
}

Workspace &side_workspace(SidePart part) { return side_workspaces()[part == SidePart::diagnostics ? 0 : 1]; }

void release_retained_storage() {
    thread_workspace().release();
    side_workspaces()[0].release();
    side_workspaces()[1].release();
    analysis_cache_clear();
}

} // namespace hrv
