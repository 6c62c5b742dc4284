// A quantised model built with the tooling, run through the light
// predictor at 1 and 4 threads as the batch changes: calib quantises the
// float input; an int8 fc with int8 output (per-column weight scales, bias,
// relu) feeds an int8 fc with float output; calib_once dequantises int8
// weights once for a float mul; an int8 mul and an int8 matmul (transposed
// Y, alpha) take the quantised input. Checked against plain loops that
// quantise where the model does, exactly for the int8 layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Widths along the chain: x [n, kK] becomes h [n, kH], y [n, kN] and z [n, kZ]; m [n, kM] and mm
// [n, kT] come straight from the quantised x.
constexpr int kK = 19, kH = 12, kN = 5, kZ = 3, kM = 7, kT = 6;
// A quantised value q stands for q * scale, so kSx covers up to 127 * 0.04 = 5.08. The test draws
// inputs from -6 to 6, which lets some of them saturate.
constexpr float kSx = 0.04f, kSh = 0.3f, kS3 = 0.05f, kAlpha = 0.5f;

// The seeds are fixed, so the model and the reference work on the same numbers. Matrices are
// stored row by row; a vector of scales has one entry per output column, a single float serves all
// columns.
struct Weights {
  std::vector<int8_t> w1 = test::RandomInt8(kK * kH, 11);
  std::vector<float> ws1 = test::RandomFloats(kH, 12, 0.002f, 0.02f);
  std::vector<float> b1 = test::RandomFloats(kH, 13, -2.f, 2.f);
  std::vector<int8_t> w2 = test::RandomInt8(kH * kN, 14);
  float ws2 = 0.011f;
  std::vector<float> b2 = test::RandomFloats(kN, 15, -1.f, 1.f);
  std::vector<int8_t> w3 = test::RandomInt8(kN * kZ, 16);
  std::vector<int8_t> w4 = test::RandomInt8(kK * kM, 17);
  std::vector<float> ws4 = test::RandomFloats(kM, 18, 0.002f, 0.02f);
  std::vector<int8_t> w5 = test::RandomInt8(kT * kK, 19);  // {kT, kK}, used transposed
  float ws5 = 0.007f;
};

// Rounds halves away from zero and saturates to [-127, 127], so -128 never comes out: 2.5 gives 3,
// and -150 gives -127.
int8_t RefInt8(float v) {
  // The negated comparison is also true for a NaN, which therefore returns here and never reaches
  // the cast to an integer.
  if (!(v >= -127.f)) return -127;
  const float r = std::round(v);
  return static_cast<int8_t>(r > 127.f ? 127.f : r);
}

// in, w and out are attribute names. Without out the operator gets no output scale, as its result
// is float, and out_scale is ignored.
mw::OpDef& Int8Scales(mw::OpDef& op, const char* in, float in_scale, const char* w,
                      std::vector<float> w_scales, const char* out = nullptr,
                      float out_scale = 1.f) {
  op.SetBool("enable_int8", true).SetFloats(in, {in_scale}).SetFloats(w, std::move(w_scales));
  if (out != nullptr) op.SetFloats(out, {out_scale});
  return op;
}

