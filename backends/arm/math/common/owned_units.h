// Units of work shared out over an OpenMP team, each thread first taking
// the units of its own contiguous share, in order, then what is left of the
// other threads' shares. A thread meets the same units (and their data) from
// call to call while the team runs alike, and a thread held up elsewhere
// has its remaining units taken by the others.
#pragma once

#include <omp.h>

#include <atomic>
#include <cstdint>

namespace morvik {
namespace zent {

class OwnedUnits {
 public:
  static constexpr int kMaxThreads = 64;

  // Shares of `count` units for a team of `threads` (at most kMaxThreads;
  // more threads than shares take only others' units).
  OwnedUnits(int count, int threads) { Reset(count, threads); }

  // New shares; only while no thread runs units (between barriers).
  void Reset(int count, int threads) {
    threads_ = threads < 1 ? 1 : threads > kMaxThreads ? kMaxThreads : threads;
    for (int t = 0; t < threads_; ++t) {
      shares_[t].range.store(Range(Split(count, t), Split(count, t + 1)),
                             std::memory_order_relaxed);
    }
  }

  // body(unit) for the units this thread claims; called by every thread of
  // the team, returns once no unit is left. No barrier.
  template <typename Body>
  void Run(const Body& body) {
    const int own = omp_get_thread_num() % threads_;
    for (int k = 0; k < threads_; ++k) {
      Share& share = shares_[(own + k) % threads_];
      for (;;) {
        // The first free unit and the share's end, read at once; each
        // failed claim moves the first one further past the end.
        const uint64_t range = share.range.fetch_add(1, std::memory_order_relaxed);
        if (First(range) >= End(range)) break;
        body(First(range));
      }
    }
  }

  // body(first, last) for the runs of units [first, last) this thread
  // claims: runs of up to `batch` units from the front of its own share,
  // then single units from the back of the others' shares, so that an
  // owner's runs stay whole until the others reach them (a batch below 1
  // counts as 1). No barrier.
  template <typename Body>
  void RunBatches(int batch, const Body& body) {
    if (batch < 1) batch = 1;
    const int own = omp_get_thread_num() % threads_;
    std::atomic<uint64_t>& mine = shares_[own].range;
    uint64_t range = mine.load(std::memory_order_relaxed);
    for (;;) {
      const int first = First(range), end = End(range);
      if (first >= end) break;
      const int last = end - first > batch ? first + batch : end;
      if (mine.compare_exchange_weak(range, Range(last, end), std::memory_order_relaxed)) {
        body(first, last);
        range = mine.load(std::memory_order_relaxed);
      }
    }
    for (int k = 1; k < threads_; ++k) {
      std::atomic<uint64_t>& other = shares_[(own + k) % threads_].range;
      range = other.load(std::memory_order_relaxed);
      for (;;) {
        const int first = First(range), end = End(range);
        if (first >= end) break;
        if (other.compare_exchange_weak(range, Range(first, end - 1), std::memory_order_relaxed)) {
          body(end - 1, end);
          range = other.load(std::memory_order_relaxed);
        }
      }
    }
  }

 private:
  // A share's first free unit in the low half of its range, its end in the
  // high half.
  struct alignas(64) Share {
    std::atomic<uint64_t> range;
  };
  static uint64_t Range(int first, int end) {
    return static_cast<uint32_t>(first) | static_cast<uint64_t>(static_cast<uint32_t>(end)) << 32;
  }
  static int First(uint64_t range) { return static_cast<int>(static_cast<uint32_t>(range)); }
  static int End(uint64_t range) { return static_cast<int>(range >> 32); }

  int Split(int count, int t) const {
    return static_cast<int>(static_cast<int64_t>(count) * t / threads_);
  }

  int threads_ = 1;
  Share shares_[kMaxThreads];
};

}  // namespace zent
}  // namespace morvik
