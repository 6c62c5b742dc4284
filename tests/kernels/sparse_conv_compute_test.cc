// The three sparse_conv2d kernels from the registry against a dense 1x1
// convolution with the quantisation written out in real units: the scale
// preparation, the int8 output's units, the batch, first_ic, both encodings,
// and the refused geometries, activations and encodings.
#include "kernels/arm/sparse_conv_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/sparse_conv.h"
#include "tests/kernels/kernel_runner.h"
#include "tools/model_writer/sparse_encoder.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::SparseConvParam;
constexpr PrecisionType kFloat = PrecisionType::kFloat;
constexpr PrecisionType kInt8 = PrecisionType::kInt8;

// The float kernel, then int8 input with float output, then int8 on both sides. The last two share
// the precision kInt8, so only the alias separates them in the lookup.
enum class Variant { kFloat, kInt8Float, kInt8Int8 };

const char* Alias(Variant v) {
  return v == Variant::kFloat ? "def" : v == Variant::kInt8Float ? "int8_fp32_out" : "int8_int8_out";
}

// Activation applied in real units.
float Act(float x, const operators::ActivationParam& a) {
  if (!a.has_active) return x;
  switch (a.active_type) {
    case ActivationType::kRelu:
      return x > 0 ? x : 0;
    case ActivationType::kRelu6:
      return std::min(std::max(x, 0.f), a.relu_clipped_coef);
    case ActivationType::kLeakyRelu:
      return x >= 0 ? x : x * a.leaky_relu_alpha;
    case ActivationType::kHardSwish:
      // With the constants from MakeAct, x 1 gives 1 * min(max(1 + 3, 0), 6) / 4 = 1.
      return x * std::min(std::max(x + a.hard_swish_offset, 0.f), a.hard_swish_threshold) /
             a.hard_swish_scale;
    default:
      return x;
  }
}

// A layer: batch x ic x h x w input, oc output channels, a dense filter with
// rows 0 and 1 unused by channel 0 (first_ic 2) and zeros elsewhere, small integers.
struct Layer {
  int batch = 2, ic = 5, oc = 5, h = 3, w = 3;
  bool paired = false;
  Variant variant = Variant::kFloat;
  operators::ActivationParam act;
  // One scale per output channel, or a single one for all of them. The default scales are powers
  // of two, so products with small integers are exact in float and results can be compared bit for
  // bit.
  std::vector<float> weight_scale = {0.5f, 0.25f, 1.f, 2.f, 0.5f};
  float input_scale = 0.25f;
  float output_scale = 0.5f;
  bool bias = true;
};

// Owns the tensors that param points to, so it has to outlive any kernel made from it, and a copy
// would still point into the original.
struct Fixture {
  TensorZent x, weights, diffs, ocnz, bias, out;
  SparseConvParam param;
  std::vector<float> dense, input, bias_values;

