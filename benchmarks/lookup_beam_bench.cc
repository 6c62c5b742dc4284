// Embedding lookups and one beam-search step, one thread.
//
//   BM_Lookup/width/ids        the ARM lookup_table kernel (float table,
//                              int64 ids) of `ids` random rows of a
//                              [30000, width] table
//   BM_LookupMemcpy/width/ids  memcpy of as many consecutive rows, the
//                              reference
//   BM_BeamSearch/sources/acc  host::math::beam_search, beam 4, 30000
//                              candidates per prefix, 4 prefixes per source
//                              (scores accumulated when acc is 1)
//   BM_BeamSearchNaive/...     all scores, then std::partial_sort per source
//
// Counters: GBps of rows copied (read and written) and pct_bw, that as a
// percentage of CopyBandwidthGBps at those bytes; cand_per_s for the
// search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "backends/host/math/beam_search.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/lookup_table.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

constexpr int64_t kTableRows = 30000;
constexpr int64_t kCandidates = 30000;
// Serves both as the number of prefixes per source and as the number of candidates kept per
// source.
constexpr int32_t kBeam = 4;

// `bytes` is the traffic of one call, reads plus writes, while `seconds` covers all iterations;
// hence the multiplication by the iteration count. The bandwidth reference is taken at the same
// byte count on one thread.
void ReportCopy(benchmark::State& state, int64_t bytes, double seconds) {
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / CopyBandwidthGBps(bytes, 1);
}

// Tensors, ids and kernel are prepared before TimeCalls, so only Launch is timed. The tensors are
// handed over by address and have to outlive the launches.
void BM_Lookup(benchmark::State& state) {
  SetThreads(1);
  const int64_t width = state.range(0), n = state.range(1);
  TensorZent w, ids, out;
  w.Resize({kTableRows, width});
  const std::vector<float> v = Values(static_cast<size_t>(w.numel()), 0.25f);
  std::memcpy(w.mutable_data<float>(), v.data(), v.size() * sizeof(float));
  const std::vector<int64_t> id_values = RandomIds(n, kTableRows);
  ids.Resize({n, 1});
  std::memcpy(ids.mutable_data<int64_t>(), id_values.data(), id_values.size() * sizeof(int64_t));
  out.Resize({n, width});
  out.mutable_data<float>();
  operators::LookupTableParam p;
  p.W = &w;
  p.Ids = &ids;
  p.Out = &out;
  std::unique_ptr<KernelBase> kernel;
  // The registry may return several kernels for this place; the one with alias "def" is taken. It
  // has to be registered, because `kernel` is dereferenced right after the loop.
  for (auto& k : KernelCreatorRegistry::Global().Create("lookup_table", TargetType::kARM,
                                                         PrecisionType::kAny,
                                                         DataLayoutType::kNCHW)) {
    if (k->alias() == "def") kernel = std::move(k);
  }
  kernel->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  kernel->SetParam(p);
  const double seconds = TimeCalls(state, [&] { kernel->Launch(); });
  // The factor 2 counts each row once as read and once as written: 512 ids at width 256 give 2 x
  // 512 x 256 x 4 = 1048576 bytes.
  ReportCopy(state, 2 * n * width * static_cast<int64_t>(sizeof(float)), seconds);
}

void BM_LookupMemcpy(benchmark::State& state) {
  SetThreads(1);
  const int64_t width = state.range(0), n = state.range(1);
  const std::vector<float> table = Values(static_cast<size_t>(kTableRows * width), 0.25f);
  std::vector<float> out(static_cast<size_t>(n * width));
  // The bound leaves room for n consecutive rows: with n = 512, even a start at row 29488 ends
  // exactly at the table's 30000 rows.
  const int64_t first = RandomIds(1, kTableRows - n)[0];
  const double seconds = TimeCalls(state, [&] {
    std::memcpy(out.data(), table.data() + first * width, out.size() * sizeof(float));
    // Makes the copied buffer count as used, so the compiler cannot drop the memcpy.
    benchmark::DoNotOptimize(out.data());
  });
  ReportCopy(state, 2 * n * width * static_cast<int64_t>(sizeof(float)), seconds);
}

