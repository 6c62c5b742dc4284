// Models over LoD sequences run through the light predictor, the LoD set
// on the public input: sequence_conv -> sequence_pool MAX -> fc -> softmax;
// sequence_pad -> sequence_unpad beside sequence_mask and
// sequence_expand_as; sequence_softmax, shape, assign_value and
// sequence_expand (also on values near 100, and a LoD level without
// offsets). Checked against plain loops as the sequences change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/sequence_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ElementsOf;

// Widths of an input row, a convolved row and a row of class scores. The filter has 3 * kE = 12
// rows, so the 3 must stay equal to contextLength below.
constexpr int64_t kE = 4, kF = 5, kK = 3;

// Called once for the model and once for the reference, so the same seed must give the same
// weights on both calls.
std::vector<float> ConvFilter() { return test::SmallInts(static_cast<size_t>(3 * kE * kF), 7); }
std::vector<float> FcWeight() { return test::SmallInts(static_cast<size_t>(kF * kK), 8); }
std::vector<float> FcBias() { return {0.5f, -1.f, 2.f}; }

std::string ConvPoolBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kE});
  b.AddTensorVar("conv", mw::var_type::kFP32, {-1, kF});
  b.AddTensorVar("pooled", mw::var_type::kFP32, {-1, kF});
  b.AddTensorVar("logits", mw::var_type::kFP32, {-1, kK});
  b.AddTensorVar("prob", mw::var_type::kFP32, {-1, kK});
  b.AddTensorVar("filter", mw::var_type::kFP32, {3 * kE, kF}, true);
  b.AddTensorVar("fc_w", mw::var_type::kFP32, {kF, kK}, true);
  b.AddTensorVar("fc_b", mw::var_type::kFP32, {kK}, true);
  b.AddFeed("x", 0);
  // A window starting at -1 with length 3 gives row t the rows t - 1, t and t + 1 of its sequence.
  b.AddOp("sequence_conv")
      .Input("X", {"x"})
      .Input("Filter", {"filter"})
      .Output("Out", {"conv"})
      .SetInt("contextStart", -1)
      .SetInt("contextStride", 1)
      .SetInt("contextLength", 3);
  b.AddOp("sequence_pool").Input("X", {"conv"}).Output("Out", {"pooled"}).SetString("pooltype",
                                                                                     "MAX");
  b.AddOp("fc")
      .Input("Input", {"pooled"})
      .Input("W", {"fc_w"})
      .Input("Bias", {"fc_b"})
      .Output("Out", {"logits"})
      .SetInt("in_num_col_dims", 1)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("softmax")
      .Input("X", {"logits"})
      .Output("Out", {"prob"})
      .SetInt("axis", -1)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddFetch("prob", 0);
  b.AddFetch("pooled", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("filter", {3 * kE, kF}, ConvFilter()));
  writer.AddParam(mw::MakeParam("fc_w", {kF, kK}, FcWeight()));
  writer.AddParam(mw::MakeParam("fc_b", {kK}, FcBias()));
  return writer.ToBytes();
}

