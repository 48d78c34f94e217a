#include "analysis_cache.h"

#include "workspace.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace hrv {

std::size_t PreparedAnalysis::bytes() const {
    return sizeof(*this) + rr.capacity() * sizeof(double) + beats.capacity() * sizeof(hrv_core_beat) +
           segments.capacity() * sizeof(hrv_core_artifact_segment) + psd.capacity() * sizeof(double);
}

namespace {

bool same_intervals(const PreparedAnalysis &entry, const double *rr, std::size_t n) {
    return entry.rr.size() == n && (n == 0 || std::memcmp(entry.rr.data(), rr, n * sizeof(double)) == 0);
}

// Set when the cache has been destroyed at exit; calls made after that find nothing and keep nothing.
constinit std::atomic<bool> closed{false};

class Cache {
  public:
    constexpr Cache() = default;
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;
    ~Cache() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed.store(true);
        for (PreparedHandle &e : entries_)
            e.reset();
    }

    PreparedHandle find(const double *rr, std::size_t n, int32_t level) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < entries_.size() && entries_[i]; ++i) {
            if (entries_[i]->level != level || !same_intervals(*entries_[i], rr, n)) continue;
            // Most recently used first.
            for (std::size_t j = i; j > 0; --j)
                std::swap(entries_[j], entries_[j - 1]);
            return entries_[0];
        }
        return nullptr;
    }

    bool diagnostics(const double *rr, std::size_t n, hrv_core_signal_diagnostics &out) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const PreparedHandle &e : entries_) {
            if (!e) break;
            if (!same_intervals(*e, rr, n)) continue;
            out = e->diagnostics;
            return true;
        }
        return false;
    }

    void store(PreparedHandle entry) {
        const std::size_t bytes = entry->bytes();
        // Released outside the lock, so that another thread's lookup does not wait for the frees.
        std::array<PreparedHandle, kCacheEntries + 1> evicted{};
        std::size_t evicted_count = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed.load()) return;
            // Drop any entry of the same key, then make room at the front.
            std::size_t kept = 0;
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                PreparedHandle &e = entries_[i];
                if (!e) continue;
                if (e->level == entry->level && same_intervals(*e, entry->rr.data(), entry->rr.size()))
                    evicted[evicted_count++] = std::move(e);
                else
                    entries_[kept++] = std::move(e);
            }
            for (std::size_t i = kept; i < entries_.size(); ++i)
                entries_[i].reset();
            if (bytes > kCacheBytes) return;
            std::size_t total = bytes;
            std::size_t count = 0;
            std::array<PreparedHandle, kCacheEntries> next{};
            next[count++] = std::move(entry);
            for (PreparedHandle &e : entries_) {
                if (!e) break;
                if (count < kCacheEntries && total + e->bytes() <= kCacheBytes) {
                    total += e->bytes();
                    next[count++] = std::move(e);
                } else {
                    evicted[evicted_count++] = std::move(e);
                }
            }
            entries_ = std::move(next);
        }
    }

    void clear() {
        std::array<PreparedHandle, kCacheEntries> old{};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(old, entries_);
        }
    }

    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t count = 0;
        for (const PreparedHandle &e : entries_)
            count += e ? 1 : 0;
        return count;
    }

  private:
    std::mutex mutex_;
    std::array<PreparedHandle, kCacheEntries> entries_{}; // most recently used first, then empty slots
};

// Constant-initialised, so it outlives every object built at run time and is destroyed (releasing
// its entries) after them at exit.
constinit Cache cache;

bool usable() { return retention_enabled() && !closed.load(); }

} // namespace

PreparedHandle analysis_cache_find(const double *rr, std::size_t n, int32_t level) {
    return usable() ? cache.find(rr, n, level) : nullptr;
}

bool analysis_cache_diagnostics(const double *rr, std::size_t n, hrv_core_signal_diagnostics &out) {
    return usable() && cache.diagnostics(rr, n, out);
}

void analysis_cache_store(PreparedHandle entry) {
    if (entry && usable()) cache.store(std::move(entry));
}

void analysis_cache_clear() {
    if (!closed.load()) cache.clear();
}

std::size_t analysis_cache_size() { return closed.load() ? 0 : cache.size(); }

} // namespace hrv
