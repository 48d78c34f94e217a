#include "analysis_cache.h"

#include "scratch.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace hrv {

std::size_t PreparedAnalysis::bytes() const {
    return sizeof(*this) + rr.capacity() * sizeof(double) + beats.bytes() +
           segments.capacity() * sizeof(hrv_core_artifact_segment) + psd.capacity() * sizeof(double);
}

IntervalsKey::IntervalsKey(const double *rr_ms, std::size_t count) : rr(rr_ms), n(count) {
    // Four independent lanes of multiply-xor over the bits; a match is still confirmed value by value.
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t l = 0; l < 4; ++l) {
            uint64_t bits;
            std::memcpy(&bits, rr + i + l, sizeof bits);
            lane[l] = (lane[l] ^ bits) * kOdd;
        }
    }
    for (; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, rr + i, sizeof bits);
        lane[0] = (lane[0] ^ bits) * kOdd;
    }
    fingerprint = ((lane[0] * 31 + lane[1]) * 31 + lane[2]) * 31 + lane[3] + n;
}

namespace {

bool same_intervals(const PreparedAnalysis &entry, const IntervalsKey &key) {
    return entry.fingerprint == key.fingerprint && entry.rr.size() == key.n &&
           (key.n == 0 || std::memcmp(entry.rr.data(), key.rr, key.n * sizeof(double)) == 0);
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

    PreparedHandle find(const IntervalsKey &key, int32_t level) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < entries_.size() && entries_[i]; ++i) {
            if (entries_[i]->level != level || !same_intervals(*entries_[i], key)) continue;
            // Most recently used first.
            for (std::size_t j = i; j > 0; --j)
                std::swap(entries_[j], entries_[j - 1]);
            return entries_[0];
        }
        return nullptr;
    }

    bool diagnostics(const IntervalsKey &key, hrv_core_signal_diagnostics &out) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const PreparedHandle &e : entries_) {
            if (!e) break;
            if (!same_intervals(*e, key)) continue;
            out = e->diagnostics;
            return true;
        }
        return false;
    }

    void store(std::shared_ptr<PreparedAnalysis> fresh) {
        const IntervalsKey key(fresh->rr.data(), fresh->rr.size());
        fresh->fingerprint = key.fingerprint;
        PreparedHandle entry = std::move(fresh);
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
                if (e->level == entry->level && same_intervals(*e, key))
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

PreparedHandle analysis_cache_find(const IntervalsKey &key, int32_t level) {
    return usable() ? cache.find(key, level) : nullptr;
}

PreparedHandle analysis_cache_find(const double *rr, std::size_t n, int32_t level) {
    return analysis_cache_find(IntervalsKey(rr, n), level);
}

bool analysis_cache_diagnostics(const IntervalsKey &key, hrv_core_signal_diagnostics &out) {
    return usable() && cache.diagnostics(key, out);
}

bool analysis_cache_diagnostics(const double *rr, std::size_t n, hrv_core_signal_diagnostics &out) {
    return analysis_cache_diagnostics(IntervalsKey(rr, n), out);
}

void analysis_cache_store(std::shared_ptr<PreparedAnalysis> entry) {
    if (entry && usable()) cache.store(std::move(entry));
}

void analysis_cache_clear() {
    if (!closed.load()) cache.clear();
}

std::size_t analysis_cache_size() { return closed.load() ? 0 : cache.size(); }

} // namespace hrv
