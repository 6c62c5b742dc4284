// Two models of random tensors built with the tooling, run through the
// light predictor:
//  - gaussian_random (seed 5) -> unfold -> log_softmax -> roll -> cumsum,
//    sampling_id (seed 7) on a fed table, fill_any_like, fill_constant and
//    range; every run gives the same outputs, which match plain references;
//  - uniform_random (seed 1) -> tril_triu, fill_zeros_like and
//    fill_constant_batch_size_like following the fed batch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "backends/host/math/random.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/model_values.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
namespace rnd = host::math;

// Fetch columns 0 to 3 are sums, ids, twos and r, the order in which the test reads them. The
// declared dims are loose; sums, declared {-1}, comes out as {1, 8, 25}.
std::string ChainModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("probs", mw::var_type::kFP32, {-1, 3});
  for (const char* v : {"noise", "cols", "logp", "rolled", "sums", "start", "end", "step", "r"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1});
  b.AddTensorVar("twos", mw::var_type::kInt64, {-1, 3});
  b.AddFeed("probs", 0);
  b.AddOp("gaussian_random")
      .Output("Out", {"noise"})
      .SetInt64s("shape", {1, 2, 5, 6})
      .SetInt("seed", 5)
      .SetFloat("mean", 0.f)
      .SetFloat("std", 1.f);
  // The paddings read as top 0, left 1, bottom 1, right 0, matching the bounds in ChainReference.
  // Height gives (5 + 1) - 2 + 1 = 5 positions and width, with dilation 2, (6 + 1) - 3 + 1 = 5,
  // hence 25 columns of 2 x 2 x 2 = 8 values.
  b.AddOp("unfold")
      .Input("X", {"noise"})
      .Output("Y", {"cols"})
      .SetInts("kernel_sizes", {2, 2})
      .SetInts("strides", {1, 1})
      .SetInts("paddings", {0, 1, 1, 0})
      .SetInts("dilations", {1, 2});
  b.AddOp("log_softmax").Input("X", {"cols"}).Output("Out", {"logp"}).SetInt("axis", 1);
  // Shifts and axes pair up by position: +3 along the 25 columns, -1 along the 8 rows.
  b.AddOp("roll")
      .Input("X", {"logp"})
      .Output("Out", {"rolled"})
      .SetInt64s("shifts", {3, -1})
      .SetInt64s("axis", {2, 1});
  b.AddOp("cumsum")
      .Input("X", {"rolled"})
      .Output("Out", {"sums"})
      .SetInt("axis", -1)
      .SetBool("exclusive", false)
      .SetBool("reverse", true);
  b.AddOp("sampling_id")
      .Input("X", {"probs"})
      .Output("Out", {"ids"})
      .SetFloat("min", 0.f)
      .SetFloat("max", 1.f)
      .SetInt("seed", 7);
  // The output is int64, so 2.9 is cut to 2 rather than rounded to 3.
  b.AddOp("fill_any_like")
      .Input("X", {"probs"})
      .Output("Out", {"twos"})
      .SetFloat("value", 2.9f)
      .SetInt("dtype", 3);
  test::AddFillConstant(b, "start", 5, {1}, 1.f);
  test::AddFillConstant(b, "end", 5, {1}, 2.f);
  test::AddFillConstant(b, "step", 5, {1}, 0.25f);
  // The end is excluded, which leaves 1, 1.25, 1.5 and 1.75. Steps of 0.25 are exact in binary, so
  // the test can compare them for equality.
  b.AddOp("range")
      .Input("Start", {"start"})
      .Input("End", {"end"})
      .Input("Step", {"step"})
      .Output("Out", {"r"});
  b.AddFetch("sums", 0);
  b.AddFetch("ids", 1);
  b.AddFetch("twos", 2);
  b.AddFetch("r", 3);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The chain written plainly: noise [2, 5, 6], im2col into [8, 25],
// log-softmax over the 8 rows (double), roll by 3 along the columns and
// by -1 along the rows, running sums from the end of each row.
std::vector<float> ChainReference() {
  // The draws must be taken in element order from one engine, as each draw advances it. Mean 0 and
  // std 1 in the model let the raw normals be used unchanged.
  rnd::RandomEngine e = rnd::SeededEngine(5);
  rnd::PolarNormal normal;
  std::vector<float> noise(60);
  for (float& v : noise) v = normal.Next(&e);
  std::vector<double> cols(8 * 25);
  for (int r = 0; r < 8; ++r) {
    // A row index packs channel, kernel row and kernel column as 4c + 2i + j: row 6 is c = 1, i =
    // 1, j = 0.
    const int c = r / 4, i = (r / 2) % 2, j = r % 2;
    for (int y = 0; y < 5; ++y) {
      for (int z = 0; z < 5; ++z) {
        // Positions in the padding give 0: y = 4 with i = 1 gives h = 5, below the image, and z =
        // 0 with j = 0 gives w = -1, left of it.
        const int h = y + i, w = z - 1 + 2 * j;
        cols[r * 25 + y * 5 + z] = (h < 5 && w >= 0 && w < 6) ? noise[(c * 5 + h) * 6 + w] : 0.0;
      }
    }
  }
  std::vector<double> logp(cols.size());
  for (int k = 0; k < 25; ++k) {
    double sum = 0;
    for (int r = 0; r < 8; ++r) sum += std::exp(cols[r * 25 + k]);
    for (int r = 0; r < 8; ++r) logp[r * 25 + k] = cols[r * 25 + k] - std::log(sum);
  }
  std::vector<double> rolled(logp.size());
  for (int r = 0; r < 8; ++r) {
    // Adding 22 modulo 25 is the shift by +3 without a negative index: column 0 takes column 22.
    // The shift by -1 makes row 7 take row 0.
    for (int k = 0; k < 25; ++k) rolled[r * 25 + k] = logp[((r + 1) % 8) * 25 + (k + 22) % 25];
  }
  std::vector<float> sums(rolled.size());
  for (int r = 0; r < 8; ++r) {
    double s = 0;
    for (int k = 24; k >= 0; --k) {
      // Adding before storing makes each sum include its own element, as exclusive = false asks.
      s += rolled[r * 25 + k];
      sums[r * 25 + k] = static_cast<float>(s);
    }
  }
  return sums;
}