std::string ModelBytes(const Weights& p) {
  const PrecisionType i8 = PrecisionType::kInt8;
  const TargetType arm = TargetType::kARM;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  mw::ContainerWriter writer(2);
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kK});
  b.AddTensorVar("xq", mw::var_type::kInt8, {-1, kK});
  b.AddTensorVar("h", mw::var_type::kInt8, {-1, kH});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, kN});
  b.AddTensorVar("w3f", mw::var_type::kFP32, {kN, kZ});
  b.AddTensorVar("z", mw::var_type::kFP32, {-1, kZ});
  b.AddTensorVar("m", mw::var_type::kFP32, {-1, kM});
  b.AddTensorVar("mm", mw::var_type::kFP32, {-1, kT});
  // Declares the variable and stores its values under one name and shape. The type is passed
  // separately and has to match the element type of values.
  const auto param = [&](const std::string& name, std::vector<int64_t> dims, auto values,
                         int32_t type) {
    b.AddTensorVar(name, type, dims, true);
    writer.AddParam(mw::MakeParam(name, dims, values));
  };
  param("w1", {kK, kH}, p.w1, mw::var_type::kInt8);
  param("b1", {kH}, p.b1, mw::var_type::kFP32);
  param("w2", {kH, kN}, p.w2, mw::var_type::kInt8);
  param("b2", {kN}, p.b2, mw::var_type::kFP32);
  param("w3", {kN, kZ}, p.w3, mw::var_type::kInt8);
  param("w4", {kK, kM}, p.w4, mw::var_type::kInt8);
  param("w5", {kT, kK}, p.w5, mw::var_type::kInt8);

  b.AddFeed("x", 0);
  b.AddOp("calib")
      .Input("Input", {"x"})
      .Output("Out", {"xq"})
      .SetFloat("scale", kSx)
      .KernelType("fp32_to_int8", arm, i8, nchw);
  mw::OpDef& fc1 = b.AddOp("fc")
                       .Input("Input", {"xq"})
                       .Input("W", {"w1"})
                       .Input("Bias", {"b1"})
                       .Output("Out", {"h"})
                       .SetInt("in_num_col_dims", 1)
                       .SetString("activation_type", "relu")
                       .KernelType("int8out", arm, i8, nchw);
  Int8Scales(fc1, "Input0_scale", kSx, "W0_scale", p.ws1, "Out0_scale", kSh);
  mw::OpDef& fc2 = b.AddOp("fc")
                       .Input("Input", {"h"})
                       .Input("W", {"w2"})
                       .Input("Bias", {"b2"})
                       .Output("Out", {"y"})
                       .SetInt("in_num_col_dims", 1)
                       .KernelType("fp32out", arm, i8, nchw);
  // The input scale must be the kSh that fc1 wrote its output with, or the integers in h would
  // stand for other values.
  Int8Scales(fc2, "Input0_scale", kSh, "W0_scale", {p.ws2});
  b.AddOp("calib_once")
      .Input("Input", {"w3"})
      .Output("Out", {"w3f"})
      .SetFloat("scale", kS3)
      .KernelType("int8_to_fp32", arm, i8, nchw);
  // No int8 kernel is named here, as both inputs are float by now: y from fc2 and w3f through
  // calib_once.
  b.AddOp("mul")
      .Input("X", {"y"})
      .Input("Y", {"w3f"})
      .Output("Out", {"z"})
      .SetInt("x_num_col_dims", 1)
      .SetInt("y_num_col_dims", 1);
  mw::OpDef& mul = b.AddOp("mul")
                       .Input("X", {"xq"})
                       .Input("Y", {"w4"})
                       .Output("Out", {"m"})
                       .SetInt("x_num_col_dims", 1)
                       .SetInt("y_num_col_dims", 1)
                       .KernelType("def", arm, i8, nchw);
  Int8Scales(mul, "X0_scale", kSx, "Y0_scale", p.ws4);
  // Y is stored as [kT, kK] and transposed to [kK, kT], which gives mm its kT columns.
  mw::OpDef& mm = b.AddOp("matmul")
                      .Input("X", {"xq"})
                      .Input("Y", {"w5"})
                      .Output("Out", {"mm"})
                      .SetBool("transpose_X", false)
                      .SetBool("transpose_Y", true)
                      .SetFloat("alpha", kAlpha)
                      .KernelType("def", arm, i8, nchw);
  Int8Scales(mm, "X0_scale", kSx, "Y0_scale", {p.ws5});
  b.AddFetch("y", 0);
  b.AddFetch("z", 1);
  b.AddFetch("m", 2);
  b.AddFetch("mm", 3);
  writer.set_program(prog);
  return writer.ToBytes();
}

struct Expected {
  std::vector<float> y, z, m, mm;
};