TEST(SequenceConvPoolModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // Created before the predictor, so that messages logged while the predictor is built are there
  // for the check below.
  test::LogRecorder log;
  DizirPredictor predictor(ConvPoolBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const std::vector<float> filter = ConvFilter(), w = FcWeight(), bias = FcBias();
  // One predictor takes all three batches, whose row counts go 9, 2, 6. The offsets {0, 3, 4, 9}
  // mean rows 0-2, row 3 and rows 4-8; a sequence of one row leaves the convolution only its
  // middle position.
  for (const std::vector<uint64_t>& lod :
       {std::vector<uint64_t>{0, 3, 4, 9}, std::vector<uint64_t>{0, 2}, {0, 1, 6}}) {
    const auto rows = static_cast<int64_t>(lod.back());
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(rows * kE), 11, -3, 3);
    test::FeedInput(predictor, 0, x, {rows, kE});
    predictor.GetInput(0)->set_lod({lod});
    predictor.Run();

    std::vector<float> want_pooled, want_prob;
    for (size_t s = 0; s + 1 < lod.size(); ++s) {
      const auto b = static_cast<int64_t>(lod[s]), e = static_cast<int64_t>(lod[s + 1]);
      // Low enough for any window sum to replace it. Each sequence here has at least one row, so
      // this start value never reaches the expected output.
      std::vector<float> best(kF, -1e30f);
      for (int64_t t = b; t < e; ++t) {
        for (int64_t o = 0; o < kF; ++o) {
          float acc = 0.f;
          for (int64_t j = 0; j < 3; ++j) {
            const int64_t r = t - 1 + j;
            // Context stops at the sequence's own edges, and missing rows count as zeros. With
            // offsets {0, 3, 4, 9}, row 3 asks for rows 2, 3 and 4, but only row 3 lies in [3, 4).
            if (r < b || r >= e) continue;
            // Filter rows are grouped by window position: position 1, input column 2, output 3 is
            // element (1 * 4 + 2) * 5 + 3 = 33.
            for (int64_t c = 0; c < kE; ++c) acc += x[r * kE + c] * filter[(j * kE + c) * kF + o];
          }
          best[o] = std::max(best[o], acc);
        }
      }
      want_pooled.insert(want_pooled.end(), best.begin(), best.end());
      std::vector<double> logit(kK);
      double top = -1e300, sum = 0;
      for (int64_t k = 0; k < kK; ++k) {
        logit[k] = bias[k];
        for (int64_t o = 0; o < kF; ++o) logit[k] += best[o] * w[o * kK + k];
        top = std::max(top, logit[k]);
      }
      // The assignment inside the sum overwrites each logit with its exponential, so the next loop
      // only has to divide. Subtracting top makes the largest exponent 0.
      for (double& l : logit) sum += (l = std::exp(l - top));
      for (double l : logit) want_prob.push_back(static_cast<float>(l / sum));
    }
    const auto seqs = static_cast<int64_t>(lod.size()) - 1;
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({seqs, kF}));
    // Compared exactly, as only products, sums and a maximum are involved; the probabilities pass
    // through exp and get a tolerance.
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(1)), want_pooled);
    EXPECT_TRUE(test::ExpectNear(want_prob, ElementsOf<float>(predictor.GetOutput(0)), 1e-5));
  }
}

TEST(SequencePadMaskModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::SequencePadMaskModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The padded length follows the batch: 5, then 1, then 3. The last batch opens with an empty
  // sequence, which gives a fully padded row, a zero mask row and no expanded row.
  for (const std::vector<uint64_t>& lod :
       {std::vector<uint64_t>{0, 2, 7, 10}, std::vector<uint64_t>{0, 1}, {0, 0, 3}}) {
    const auto rows = static_cast<int64_t>(lod.back());
    const auto seqs = static_cast<int64_t>(lod.size()) - 1;
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(rows * 2), 5, -3, 3);
    const std::vector<float> r = test::SmallInts(static_cast<size_t>(seqs * 3), 6, -3, 3);
    test::FeedInput(predictor, 0, x, {rows, 2});
    predictor.GetInput(0)->set_lod({lod});
    test::FeedInput(predictor, 1, r, {seqs, 3});
    predictor.Run();

    int64_t longest = 0;
    for (int64_t s = 0; s < seqs; ++s) {
      longest = std::max(longest, static_cast<int64_t>(lod[s + 1] - lod[s]));
    }
    std::vector<float> want_padded, want_mask, want_expanded;
    for (int64_t s = 0; s < seqs; ++s) {
      const auto len = static_cast<int64_t>(lod[s + 1] - lod[s]);
      for (int64_t t = 0; t < longest; ++t) {
        for (int64_t j = 0; j < 2; ++j) {
          // The -7 must match the model's pad value, and it lies outside the -3 to 3 requested for
          // x, so padding cannot pass for data. For {0, 2, 7, 10}, sequence 0 is padded at t = 2
          // to 4 and sequence 1 starts at x[4].
          want_padded.push_back(t < len ? x[(static_cast<int64_t>(lod[s]) + t) * 2 + j] : -7.f);
        }
        want_mask.push_back(t < len ? 1.f : 0.f);
      }
      for (int64_t t = 0; t < len; ++t) {
        want_expanded.insert(want_expanded.end(), r.begin() + s * 3, r.begin() + s * 3 + 3);
      }
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({seqs, longest, 2}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(0)), want_padded);
    // Padding and then unpadding has to give back the fed rows and offsets, so x itself is the
    // reference.
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({rows, 2}));
    EXPECT_EQ(predictor.GetOutput(1)->lod(), LoD({lod}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(1)), x);
    EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({seqs, longest}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(2)), want_mask);
    EXPECT_EQ(predictor.GetOutput(3)->lod(), LoD({lod}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(3)), want_expanded);
  }
}

