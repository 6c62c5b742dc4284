// A model of the host ordering operators, built with the tooling and run
// through the light predictor: top_k_v2 with k from an input tensor,
// argsort descending, index_select of rows by the argsort of a row key,
// flip, top_k and reverse, every operator naming its kernel. Checked
// against plain loops as the batch and k change, at 1 and 4 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/tensor_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int64_t kN = 9;

// Indices of `line` by decreasing value (the values are distinct).
std::vector<int64_t> Descending(const std::vector<float>& line) {
  std::vector<int64_t> order;
  for (size_t i = 0; i < line.size(); ++i) {
    size_t at = 0;
    while (at < order.size() && line[order[at]] > line[i]) ++at;
    order.insert(order.begin() + at, static_cast<int64_t>(i));
  }
  return order;
}

struct Outputs {
  std::vector<float> tv, picked, flipped, kv, rev;
  std::vector<int64_t> ti, si, ki;
};

template <typename T>
std::vector<T> Data(const TensorZent* t) {
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

Outputs RunModel(DizirPredictor* p, const std::vector<float>& scores, int32_t k,
            const std::vector<float>& key) {
  const int64_t n = static_cast<int64_t>(key.size());
  TensorZent* s = p->GetInput(0);
  s->Resize({n, kN});
  std::copy(scores.begin(), scores.end(), s->mutable_data<float>());
  TensorZent* kt = p->GetInput(1);
  kt->Resize({1});
  kt->mutable_data<int32_t>()[0] = k;
  TensorZent* kk = p->GetInput(2);
  kk->Resize({n});
  std::copy(key.begin(), key.end(), kk->mutable_data<float>());
  p->Run();
  Outputs o;
  o.tv = Data<float>(p->GetOutput(0));
  o.ti = Data<int64_t>(p->GetOutput(1));
  o.si = Data<int64_t>(p->GetOutput(2));
  o.picked = Data<float>(p->GetOutput(3));
  o.flipped = Data<float>(p->GetOutput(4));
  o.kv = Data<float>(p->GetOutput(5));
  o.ki = Data<int64_t>(p->GetOutput(6));
  o.rev = Data<float>(p->GetOutput(7));
  EXPECT_EQ(p->GetOutput(0)->dims(), DDim({n, k}));
  EXPECT_EQ(p->GetOutput(6)->dims(), DDim({n, 2}));
  return o;
}

TEST(OrderingModel, RunsThroughThePredictorAndMatchesPlainLoops) {
  test::LogRecorder log;
  DizirPredictor predictor(networks::OrderingModel(kN), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  test::ScopedDevice dev;
  struct Step {
    int64_t n;
    int32_t k;
  };
  for (const Step& step : std::vector<Step>{{3, 4}, {1, 9}, {5, 1}, {2, 0}}) {
    SCOPED_TRACE("batch " + std::to_string(step.n) + " k " + std::to_string(step.k));
    const int64_t n = step.n;
    std::vector<float> scores(static_cast<size_t>(n * kN));
    for (size_t i = 0; i < scores.size(); ++i) {
      scores[i] = static_cast<float>(static_cast<int>((i * 37 + 11 * n) % 101) - 50);
    }
    std::vector<float> key(static_cast<size_t>(n));
    for (int64_t r = 0; r < n; ++r) key[r] = static_cast<float>((r * 7 + 3) % n) - 0.5f * r;

    dev.Threads(1);
    const Outputs o = RunModel(&predictor, scores, step.k, key);
    dev.Threads(4);
    const Outputs o4 = RunModel(&predictor, scores, step.k, key);
    EXPECT_EQ(o4.ti, o.ti);
    EXPECT_EQ(o4.si, o.si);
    EXPECT_EQ(o4.flipped, o.flipped);
    EXPECT_EQ(o4.ki, o.ki);
    EXPECT_EQ(o4.rev, o.rev);

    std::vector<float> tv, picked, flipped, kv, rev;
    std::vector<int64_t> ti, si, ki;
    const std::vector<int64_t> key_order = Descending(key);
    for (int64_t r = 0; r < n; ++r) {
      const std::vector<float> row(scores.begin() + r * kN, scores.begin() + (r + 1) * kN);
      const std::vector<int64_t> order = Descending(row);
      for (int32_t q = 0; q < step.k; ++q) {
        ti.push_back(order[q]);
        tv.push_back(row[order[q]]);
      }
      si.insert(si.end(), order.begin(), order.end());
      // Ascending key order is the descending order read backwards.
      const int64_t from = key_order[n - 1 - r];
      std::vector<float> prow(scores.begin() + from * kN, scores.begin() + (from + 1) * kN);
      picked.insert(picked.end(), prow.begin(), prow.end());
      std::vector<float> frow(prow.rbegin(), prow.rend());
      flipped.insert(flipped.end(), frow.begin(), frow.end());
      const std::vector<int64_t> forder = Descending(frow);
      for (int q = 0; q < 2; ++q) {
        ki.push_back(forder[q]);
        kv.push_back(frow[forder[q]]);
      }
    }
    for (int64_t i = n * kN - 1; i >= 0; --i) rev.push_back(scores[i]);
    EXPECT_EQ(o.tv, tv);
    EXPECT_EQ(o.ti, ti);
    EXPECT_EQ(o.si, si);
    EXPECT_EQ(o.picked, picked);
    EXPECT_EQ(o.flipped, flipped);
    EXPECT_EQ(o.kv, kv);
    EXPECT_EQ(o.ki, ki);
    EXPECT_EQ(o.rev, rev);
  }
}

// A batch of no rows whose rows are as long as an axis may be: every
// operator selects nothing, and none sizes a list by that length.
TEST(OrderingModel, AnEmptyBatchOfLongRowsSelectsNothing) {
  DizirPredictor predictor(networks::OrderingModel(kN), true);
  test::ScopedDevice dev;
  const int64_t longest = std::numeric_limits<int32_t>::max();
  predictor.GetInput(0)->Resize({0, longest});
  predictor.GetInput(0)->mutable_data<float>();
  TensorZent* k = predictor.GetInput(1);
  k->Resize({1});
  k->mutable_data<int32_t>()[0] = 2;
  predictor.GetInput(2)->Resize({0});
  predictor.GetInput(2)->mutable_data<float>();
  predictor.Run();
  EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({0, 2}));
  EXPECT_EQ(predictor.GetOutput(6)->dims(), DDim({0, 2}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(predictor.GetOutput(i)->numel(), 0) << "output " << i;
}

}  // namespace
}  // namespace zent
}  // namespace morvik
