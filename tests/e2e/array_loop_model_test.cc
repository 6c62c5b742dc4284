// Loops and branches that carry their data in tensor arrays, built with the
// tooling and run through the light predictor:
//   i = 0; acc = x; cond = i < n;
//   while (cond) { val = acc + 1; arr[i] = val; last = arr[i]; acc = val;
//                  i += 1; cond = i < n }
//   len = length(arr); out, index = join(arr); empty = is_empty(out);
//   reset = lod_reset(out, [0, 1, n])
// with the join a stack or a concatenation along axis 0; and two
// conditional blocks on a condition and on its negation merged by
// select_input through a cast of the condition.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/model_values.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/loops.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using networks::AddIncrement;
using networks::AddInt64Compare;

using test::Elements;

TEST(ArrayLoopModel, EachPassWritesItsEntryAndTheJoinEmptiesTheArray) {
  for (bool use_stack : {true, false}) {
    for (int64_t n : {1, 3}) {
      SCOPED_TRACE(std::string(use_stack ? "stack" : "concat") + " n=" + std::to_string(n));
      test::LogRecorder log;
      DizirPredictor predictor(networks::ArrayLoopModel(use_stack, n), true);
      EXPECT_FALSE(log.Contains("No kernels found"));
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<float> x = {1, 2, 3, 4, 5, 6};
        for (float& v : x) v += 10.f * run;
        TensorZent* in = predictor.GetInput(0);
        in->Resize({2, 3});
        std::copy(x.begin(), x.end(), in->mutable_data<float>());
        TensorZent* count = predictor.GetInput(1);
        count->Resize({1});
        count->mutable_data<int64_t>()[0] = n;
        predictor.Run();

        std::vector<float> want;
        for (int64_t k = 0; k < n; ++k) {
          for (float v : x) want.push_back(v + static_cast<float>(k + 1));
        }
        const TensorZent* out = predictor.GetOutput(0);
        EXPECT_EQ(out->dims(), use_stack ? DDim({n, 2, 3}) : DDim({2 * n, 3}));
        EXPECT_EQ(Elements<float>(out), want);
        EXPECT_EQ(Elements<float>(predictor.GetOutput(1)),
                  std::vector<float>(static_cast<size_t>(n), 2.f));
        EXPECT_EQ(Elements<int64_t>(predictor.GetOutput(2)), std::vector<int64_t>({n}));
        const TensorZent* empty = predictor.GetOutput(3);
        ASSERT_EQ(empty->numel(), 1);
        EXPECT_FALSE(empty->data<bool>()[0]);
        const TensorZent* reset = predictor.GetOutput(4);
        EXPECT_EQ(reset->lod(), LoD({{0, 1, static_cast<uint64_t>(n)}}));
        EXPECT_EQ(Elements<float>(reset), want);
        std::vector<float> last(want.end() - 6, want.end());
        EXPECT_EQ(Elements<float>(predictor.GetOutput(5)), last);
        EXPECT_TRUE(predictor.exec_scope()->FindVar("arr")->Get<TensorArray>().empty());
      }
    }
  }
}

TEST(BranchMergeModel, SelectInputTakesTheBranchTheConditionChose) {
  test::LogRecorder log;
  DizirPredictor predictor(networks::BranchMergeModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  struct Case {
    float a, b;
    std::vector<float> want;
  };
  for (const Case& c : {Case{1, 2, {2, -4, 6}}, Case{3, 2, {-1, 2, -3}}, Case{0, 5, {2, -4, 6}}}) {
    SCOPED_TRACE(c.a);
    const std::vector<float> x = {1, -2, 3};
    TensorZent* in = predictor.GetInput(0);
    in->Resize({3});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    for (int k = 1; k <= 2; ++k) {
      TensorZent* t = predictor.GetInput(k);
      t->Resize({1});
      t->mutable_data<float>()[0] = k == 1 ? c.a : c.b;
    }
    predictor.Run();
    EXPECT_EQ(Elements<float>(predictor.GetOutput(0)), c.want);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