// A decoding step: `sources` sources of kBeam prefixes each, kCandidates
// probabilities per prefix.
struct SearchStep {
  explicit SearchStep(int64_t sources) {
    const int64_t rows = sources * kBeam;
    pre_ids.Resize({rows, 1});
    pre_scores.Resize({rows, 1});
    scores.Resize({rows, kCandidates});
    int64_t* pi = pre_ids.mutable_data<int64_t>();
    float* ps = pre_scores.mutable_data<float>();
    for (int64_t r = 0; r < rows; ++r) {
      pi[r] = 3;
      // Falls by 0.1 per row, so the prefixes of a source start from different scores.
      ps[r] = -0.1f * static_cast<float>(r);
    }
    const std::vector<float> v = Values(static_cast<size_t>(scores.numel()), 0.f);
    float* s = scores.mutable_data<float>();
    // The absolute value plus 0.001 keeps every score above zero, so the naive search can take its
    // logarithm.
    for (size_t i = 0; i < v.size(); ++i) s[i] = 0.001f + std::fabs(v[i]);
    // Two levels of offsets: `high` groups prefixes by source, `starts` gives each prefix one row
    // of scores. Two sources give high = {0, 4, 8} and starts = {0, 1, ..., 8}.
    std::vector<uint64_t> high = {0}, starts = {0};
    for (int64_t k = 1; k <= sources; ++k) high.push_back(static_cast<uint64_t>(k * kBeam));
    for (int64_t r = 1; r <= rows; ++r) starts.push_back(static_cast<uint64_t>(r));
    scores.set_lod({high, starts});
  }
  TensorZent pre_ids, pre_scores, scores, sel_ids, sel_scores, parents;
};

// One SearchStep is built outside the timed region and reused by every call, including its result
// tensors, which the constructor leaves unsized.
void BM_BeamSearch(benchmark::State& state) {
  SetThreads(1);
  SearchStep step(state.range(0));
  const bool accumulated = state.range(1) != 0;
  const double seconds = TimeCalls(state, [&] {
    host::math::beam_search(&step.pre_ids, &step.pre_scores, nullptr, &step.scores, &step.sel_ids,
                            &step.sel_scores, &step.parents, 0, kBeam, 0, accumulated);
  });
  // Counts every score examined, not those kept: one source gives 4 x 30000 = 120000 candidates
  // per call, eight give 960000.
  state.counters["cand_per_s"] =
      static_cast<double>(step.scores.numel()) * state.iterations() / seconds;
}

// Collects all candidates of a source, then orders only the best kBeam of them. It takes the same
// inputs and reports the same counter as BM_BeamSearch, so the two rates compare directly.
void BM_BeamSearchNaive(benchmark::State& state) {
  SetThreads(1);
  SearchStep step(state.range(0));
  const int64_t sources = state.range(0);
  const bool accumulated = state.range(1) != 0;
  // Declared outside the timed lambda so that clear() keeps their capacity and later calls need
  // not allocate again.
  std::vector<host::math::BeamItem> items;
  std::vector<host::math::BeamItem> kept;
  const double seconds = TimeCalls(state, [&] {
    const float* s = step.scores.data<float>();
    const float* ps = step.pre_scores.data<float>();
    kept.clear();
    for (int64_t src = 0; src < sources; ++src) {
      items.clear();
      for (int64_t r = src * kBeam; r < (src + 1) * kBeam; ++r) {
        for (int64_t d = 0; d < kCandidates; ++d) {
          const float p = s[r * kCandidates + d];
          // Accumulated scores are used as they are; otherwise the log probability is added to the
          // prefix's score. For p = 0.001 and a prefix at -0.4 that is about -6.908 - 0.4 =
          // -7.308.
          items.push_back({static_cast<uint64_t>(r), d, accumulated ? p : std::log(p) + ps[r]});
        }
      }
      // Needs at least kBeam items, which holds as each source contributes kBeam x kCandidates.
      std::partial_sort(items.begin(), items.begin() + kBeam, items.end(),
                        [](const host::math::BeamItem& a, const host::math::BeamItem& b) {
                          // Higher scores come first and equal scores go by the larger offset;
                          // items equal in both have no defined order.
                          return a.score > b.score || (a.score == b.score && a.offset > b.offset);
                        });
      kept.insert(kept.end(), items.begin(), items.begin() + kBeam);
    }
    benchmark::DoNotOptimize(kept.data());
  });
  state.counters["cand_per_s"] =
      static_cast<double>(step.scores.numel()) * state.iterations() / seconds;
}

void LookupArgs(benchmark::internal::Benchmark* b) {
  for (int64_t width : {256, 512}) {
    for (int64_t ids : {64, 512}) b->Args({width, ids});
  }
}
void SearchArgs(benchmark::internal::Benchmark* b) {
  for (int64_t sources : {1, 8}) {
    for (int64_t acc : {0, 1}) b->Args({sources, acc});
  }
}

// Each routine and its reference share one argument function, so every row has a counterpart of
// the same shape.
BENCHMARK(BM_Lookup)->Apply(LookupArgs);
BENCHMARK(BM_LookupMemcpy)->Apply(LookupArgs);
BENCHMARK(BM_BeamSearch)->Apply(SearchArgs);
BENCHMARK(BM_BeamSearchNaive)->Apply(SearchArgs);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
