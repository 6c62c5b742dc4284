#include "benchmarks/bandwidth_probe.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "backends/arm/math/neon.h"
#include "core/target_wrapper.h"

namespace morvik {
namespace zent {
namespace bench {

int64_t ReadPass(const float* data, int64_t n, float* sink) {
  float32x4_t acc[8];
  for (auto& a : acc) a = vdupq_n_f32(0.f);
  for (int64_t i = 0; i < n; i += 32) {
    for (int j = 0; j < 8; ++j) acc[j] = vaddq_f32(acc[j], vld1q_f32(data + i + 4 * j));
  }
  for (int j = 1; j < 8; ++j) acc[0] = vaddq_f32(acc[0], acc[j]);
  *sink += vgetq_lane_f32(acc[0], 0);
  return n * static_cast<int64_t>(sizeof(float));
}

namespace {

// The best rate of `threads` threads each calling pass(thread) over and
// over, `bytes` moved per round of calls. Passes per run: enough for 2 ms
// (which also warms the caches); then the best of 15 runs, so a run a busy
// machine interrupts does not count.
double BestGBps(int threads, double bytes, const std::function<void(int)>& pass) {
  auto timed_run = [&](int64_t passes) {
    const auto t0 = std::chrono::steady_clock::now();
#pragma omp parallel num_threads(threads)
    {
      const int t = omp_get_thread_num();
      for (int64_t p = 0; p < passes; ++p) pass(t);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  int64_t passes = 1;
  while (timed_run(passes) < 2e-3 && passes < (int64_t{1} << 30)) passes *= 2;
  double best = 0.0;
  for (int run = 0; run < 15; ++run) {
    const double s = timed_run(passes);
    best = std::max(best, static_cast<double>(passes) * bytes / s * 1e-9);
  }
  return best;
}

// measure() once per (probe, bytes, threads) and process.
double Cached(int probe, int64_t bytes, int threads, const std::function<double()>& measure) {
  static std::mutex mu;
  static std::map<std::tuple<int, int64_t, int>, double> measured;
  std::lock_guard<std::mutex> lock(mu);
  const auto key = std::make_tuple(probe, bytes, threads);
  const auto it = measured.find(key);
  if (it != measured.end()) return it->second;
  return measured[key] = measure();
}

}  // namespace

double ReadBandwidthGBps(int64_t bytes, int threads) {
  return Cached(0, bytes, threads, [&] {
    // Each thread's share is a whole number of 32-float steps.
    const int64_t per_thread = std::max<int64_t>(bytes / 4 / threads / 32 * 32, 32);
    const int64_t n = per_thread * threads;
    float* data = static_cast<float*>(host::malloc(static_cast<size_t>(n) * sizeof(float)));
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t i = 0; i < n; ++i) data[i] = static_cast<float>(i % 7) * 0.125f;
    std::vector<float> sinks(threads, 0.f);
    const double best = BestGBps(threads, static_cast<double>(n) * 4, [&](int t) {
      ReadPass(data + t * per_thread, per_thread, &sinks[t]);
    });
    host::free(data);
    float total = 0.f;
    for (float s : sinks) total += s;
    return total == 12345.f ? 0.0 : best;
  });
}

int64_t CopyPass(const float* src, float* dst, int64_t n) {
  for (int64_t i = 0; i < n; i += 16) {
    const float32x4_t a = vld1q_f32(src + i);
    const float32x4_t b = vld1q_f32(src + i + 4);
    const float32x4_t c = vld1q_f32(src + i + 8);
    const float32x4_t d = vld1q_f32(src + i + 12);
    vst1q_f32(dst + i, a);
    vst1q_f32(dst + i + 4, b);
    vst1q_f32(dst + i + 8, c);
    vst1q_f32(dst + i + 12, d);
  }
  return 2 * n * static_cast<int64_t>(sizeof(float));
}

double CopyBandwidthGBps(int64_t bytes, int threads) {
  return Cached(1, bytes, threads, [&] {
    // Each buffer holds half the set; each thread's share is a whole number
    // of 16-float steps.
    const int64_t per_thread = std::max<int64_t>(bytes / 8 / threads / 16 * 16, 16);
    const int64_t n = per_thread * threads;
    float* src = static_cast<float*>(host::malloc(static_cast<size_t>(n) * sizeof(float)));
    float* dst = static_cast<float*>(host::malloc(static_cast<size_t>(n) * sizeof(float)));
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t i = 0; i < n; ++i) {
      src[i] = static_cast<float>(i % 7) * 0.125f;
      dst[i] = 0.f;
    }
    const double best = BestGBps(threads, static_cast<double>(n) * 8, [&](int t) {
      CopyPass(src + t * per_thread, dst + t * per_thread, per_thread);
    });
    const double result = dst[n - 1] == 12345.f ? 0.0 : best;
    host::free(src);
    host::free(dst);
    return result;
  });
}

}  // namespace bench
}  // namespace zent
}  // namespace morvik