TEST(RandomChainModel, RunsThroughThePredictorTwiceAlike) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ChainModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  std::vector<float> first_sums;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({6, 3});
    float* p = in->mutable_data<float>();
    for (int i = 0; i < 6; ++i) {
      p[3 * i] = 0.2f;
      p[3 * i + 1] = 0.3f;
      p[3 * i + 2] = 0.5f;
    }
    predictor.Run();
    const TensorZent* sums = predictor.GetOutput(0);
    EXPECT_EQ(sums->dims(), DDim({1, 8, 25}));
    const std::vector<float> got = test::Elements<float>(sums);
    // The first run is checked against the reference within a tolerance, as the reference works in
    // double. The second must equal the first bit for bit, which fails if a seeded operator
    // carries its random state on between runs.
    if (run == 0) {
      first_sums = got;
      EXPECT_TRUE(test::ExpectNear(ChainReference(), got, 1e-4f, 1e-4f));
    } else {
      EXPECT_TRUE(test::BitEqual(first_sums, got));
    }
    // One sampled column index per fed row. The six rows are identical, so the ids differ only
    // through the draws of seed 7.
    EXPECT_EQ(test::Elements<int64_t>(predictor.GetOutput(1)),
              std::vector<int64_t>({2, 2, 0, 2, 0, 0}));
    const TensorZent* twos = predictor.GetOutput(2);
    EXPECT_EQ(twos->precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::Elements<int64_t>(twos), std::vector<int64_t>(18, 2));
    EXPECT_EQ(test::Elements<float>(predictor.GetOutput(3)),
              std::vector<float>({1.f, 1.25f, 1.5f, 1.75f}));
  }
}

std::string FillModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("u", mw::var_type::kFP32, {3, 4});
  b.AddTensorVar("tri", mw::var_type::kFP32, {3, 4});
  b.AddTensorVar("zeros", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("halves", mw::var_type::kFP32, {-1, 2});
  b.AddFeed("x", 0);
  b.AddOp("uniform_random")
      .Output("Out", {"u"})
      .SetInt64s("shape", {3, 4})
      .SetFloat("min", -1.f)
      .SetFloat("max", 1.f)
      .SetInt("seed", 1)
      .SetInt("dtype", 5);
  b.AddOp("tril_triu")
      .Input("X", {"u"})
      .Output("Out", {"tri"})
      .SetInt("diagonal", 1)
      .SetBool("lower", true);
  b.AddOp("fill_zeros_like").Input("X", {"x"}).Output("Out", {"zeros"});
  // Dim 0 of the output is taken from dim 0 of x in place of the -1: x of {4, 3} gives {4, 2}.
  b.AddOp("fill_constant_batch_size_like")
      .Input("Input", {"x"})
      .Output("Out", {"halves"})
      .SetInt("dtype", 5)
      .SetInts("shape", {-1, 2})
      .SetInt("input_dim_idx", 0)
      .SetInt("output_dim_idx", 0)
      .SetFloat("value", 0.5f);
  b.AddFetch("tri", 0);
  b.AddFetch("zeros", 1);
  b.AddFetch("halves", 2);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(RandomFillModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(FillModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The expected triangle is built once and compared after every run, so uniform_random has to
  // start again from its seed each time.
  rnd::RandomEngine e = rnd::SeededEngine(1);
  std::vector<float> want(12);
  for (int i = 0; i < 12; ++i) {
    const float v = rnd::MapToInterval<float>(e(), -1.f, 1.f);
    // Each element uses up a draw even when it is zeroed, which keeps later values in step with
    // the operator. The kept columns are 0 to 1 in row 0, 0 to 2 in row 1 and all four in row 2.
    want[i] = (i % 4) - (i / 4) <= 1 ? v : 0.f;
  }
  // The batch shrinks and then grows, so an output still sized for the previous run would fail the
  // checks.
  for (int64_t n : {2, 1, 4}) {
    SCOPED_TRACE(n);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 3});
    float* p = in->mutable_data<float>();
    // A nonzero fill makes sure that the zeros output cannot pass by merely copying x.
    for (int64_t i = 0; i < n * 3; ++i) p[i] = 7.f;
    predictor.Run();
    const TensorZent* tri = predictor.GetOutput(0);
    EXPECT_EQ(tri->dims(), DDim({3, 4}));
    EXPECT_EQ(test::Elements<float>(tri), want);
    EXPECT_EQ(test::Elements<float>(predictor.GetOutput(1)), std::vector<float>(n * 3, 0.f));
    const TensorZent* halves = predictor.GetOutput(2);
    EXPECT_EQ(halves->dims(), DDim({n, 2}));
    EXPECT_EQ(test::Elements<float>(halves), std::vector<float>(n * 2, 0.5f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
