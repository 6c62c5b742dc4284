/*
 * Bounces one shared atomic between thread 0 and each other thread of an OpenMP team in turn, and
 * averages the time per exchange. Barriers separate the turns, so threads not taking part wait
 * there and do not touch the line.
 */
#include "benchmarks/line_probe.h"

#include <omp.h>

#include <atomic>
#include <chrono>

namespace morvik {
namespace zent {
namespace bench {

double TeamLineRoundTripNs(int threads, int round_trips) {
  if (threads < 2 || round_trips < 1) return 0.0;
  // Odd values go out from thread 0, even ones come back.
  struct alignas(64) Line {
    // Aligned to 64 bytes so that nothing else shares its cache line on machines with 64-byte
    // lines.
    std::atomic<int> value{0};
  } line;
  double total_ns = 0.0;
  int partners = 0;
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    const int team = omp_get_num_threads();
    // Counted from the team actually started, which OpenMP may make smaller than requested; a team
    // of one yields 0.
    if (t == 0) partners = team - 1;
    for (int k = 1; k < team; ++k) {
#pragma omp barrier
      if (t == 0) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < round_trips; ++i) {
          // Exchange i sends 2i + 1 and awaits 2i + 2: 1 then 2, 3 then 4.
          line.value.store(2 * i + 1, std::memory_order_release);
          while (line.value.load(std::memory_order_acquire) != 2 * i + 2) {
          }
        }
        const std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - t0;
        total_ns += d.count() / round_trips;
      } else if (t == k) {
        for (int i = 0; i < round_trips; ++i) {
          while (line.value.load(std::memory_order_acquire) != 2 * i + 1) {
          }
          line.value.store(2 * i + 2, std::memory_order_release);
        }
      }
#pragma omp barrier
      if (t == 0) line.value.store(0, std::memory_order_relaxed);
    }
  }
  return partners > 0 ? total_ns / partners : 0.0;
}

}  // namespace bench
}  // namespace zent
}  // namespace morvik