  explicit Fixture(const Layer& l) {
    const int plane = l.h * l.w;
    const std::vector<float> v = SmallInts(size_t(l.oc) * l.ic, 3, -3, 3);
    dense.assign(v.begin(), v.end());
    for (int c = 0; c < l.oc; ++c) {
      for (int k = 0; k < l.ic; ++k) {
        float& d = dense[size_t(c) * l.ic + k];
        // Channel 0 loses rows 0, 1 and 4 here, and row 2 is then set to 2 so that its first
        // nonzero is known to be row 2.
        if ((c + k) % 3 == 1 || (c == 0 && k == 0)) d = 0;
      }
    }
    dense[0 * l.ic + 2] = 2;  // channel 0 not empty
    input = SmallInts(size_t(l.batch) * l.ic * plane, 5, -4, 4);
    bias_values = SmallInts(l.oc, 7, -2, 2);
    const bool int8 = l.variant != Variant::kFloat;
    std::vector<int32_t> d32, n32;
    int32_t first_ic = 0;
    if (int8) {
      // The filter and input hold small integers, so the conversion to int8 loses nothing and one
      // dense filter serves as reference for all variants.
      std::vector<int8_t> dense8(dense.begin(), dense.end());
      // The encoder is given the plane size as well, so its result fits only inputs with the same
      // h * w.
      auto e = model_writer::EncodeSparse(dense8, l.oc, l.ic, plane, l.paired);
      SetTensor(&weights, {int64_t(e.nonzero_weights.size())}, e.nonzero_weights);
      d32 = e.diffs;
      n32 = e.oc_nonzeros;
      first_ic = e.first_ic;
      SetTensor(&x, {l.batch, l.ic, l.h, l.w}, std::vector<int8_t>(input.begin(), input.end()));
    } else {
      auto e = model_writer::EncodeSparse(dense, l.oc, l.ic, plane, l.paired);
      SetTensor(&weights, {int64_t(e.nonzero_weights.size())}, e.nonzero_weights);
      d32 = e.diffs;
      n32 = e.oc_nonzeros;
      first_ic = e.first_ic;
      SetTensor(&x, {l.batch, l.ic, l.h, l.w}, input);
    }
    // A first_ic of 0 would let a kernel that ignores the field pass unnoticed.
    EXPECT_GT(first_ic, 0);
    SetTensor(&diffs, {int64_t(d32.size())}, d32);
    SetTensor(&ocnz, {int64_t(n32.size())}, n32);
    // Bias stays float in real units for the int8 kernels too, which is why Reference adds it
    // after scaling.
    SetTensor(&bias, {l.oc}, bias_values);
    out.Resize({l.batch, l.oc, l.h, l.w});
    param.x = &x;
    param.nonzero_weights = &weights;
    param.diffs = &diffs;
    param.oc_nonzeros = &ocnz;
    param.bias = l.bias ? &bias : nullptr;
    param.output = &out;
    param.first_ic = first_ic;
    param.flag_semi = l.paired ? 1 : 0;
    param.paddings = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0, 0, 0});
    param.dilations = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 1});
    param.fused_activation = l.act;
    param.enable_int8 = int8;
    param.input_scale = l.input_scale;
    param.weight_scale = l.weight_scale;
    param.output_scale = l.output_scale;
  }

  std::unique_ptr<KernelBase> Kernel(const Layer& l) {
    return ArmKernel("sparse_conv2d", l.variant == Variant::kFloat ? kFloat : kInt8, param,
                     Alias(l.variant));
  }

  // In real units; the int8 forms' sum is exact on these integers.
  std::vector<float> Reference(const Layer& l) const {
    const int plane = l.h * l.w;
    std::vector<float> y(size_t(l.batch) * l.oc * plane);
    for (int b = 0; b < l.batch; ++b) {
      for (int c = 0; c < l.oc; ++c) {
        for (int p = 0; p < plane; ++p) {
          float acc = 0;
          for (int k = 0; k < l.ic; ++k) {
            acc += dense[size_t(c) * l.ic + k] * input[(size_t(b) * l.ic + k) * plane + p];
          }
          float v = acc;
          if (l.variant != Variant::kFloat) {
            const float ws = l.weight_scale.size() == 1 ? l.weight_scale[0] : l.weight_scale[c];
            // Turns the integer sum into real units. On channel 1 a sum of 10 gives 10 * 0.25 *
            // 0.25 = 0.625. Bias follows, then the activation, and this order matters because the
            // activations are not linear.
            v = acc * ws * l.input_scale;
          }
          if (l.bias) v += bias_values[c];
          y[(size_t(b) * l.oc + c) * plane + p] = Act(v, l.act);
        }
      }
    }
    return y;
  }
};

// Sets the constants of every activation whatever the type, and kIdentity leaves has_active false.
// Slope 0.25 and divisor 4 are exact in binary, which the bitwise comparison with Act relies on.
operators::ActivationParam MakeAct(ActivationType t) {
  operators::ActivationParam a;
  a.has_active = t != ActivationType::kIdentity;
  a.active_type = t;
  a.relu_clipped_coef = 6.f;
  a.leaky_relu_alpha = 0.25f;
  a.hard_swish_threshold = 6.f;
  a.hard_swish_scale = 4.f;
  a.hard_swish_offset = 3.f;
  return a;
}

TEST(SparseConvCompute, AgainstDenseReference) {
  for (Variant v : {Variant::kFloat, Variant::kInt8Float, Variant::kInt8Int8}) {
    for (bool paired : {false, true}) {
      for (ActivationType t : {ActivationType::kIdentity, ActivationType::kRelu,
                               ActivationType::kRelu6, ActivationType::kLeakyRelu,
                               ActivationType::kHardSwish}) {
        Layer l;
        l.variant = v;
        l.paired = paired;
        l.act = MakeAct(t);
        // Relu runs without bias, so each variant and encoding also takes the path where
        // param.bias is null.
        l.bias = t != ActivationType::kRelu;
        Fixture f(l);
        auto k = f.Kernel(l);
        ASSERT_NE(k, nullptr);
        k->Launch();
        k->Launch();  // prepared once: a second run gives the same
        const std::vector<float> want = f.Reference(l);
        const std::string label = std::string(Alias(v)) + " paired " + std::to_string(paired) +
                                  " act " + std::to_string(static_cast<int>(t));
        if (v == Variant::kInt8Int8) {
          std::vector<int8_t> want8;
          for (float y : want) {
            // std::round takes halves away from zero: y 0.25 at scale 0.5 gives 0.5 and becomes 1,
            // where rounding to even would give 0. The clamp is symmetric, so -128 does not occur.
            const float q = std::round(y / l.output_scale);
            want8.push_back(static_cast<int8_t>(std::min(127.f, std::max(-127.f, q))));
          }
          EXPECT_TRUE(BitEqual(want8, Values<int8_t>(f.out))) << label;
        } else {
          EXPECT_TRUE(BitEqual(want, Values<float>(f.out))) << label;
        }
      }
    }
  }
}