TEST(SequenceGlueModel, RunsThroughThePredictor) {
  test::LogRecorder log;
  DizirPredictor predictor(networks::SequenceGlueModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // Values near 100 overflow a float exponential unless each sequence's
  // maximum is subtracted first.
  struct Case {
    std::vector<uint64_t> lod;
    float lo, hi;
  };
  // {0, 4, 4} ends in an empty sequence and {0, 1, 2} has single rows, whose softmax is 1. The
  // range 96 to 104 lies above the roughly 88.7 at which a float exponential overflows.
  for (const Case& c : {Case{{0, 2, 5}, -2.f, 2.f}, Case{{0, 4, 4}, -2.f, 2.f},
                        Case{{0, 1, 2}, -2.f, 2.f}, Case{{0, 3, 8}, 96.f, 104.f}}) {
    const std::vector<uint64_t>& lod = c.lod;
    const auto rows = static_cast<int64_t>(lod.back());
    const std::vector<float> x = test::RandomFloats(static_cast<size_t>(rows), 9, c.lo, c.hi);
    test::FeedInput(predictor, 0, x, {rows, 1});
    predictor.GetInput(0)->set_lod({lod});
    predictor.Run();
    std::vector<double> want_sm;
    std::vector<float> want_expanded;
    for (size_t s = 0; s + 1 < lod.size(); ++s) {
      double top = -1e300, sum = 0;
      for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) top = std::max(top, double{x[r]});
      // The largest term is exp(0) = 1, so the sum is at least 1 for a sequence with rows, and an
      // empty one skips all three loops.
      for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) sum += std::exp(x[r] - top);
      for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) {
        want_sm.push_back(std::exp(x[r] - top) / sum);
        // Two values are enough because each case has exactly two sequences; a case with a third
        // would need an expected value of its own.
        want_expanded.push_back(s == 0 ? 2.f : 3.f);
      }
    }
    EXPECT_TRUE(test::ExpectNear(want_sm, ElementsOf<float>(predictor.GetOutput(0)), 1e-5));
    EXPECT_EQ(ElementsOf<int32_t>(predictor.GetOutput(1)), (std::vector<int32_t>{
                                                               static_cast<int32_t>(rows), 1}));
    EXPECT_EQ(predictor.GetOutput(2)->dims(), DDim({rows, 1}));
    EXPECT_EQ(ElementsOf<float>(predictor.GetOutput(2)), want_expanded);
  }
}

// A LoD level without offsets (not even the 0 that opens it) is refused
// before any offset is read.
TEST(SequenceGlueModel, ALoDLevelWithoutOffsetsIsFatal) {
  // The level without offsets is the last one in both, which is why the expected message can name
  // level lod.size() - 1: 0 for the first, 1 for the second.
  for (const LoD& lod : {LoD{{}}, LoD{{0, 1}, {}}}) {
    SCOPED_TRACE(::testing::PrintToString(lod));
    EXPECT_DEATH(
        {
          DizirPredictor predictor(networks::SequenceGlueModel(), true);
          test::FeedInput<float>(predictor, 0, {1.f, 2.f}, {2, 1});
          predictor.GetInput(0)->set_lod(lod);
          predictor.Run();
        },
        "LoD of X, level " + std::to_string(lod.size() - 1) + ": no offsets");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
