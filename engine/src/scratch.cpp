/*
 * Keeps each thread's analysis storage (one main scratch set, two side sets and the peak buffers)
 * in thread-local objects made on first use. While retention is on, a lease hands out the thread's
 * set; otherwise it holds a private set that dies with it. Lease destructors trim the thread's
 * storage once it passes its limit.
 */
#include "scratch.h"

#include "analysis_cache.h"

#include <atomic>

namespace hrv {

namespace {

std::atomic<bool> retention{true};

AnalysisScratch &thread_scratch() {
    thread_local AnalysisScratch scratch;
    return scratch;
}

PeakBuffers &thread_peak_buffers() {
    thread_local PeakBuffers buffers;
    return buffers;
}

AnalysisScratch *side_scratches() {
    thread_local AnalysisScratch scratches[2];
    return scratches;
}

} // namespace

std::size_t AnalysisScratch::retained_bytes() {
    // The twiddles are counted here because each() visits only the Scratch members.
    std::size_t bytes = (welch.twiddles.re.capacity() + welch.twiddles.im.capacity()) * sizeof(double);
    each([&bytes](const auto &scratch) { bytes += scratch.bytes(); });
    return bytes;
}

void AnalysisScratch::release() {
    each([](auto &scratch) { scratch.release(); });
    // Clearing the ready flags makes the next analysis rebuild the tables whose storage was just
    // freed.
    welch.twiddles = FftTwiddles{};
    welch.ready = false;
    solve.cycle.built = false;
}

// The choice is fixed when the lease is made; a later set_retention call does not move it.
ScratchLease::ScratchLease() : scratch_(retention_enabled() ? &thread_scratch() : &local_) {}

ScratchLease::~ScratchLease() {
    // The limit covers the main and both side sets together.
    if (scratch_ == &local_ || thread_scratch_bytes() <= kRetainedBytesLimit) return;
    // A series that long also grew the storage of the parts that ran beside it.
    scratch_->release();
    side_scratches()[0].release();
    side_scratches()[1].release();
}

std::size_t PeakBuffers::bytes() const {
    return (twiddles.re.capacity() + twiddles.im.capacity() + re.capacity() + im.capacity() +
            away.capacity() + hann.capacity()) *
           sizeof(double);
}

PeakBuffersLease::PeakBuffersLease() : buffers_(retention_enabled() ? &thread_peak_buffers() : &local_) {}

PeakBuffersLease::~PeakBuffersLease() {
    if (buffers_ != &local_ && buffers_->bytes() > kRetainedPeakBytes) *buffers_ = PeakBuffers{};
}

void set_retention(bool enabled) {
    retention.store(enabled);
    // Only the calling thread's storage is freed here.
    if (!enabled) release_retained_storage();
}

bool retention_enabled() { return retention.load(); }

std::size_t thread_scratch_bytes() {
    return thread_scratch().retained_bytes() + side_scratches()[0].retained_bytes() +
           side_scratches()[1].retained_bytes();
}

AnalysisScratch &side_scratch(SidePart part) {
    return side_scratches()[part == SidePart::diagnostics ? 0 : 1];
}

void release_retained_storage() {
    thread_scratch().release();
    thread_peak_buffers() = PeakBuffers{};
    side_scratches()[0].release();
    side_scratches()[1].release();
    analysis_cache_clear();
}

} // namespace hrv