// The model in plain loops, in the order and form each kernel computes.
Expected Reference(const Weights& p, const std::vector<float>& x, int64_t n) {
  Expected e;
  std::vector<int8_t> xq(x.size());
  // Multiplies by the reciprocal instead of dividing: the two can differ in the last bit, enough
  // to move a value across a rounding boundary.
  for (size_t i = 0; i < x.size(); ++i) xq[i] = RefInt8(x[i] * (1.f / kSx));
  // The sum is exact: at most 19 * 127 * 128 = 308864 in size, which an int32_t holds and a float
  // represents without rounding. When transposed, column col is a row of w and ld is not used.
  const auto dot = [](const int8_t* a, const std::vector<int8_t>& w, int k, int col, int ld,
                      bool transposed) {
    int32_t acc = 0;
    for (int q = 0; q < k; ++q)
      acc += int32_t{a[q]} * (transposed ? w[col * k + q] : w[q * ld + col]);
    return static_cast<float>(acc);
  };
  std::vector<int8_t> h(n * kH);
  for (int64_t i = 0; i < n; ++i) {
    // Per-column scales with a bias: one GEMV per row.
    for (int j = 0; j < kH; ++j) {
      // Goes from integer products straight to units of h. The grouping of the factors matters,
      // since each float product rounds; the bias is a real value and needs only the output scale.
      const float s = (p.ws1[j] * kSx) * (1.f / kSh);
      const float v = std::fma(dot(&xq[i * kK], p.w1, kK, j, kH, false), s, p.b1[j] * (1.f / kSh));
      // The relu comes before the rounding, so h stays within 0 to 127.
      h[i * kH + j] = RefInt8(std::max(v, 0.f));
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    for (int j = 0; j < kN; ++j) {
      const float s = p.ws2 * kSh;
      const float acc = dot(&h[i * kH], p.w2, kH, j, kN, false);
      // Several rows run as one GEMM, its bias added afterwards.
      e.y.push_back(n > 1 ? s * acc + p.b2[j] : std::fma(acc, s, p.b2[j]));
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    for (int j = 0; j < kZ; ++j) {
      // Summed in double, which need not match a float kernel's rounding, so z is compared with a
      // tolerance while the other outputs must agree bit for bit.
      double sum = 0;
      for (int q = 0; q < kN; ++q) sum += double{e.y[i * kN + q]} * (p.w3[q * kZ + j] * kS3);
      e.z.push_back(static_cast<float>(sum));
    }
    for (int j = 0; j < kM; ++j) {
      e.m.push_back(dot(&xq[i * kK], p.w4, kK, j, kM, false) * (kSx * p.ws4[j]));
    }
    for (int j = 0; j < kT; ++j) {
      // Alpha joins the input scale first; another grouping could round differently and break the
      // exact match.
      e.mm.push_back(dot(&xq[i * kK], p.w5, kK, j, 0, true) * ((kSx * kAlpha) * p.ws5));
    }
  }
  return e;
}

std::vector<float> Floats(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(Int8LayersModel, RunsThroughThePredictor) {
  const Weights p;
  const std::string bytes = ModelBytes(p);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    test::ScopedDevice dev;
    dev.Threads(threads);
    // Has to exist before the predictor, since the check below is about what gets logged while the
    // model loads.
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    // calib_once runs on the first run only; later batches reuse its output.
    for (int64_t n : {3, 1, 4}) {
      SCOPED_TRACE(n);
      // Seeding with n gives both thread counts the same inputs, hence the same expected bits.
      const std::vector<float> x = test::RandomFloats(n * kK, static_cast<uint32_t>(n), -6.f, 6.f);
      TensorZent* in = predictor.GetInput(0);
      in->Resize({n, kK});
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      predictor.Run();
      const Expected e = Reference(p, x, n);
      EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, kN}));
      EXPECT_TRUE(test::BitEqual(e.y, Floats(predictor.GetOutput(0))));
      EXPECT_TRUE(test::ExpectNear(e.z, Floats(predictor.GetOutput(1)), 1e-5));
      EXPECT_TRUE(test::BitEqual(e.m, Floats(predictor.GetOutput(2))));
      EXPECT_TRUE(test::BitEqual(e.mm, Floats(predictor.GetOutput(3))));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
