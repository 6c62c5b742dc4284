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
      shares_[t].next.store(Split(count, t), std::memory_order_relaxed);
      shares_[t].end = Split(count, t + 1);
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
        const int unit = share.next.fetch_add(1, std::memory_order_relaxed);
        if (unit >= share.end) break;
        body(unit);
      }
    }
  }

 private:
  struct alignas(64) Share {
    std::atomic<int> next;
    int end;
  };

  int Split(int count, int t) const {
    return static_cast<int>(static_cast<int64_t>(count) * t / threads_);
  }

  int threads_ = 1;
  Share shares_[kMaxThreads];
};

}  // namespace zent
}  // namespace morvik
