// A model built with the tooling, run through the light predictor on the
// ARM pooling and element-wise kernels: max pooling, a fused add with relu
// against a per-channel parameter, global average pooling, a broadcast
// subtraction, and an int64 remainder by zero picked by its kernel alias.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Runs two independent chains in one program: x is pooled, biased, clamped and centred into m,
// while ids is reduced by fixed divisors into rem. ModelBytes serialises both with their
// parameters, Reference recomputes the first in plain loops, and the test works out the remainders
// inline. The bias and divisors here feed the model and the expected values alike, so both sides
// change together. One predictor serves both batch sizes.
const std::vector<float> kBias = {0.25f, -0.5f};
// One divisor per column of ids: zero, a positive one and a negative one.
const std::vector<int64_t> kDivisors = {0, 4, -1};

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 2, 10, 10});
  b.AddTensorVar("bias", mw::var_type::kFP32, {2}, true);
  b.AddTensorVar("p", mw::var_type::kFP32, {-1, 2, 5, 5});
  b.AddTensorVar("r", mw::var_type::kFP32, {-1, 2, 5, 5});
  b.AddTensorVar("g", mw::var_type::kFP32, {-1, 2, 1, 1});
  b.AddTensorVar("m", mw::var_type::kFP32, {-1, 2, 5, 5});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, 3});
  b.AddTensorVar("divisors", mw::var_type::kInt64, {3}, true);
  b.AddTensorVar("rem", mw::var_type::kInt64, {-1, 3});
  b.AddFeed("x", 0);
  b.AddFeed("ids", 1);
  const auto arm_float = [](mw::OpDef& op, const std::string& alias) {
    // The precision is float for every op here, elementwise_mod on int64 data included; for that
    // op only the alias tells the kernels apart.
    op.KernelType(alias, TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  // A 2 x 2 window with stride 2 and no padding takes 10 x 10 to (10 - 2) / 2 + 1 = 5 each way.
  arm_float(b.AddOp("pool2d")
                .Input("X", {"x"})
                .Output("Out", {"p"})
                .SetString("pooling_type", "max")
                .SetInts("ksize", {2, 2})
                .SetBool("global_pooling", false)
                .SetInts("strides", {2, 2})
                .SetInts("paddings", {0, 0}),
            "def");
  // Axis 1 lines the two bias values up with the channels. The relu is part of this op, so the
  // average below is taken over clamped values.
  arm_float(b.AddOp("fusion_elementwise_add_activation")
                .Input("X", {"p"})
                .Input("Y", {"bias"})
                .Output("Out", {"r"})
                .SetInt("axis", 1)
                .SetString("act_type", "relu"),
            "def");
  // Global pooling averages the whole 5 x 5 plane. Reference divides by 25, so the ksize of 1 and
  // the paddings of 1 must not affect the result.
  arm_float(b.AddOp("pool2d")
                .Input("X", {"r"})
                .Output("Out", {"g"})
                .SetString("pooling_type", "avg")
                .SetInts("ksize", {1, 1})
                .SetBool("global_pooling", true)
                .SetInts("strides", {1, 1})
                .SetInts("paddings", {1, 1}),
            "def");
  // g has one value per plane, which is broadcast over that plane's 25 values.
  arm_float(b.AddOp("elementwise_sub")
                .Input("X", {"r"})
                .Input("Y", {"g"})
                .Output("Out", {"m"})
                .SetInt("axis", -1),
            "def");
  arm_float(b.AddOp("elementwise_mod")
                .Input("X", {"ids"})
                .Input("Y", {"divisors"})
                .Output("Out", {"rem"})
                .SetInt("axis", -1),
            "int64");
  b.AddFetch("m", 0);
  b.AddFetch("rem", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("bias", {2}, kBias))
      .AddParam(mw::MakeParam("divisors", {3}, kDivisors));
  return writer.ToBytes();
}

// m = r - mean(r) per plane, r = relu(maxpool2x2(x) + bias[c]).
std::vector<float> Reference(const std::vector<float>& x, int64_t n) {
  std::vector<float> m;
  for (int64_t plane = 0; plane < n * 2; ++plane) {
    // Each plane holds 10 x 10 values, and planes alternate between the two channels, hence plane
    // % 2 for the bias.
    const float* in = x.data() + plane * 100;
    std::vector<float> r;
    double sum = 0;
    for (int h = 0; h < 5; ++h) {
      for (int w = 0; w < 5; ++w) {
        // Starts from a value of the window, not from 0, as a window may be all negative: a
        // maximum of -0.1 in channel 0 becomes 0.15 after the bias, where a start at 0 would give
        // 0.25.
        float v = in[2 * h * 10 + 2 * w];
        for (int dh = 0; dh < 2; ++dh) {
          for (int dw = 0; dw < 2; ++dw) v = std::max(v, in[(2 * h + dh) * 10 + 2 * w + dw]);
        }
        v = std::max(v + kBias[plane % 2], 0.f);
        r.push_back(v);
        sum += v;
      }
    }
    // Needs a second pass, because the mean is known only once all 25 clamped values are summed.
    for (float v : r) m.push_back(v - static_cast<float>(sum / 25));
  }
  return m;
}

TEST(PoolElementwiseModel, RunsThroughThePredictorAndFollowsTheBatch) {
  test::ScopedDevice dev;
  dev.Threads(2);
  DizirPredictor predictor(ModelBytes(), true);
  // The batch grows between runs, so the outputs must be resized upwards from the first run's
  // shapes.
  for (int64_t n : {1, 3}) {
    SCOPED_TRACE(n);
    const std::vector<float> x = test::RandomFloats(n * 200, static_cast<uint32_t>(n), -1.f, 1.f);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 2, 10, 10});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    TensorZent* ids = predictor.GetInput(1);
    ids->Resize({n, 3});
    int64_t* id = ids->mutable_data<int64_t>();
    // Starts below zero to cover negative dividends: the first row is -9, -2, 5, which against 0,
    // 4, -1 leaves -9, -2, 0.
    for (int64_t i = 0; i < n * 3; ++i) id[i] = 7 * i - 9;
    predictor.Run();

    const TensorZent* m = predictor.GetOutput(0);
    EXPECT_EQ(m->dims(), DDim({n, 2, 5, 5}));
    EXPECT_EQ(m->precision(), PrecisionType::kFloat);
    EXPECT_TRUE(test::ExpectNear(Reference(x, n),
                                 std::vector<float>(m->data<float>(), m->data<float>() + m->numel()),
                                 1e-5f));
    const TensorZent* rem = predictor.GetOutput(1);
    EXPECT_EQ(rem->dims(), DDim({n, 3}));
    // The result must be int64 even though the op's kernel type names float.
    EXPECT_EQ(rem->precision(), PrecisionType::kInt64);
    for (int64_t i = 0; i < n * 3; ++i) {
      const int64_t v = 7 * i - 9, d = kDivisors[i % 3];
      // A zero divisor keeps the dividend; the sign follows the dividend.
      EXPECT_EQ(rem->data<int64_t>()[i], d == 0 ? v : v % d) << i;
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