TEST(SparseConvCompute, ScalesPreparedOnce) {
  Layer l;
  l.variant = Variant::kInt8Float;
  // The single scale has to be spread over the five channels, each times the input scale: 0.5 *
  // 0.25 = 0.125. The output is float, so output_scale plays no part.
  l.weight_scale = {0.5f};
  Fixture f(l);
  auto k = f.Kernel(l);
  k->Launch();
  const auto* sk =
      static_cast<const kernels::arm::SparseConvCompute<kInt8, kFloat>*>(k.get());
  EXPECT_EQ(sk->scales(), std::vector<float>(5, 0.125f));
  EXPECT_TRUE(BitEqual(f.Reference(l), Values<float>(f.out)));
}

// relu6 at output scale 0.5 clips at 12 in output units.
TEST(SparseConvCompute, Int8OutputRelu6ClipsAtTwelve) {
  Layer l;
  l.variant = Variant::kInt8Int8;
  l.act = MakeAct(ActivationType::kRelu6);
  // A sum of 2 is already 8 in real units, is clipped to 6 and stored as 6 / 0.5 = 12. Clipping
  // the stored value at 6 would give a maximum of 6. The test needs at least one sum that reaches
  // the clip and one that is not positive.
  l.weight_scale = {4.f};
  l.input_scale = 1.f;
  Fixture f(l);
  auto k = f.Kernel(l);
  k->Launch();
  const std::vector<int8_t> got = Values<int8_t>(f.out);
  EXPECT_EQ(*std::max_element(got.begin(), got.end()), 12);
  EXPECT_EQ(*std::min_element(got.begin(), got.end()), 0);
}

TEST(SparseConvComputeDeathTest, RefusedModels) {
  struct Row {
    const char* label;
    Variant variant;
    std::function<void(Fixture&)> spoil;
    const char* message;
  };
  // Each entry changes one thing in a fixture that is otherwise accepted. The messages are regular
  // expressions, hence the dots around 2 in the last one. In "row past the input" the first step
  // becomes 360, which is 40 rows of 9 int8 elements in an input of 5 rows.
  const std::vector<Row> rows = {
      {"stride 2", Variant::kFloat, [](Fixture& f) { f.param.strides = {2, 2}; },
       "sparse_conv2d computes stride 1 only"},
      {"padded", Variant::kFloat, [](Fixture& f) { (*f.param.paddings)[1] = 1; },
       "sparse_conv2d computes without padding"},
      {"prelu", Variant::kFloat,
       [](Fixture& f) { f.param.fused_activation = MakeAct(ActivationType::kPRelu); },
       "fuses relu, relu6, leaky_relu and hard_swish only"},
      {"hard_sigmoid", Variant::kInt8Int8,
       [](Fixture& f) { f.param.fused_activation = MakeAct(ActivationType::kHardSigmoid); },
       "fuses relu, relu6, leaky_relu and hard_swish only"},
      {"input plane", Variant::kFloat, [](Fixture& f) { f.out.Resize({2, 5, 3, 2}); },
       "must equal the output's"},
      {"scale count, float out", Variant::kInt8Float,
       [](Fixture& f) { f.param.weight_scale = {1.f, 2.f}; },
       "weights scale size must equal to filter size"},
      {"scale count, int8 out", Variant::kInt8Int8,
       [](Fixture& f) { f.param.weight_scale = {1.f, 2.f}; },
       "weights scale size 2 must equal to filter size 5"},
      {"row past the input", Variant::kInt8Float,
       [](Fixture& f) { f.diffs.mutable_data<int32_t>()[0] = 9 * 40; },
       "sparse encoding: run 0 visits input row"},
      {"run ends of another channel count", Variant::kFloat,
       [](Fixture& f) { f.ocnz.Resize({2}); }, "OcNonZeros .2. must hold 5 channels"},
  };
  for (const Row& r : rows) {
    Layer l;
    l.variant = r.variant;
    Fixture f(l);
    r.spoil(f);
    // The kernel is built inside the death statement, so the refusal may come while it is prepared
    // or at the launch.
    EXPECT_DEATH(f.Kernel(l)->Launch(), r.message) << r.label;
  }
}

// The encoding holds only for the plane it was made for: a later input of
// another plane is checked again and refused.
TEST(SparseConvComputeDeathTest, EncodingCheckedAgainWhenDimsChange) {
  Layer l;
  Fixture f(l);
  auto k = f.Kernel(l);
  k->Launch();
  // The filter was encoded for 3 x 3 floats, so one row is 36 bytes, while a 2 x 2 plane has 16,
  // and 36 is not a multiple of 16. Input and output are resized together so that the check for
  // equal planes does not fire first.
  f.x.Resize({1, 5, 2, 2});
  f.out.Resize({1, 5, 2, 2});
  EXPECT_DEATH(k->Launch(), "is not a multiple of the row size 16");
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
