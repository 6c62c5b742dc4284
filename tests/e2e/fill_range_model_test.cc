// A model built with the tooling that makes tensors from values, run
// through the light predictor: fill_constant (float and int64, also as the
// scalars of two ranges), range in float and in int64 (its steps added one
// at a time), fill_constant_batch_size_like, fill_any_like and
// fill_zeros_like following the fed batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/model_values.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Assembles a program whose tensors come from attribute values and from the shape of the fed x,
// serialises it, and checks what the predictor returns for three batch sizes. The test reads fetch
// column i back as GetOutput(i), so the AddFetch numbers and the checks must change together. The
// scalars of a range are filled before the range that reads them. x holds 5 throughout, a value no
// output expects, so an output copied from it would fail.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("halves", mw::var_type::kFP32, {2, 3});
  b.AddTensorVar("twos", mw::var_type::kInt64, {-1, 4});
  for (const char* v : {"f_start", "f_end", "f_step", "steps"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {1});
  }
  for (const char* v : {"i_start", "i_end", "i_step", "down"}) {
    b.AddTensorVar(v, mw::var_type::kInt64, {1});
  }
  b.AddTensorVar("sevens", mw::var_type::kInt32, {-1, 3});
  b.AddTensorVar("zeros", mw::var_type::kFP32, {-1, 3});
  b.AddFeed("x", 0);
  // The value 7.9 goes into an int32 output, where the conversion drops the fraction and leaves 7;
  // rounding would give 8.
  b.AddOp("fill_any_like")
      .Input("X", {"x"})
      .Output("Out", {"sevens"})
      .SetFloat("value", 7.9f)
      .SetInt("dtype", 2);
  b.AddOp("fill_zeros_like").Input("X", {"x"}).Output("Out", {"zeros"});
  test::AddFillConstant(b, "halves", 5, {2, 3}, 1.5f);
  // Dimension 0 of the output is taken from dimension 0 of x in place of the -1, so a batch of 3
  // gives {3, 4}. The value 2.9 becomes 2 in int64.
  b.AddOp("fill_constant_batch_size_like")
      .Input("Input", {"x"})
      .Output("Out", {"twos"})
      .SetInt("dtype", 3)
      .SetInts("shape", {-1, 4})
      .SetInt("input_dim_idx", 0)
      .SetInt("output_dim_idx", 0)
      .SetFloat("value", 2.9f);
  test::AddFillConstant(b, "f_start", 5, {1}, 0.f);
  test::AddFillConstant(b, "f_end", 5, {1}, 1.f);
  test::AddFillConstant(b, "f_step", 5, {1}, 0.3f);
  // Four values come out, 0, 0.3, 0.6 and about 0.9, since the next one, 1.2, would pass the end.
  b.AddOp("range")
      .Input("Start", {"f_start"})
      .Input("End", {"f_end"})
      .Input("Step", {"f_step"})
      .Output("Out", {"steps"});
  test::AddFillConstant(b, "i_start", 3, {1}, 10.f);
  test::AddFillConstant(b, "i_end", 3, {1}, 0.f);
  test::AddFillConstant(b, "i_step", 3, {1}, -3.f);
  // A negative step counts down: 10, 7, 4, 1, stopping there because -2 would pass 0.
  b.AddOp("range")
      .Input("Start", {"i_start"})
      .Input("End", {"i_end"})
      .Input("Step", {"i_step"})
      .Output("Out", {"down"})
      .KernelType("def", TARGET(kHost), PRECISION(kInt64), DATALAYOUT(kAny));
  b.AddFetch("halves", 0);
  b.AddFetch("twos", 1);
  b.AddFetch("steps", 2);
  b.AddFetch("down", 3);
  b.AddFetch("sevens", 4);
  b.AddFetch("zeros", 5);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(FillRangeModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // The recorder is created before the predictor so that it is in place for messages logged while
  // the model loads.
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // One predictor serves all three sizes, so the batch shrinks and then grows past its first size;
  // a shape left over from the previous run would fail the checks.
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE(n);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 3});
    std::vector<float> x(static_cast<size_t>(n * 3), 5.f);
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    const TensorZent* halves = predictor.GetOutput(0);
    // This shape is written in the model, so it stays {2, 3} whatever the batch.
    EXPECT_EQ(halves->dims(), DDim({2, 3}));
    EXPECT_EQ(test::Elements<float>(halves), std::vector<float>(6, 1.5f));
    const TensorZent* twos = predictor.GetOutput(1);
    EXPECT_EQ(twos->dims(), DDim({n, 4}));
    EXPECT_EQ(twos->precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::Elements<int64_t>(twos), std::vector<int64_t>(static_cast<size_t>(n * 4), 2));
    float v = 0.f;
    std::vector<float> want_steps;
    // The expected steps are summed in float too, so they round the same way and can be compared
    // exactly; the last is 0.90000004, not 0.9f.
    for (int k = 0; k < 4; ++k, v += 0.3f) want_steps.push_back(v);
    EXPECT_EQ(test::Elements<float>(predictor.GetOutput(2)), want_steps);
    EXPECT_EQ(want_steps.back(), 0.90000004f);
    const TensorZent* down = predictor.GetOutput(3);
    EXPECT_EQ(down->precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::Elements<int64_t>(down), std::vector<int64_t>({10, 7, 4, 1}));
    const TensorZent* sevens = predictor.GetOutput(4);
    EXPECT_EQ(sevens->dims(), DDim({n, 3}));
    EXPECT_EQ(sevens->precision(), PrecisionType::kInt32);
    EXPECT_EQ(test::Elements<int32_t>(sevens), std::vector<int32_t>(static_cast<size_t>(n * 3), 7));
    const TensorZent* zeros = predictor.GetOutput(5);
    EXPECT_EQ(zeros->dims(), DDim({n, 3}));
    EXPECT_EQ(test::Elements<float>(zeros), std::vector<float>(static_cast<size_t>(n * 3), 0.f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
