// The 8-bit convolution kernels as the registry hands them out ("int8_out"
// and "fp32_out" of "conv2d" and "depthwise_conv2d"): every implementation
// against a naive int32 convolution with the multipliers formed in the
// kernel's own order, exactly, on devices with and without the dot product,
// at 1, 3 and 4 threads bitwise equal; layers whose results sit on the int8
// rounding boundaries, where any other order of the multipliers, the other
// bias form, a moved Winograd gain or rounding half to even shows; the
// filter scales, the output-unit activation, the repacking across shapes,
// the workspaces and the fatal checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/conv/conv3x3s2_direct_int8.h"
#include "backends/arm/math/conv/conv_gemm_int8.h"
#include "backends/arm/math/winograd/winograd_int8.h"
#include "core/context.h"
#include "core/device_info.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_gemmlike.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "kernels/arm/conv_compute.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_int8_reference.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ConvImpl;
using test::ConvShape;
template <PrecisionType Out>
using GemmLike = kernels::arm::GemmLikeConv<PrecisionType::kInt8, Out>;
template <PrecisionType Out>
using Direct = kernels::arm::DirectConv<PrecisionType::kInt8, Out>;
template <PrecisionType Out>
using Winograd = kernels::arm::WinogradConv<PrecisionType::kInt8, Out>;
template <PrecisionType Out>
using Depthwise = kernels::arm::DepthwiseConv<PrecisionType::kInt8, Out>;

constexpr float kInputScale = 0.05f;
constexpr float kOutputScale = 0.3f;

// How an int8-output channel's multiplier comes from the filter scale w, the
// input scale is, the output scale os and the Winograd gain g (1 elsewhere),
// and its bias from the float bias b: every operation rounded in the order
// written. The implementations differ in these orders, and a float result
// one step off turns the int8 output at a rounding boundary.
struct Int8Fold {
  const char* name;
  float (*mult)(float w, float is, float os, float g);
  float (*bias)(float b, float os);
};
float ReciprocalLast(float w, float is, float os, float g) { return w * is * (1.f / os) * g; }
float QuotientFirst(float w, float is, float os, float g) { return w * (is / os) * g; }
float ReciprocalFirst(float w, float is, float os, float g) { return w * (is * (1.f / os)) * g; }
float QuotientLast(float w, float is, float os, float g) { return w * is / os * g; }
float GainBeforeOs(float w, float is, float os, float g) { return w * is * g * (1.f / os); }
float GainIn24ths(float w, float is, float os, float) {
  return w * is * (1.f / os) * (1.f / 24) * (1.f / 24);
}
float BiasDivided(float b, float os) { return b / os; }
float BiasTimesReciprocal(float b, float os) { return b * (1.f / os); }

const Int8Fold kGemmLikeFold{"(w * is) * (1 / os), b / os", ReciprocalLast, BiasDivided};
const Int8Fold kDirectFold{"w * (is / os), (1 / os) * b", QuotientFirst, BiasTimesReciprocal};
// Depthwise and Winograd (which multiplies by its gain last).
const Int8Fold kReciprocalFold{"(w * is) * (1 / os), b * (1 / os)", ReciprocalLast,
                               BiasTimesReciprocal};

const Int8Fold& KernelFold(ConvImpl impl) {
  switch (impl) {
    case ConvImpl::kGemmLike:
      return kGemmLikeFold;
    case ConvImpl::kDirect:
      return kDirectFold;
    default:
      return kReciprocalFold;
  }
}

// The folds one wrong step away from `kernel`: each other multiplier order
// (and, for the Winograd gain of 1/576, the gain moved or split) with the
// kernel's bias, and the other bias form with the kernel's multiplier.
std::vector<Int8Fold> WrongFolds(const Int8Fold& kernel, int tile) {
  std::vector<Int8Fold> mults = {{"w * (is / os)", QuotientFirst, nullptr},
                                 {"(w * is) * (1 / os)", ReciprocalLast, nullptr},
                                 {"w * (is * (1 / os))", ReciprocalFirst, nullptr},
                                 {"(w * is) / os", QuotientLast, nullptr}};
  if (tile == 6) {
    mults.push_back({"gain before 1 / os", GainBeforeOs, nullptr});
    mults.push_back({"gain as (1 / 24) * (1 / 24)", GainIn24ths, nullptr});
  }
  std::vector<Int8Fold> wrong;
  for (Int8Fold f : mults) {
    if (f.mult == kernel.mult) continue;
    f.bias = kernel.bias;
    wrong.push_back(f);
  }
  const bool divided = kernel.bias == BiasDivided;
  wrong.push_back({divided ? "bias b * (1 / os)" : "bias b / os", kernel.mult,
                   divided ? BiasTimesReciprocal : BiasDivided});
  return wrong;
}

template <typename T>
int Differing(const std::vector<T>& a, const std::vector<T>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

// One 8-bit kernel with its tensors: int8 filter and input, float bias and
// scales, the naive sums of the current input.
class Int8Conv {
 public:
  Int8Conv(const std::string& op_type, const ConvShape& c, bool int8_out, bool with_bias,
           const FusedActivation& act, std::vector<float> weight_scale, uint32_t seed,
           int lo = -127, int hi = 127)
      : rec_(test::MakeConvRecord(c, with_bias, act)), act_(act), int8_out_(int8_out),
        lo_(lo), hi_(hi) {
    for (auto& k : KernelCreatorRegistry::Global().Create(op_type, TargetType::kARM,
                                                          PrecisionType::kInt8,
                                                          DataLayoutType::kNCHW)) {
      if (k->alias() == (int8_out ? "int8_out" : "fp32_out")) kernel_ = std::move(k);
    }
    EXPECT_NE(kernel_, nullptr);
    filter_ = test::RandomInt8(c.filter_size(), seed + 1, lo, hi);
    std::copy(filter_.begin(), filter_.end(), rec_->filter.mutable_data<int8_t>());
    const auto bias = test::RandomFloats(c.oc, seed + 2, -20.f, 20.f);
    std::copy(bias.begin(), bias.end(), rec_->bias.mutable_data<float>());
    rec_->param.x = &x_;
    rec_->param.output = &out_;
    rec_->param.weight_scale = std::move(weight_scale);
    rec_->param.input_scale = kInputScale;
    rec_->param.output_scale = kOutputScale;
    Set(c, seed);
  }

  void Set(const ConvShape& c, uint32_t seed) {
    c_ = c;
    *rec_->param.paddings = {c.pt, c.pb, c.pl, c.pr};
    x_.Resize({c.num, c.ic, c.ih, c.iw});
    const auto in = test::RandomInt8(c.in_size(), seed, lo_, hi_);
    std::copy(in.begin(), in.end(), x_.mutable_data<int8_t>());
    out_.Resize({c.num, c.oc, c.oh(), c.ow()});
    acc_ = test::NaiveConvInt8(c, in, filter_);
  }
  // Replaces the filter, the bias and the input (before the first launch).
  void Fill(const std::vector<int8_t>& filter, const std::vector<float>& bias,
            const std::vector<int8_t>& in) {
    filter_ = filter;
    std::copy(filter.begin(), filter.end(), rec_->filter.mutable_data<int8_t>());
    std::copy(bias.begin(), bias.end(), rec_->bias.mutable_data<float>());
    std::copy(in.begin(), in.end(), x_.mutable_data<int8_t>());
    acc_ = test::NaiveConvInt8(c_, in, filter_);
  }
  void Bind() {
    kernel_->SetParam(rec_->param);
    kernel_->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  }
  template <typename T>
  std::vector<T> Launch() {
    test::FillCanary(out_.mutable_data<T>(), static_cast<size_t>(out_.numel()));
    kernel_->Launch();
    return std::vector<T>(out_.data<T>(), out_.data<T>() + out_.numel());
  }
  std::vector<int8_t> LaunchInt8() { return Launch<int8_t>(); }
  std::vector<float> LaunchFloat() { return Launch<float>(); }

  // The expected output with the multipliers and bias formed by `fold`
  // (int8 output; float output scales by w * input_scale and keeps the bias).
  template <typename T>
  std::vector<T> Want(const Int8Fold& fold) const {
    const operators::ConvParam& p = rec_->param;
    const int tile = impl_kind() == ConvImpl::kWinograd ? WinogradTile() : 0;
    const float gain = tile == 6 ? 1.f / 576 : tile == 4 ? 0.25f : 1.f;
    const float os = p.output_scale;
    std::vector<float> mult(c_.oc), bias(c_.oc);
    for (int o = 0; o < c_.oc; ++o) {
      const float w = p.weight_scale.size() == 1 ? p.weight_scale[0] : p.weight_scale[o];
      const float b = p.bias != nullptr ? p.bias->data<float>()[o] : 0.f;
      mult[o] = int8_out_ ? fold.mult(w, p.input_scale, os, gain) : w * p.input_scale * gain;
      bias[o] = int8_out_ ? fold.bias(b, os) : b;
    }
    FusedActivation act = act_;
    if (int8_out_) {
      act.relu_clipped_coef /= os;
      act.hard_swish_threshold /= os;
      act.hard_swish_scale /= os;
      act.hard_swish_offset /= os;
    }
    return test::ConvInt8Out<T>(c_, acc_, tile == 6 ? 576 : tile == 4 ? 4 : 1, mult,
                                p.bias != nullptr ? bias.data() : nullptr, act);
  }
  // The expected output of the implementation that runs, its multipliers
  // and bias formed in that kernel's order.
  template <typename T>
  std::vector<T> Want() const {
    return Want<T>(KernelFold(impl_kind()));
  }
  // Launches, then compares with the implementation the launch chose.
  void ExpectResult() {
    if (int8_out_) {
      const std::vector<int8_t> got = LaunchInt8();
      EXPECT_TRUE(test::BitEqual(Want<int8_t>(), got));
    } else {
      const std::vector<float> got = LaunchFloat();
      EXPECT_TRUE(test::BitEqual(Want<float>(), got));
    }
  }

  kernels::arm::ConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>* compute8() const {
    return dynamic_cast<kernels::arm::ConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>*>(
        kernel_.get());
  }
  kernels::arm::ConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>* computef() const {
    return dynamic_cast<kernels::arm::ConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>*>(
        kernel_.get());
  }
  // The implementation chosen at the first launch.
  ConvImpl impl_kind() const {
    return int8_out_ ? compute8()->impl_kind() : computef()->impl_kind();
  }
  KernelBase* impl() const { return int8_out_ ? compute8()->impl() : computef()->impl(); }
  template <typename K>
  K* impl_as() const {
    return dynamic_cast<K*>(impl());
  }
  int WinogradTile() const {
    return int8_out_ ? impl_as<Winograd<PrecisionType::kInt8>>()->tile_size()
                     : impl_as<Winograd<PrecisionType::kFloat>>()->tile_size();
  }
  // What the implementation reserves and its multipliers.
  int64_t workspace_bytes() const {
    if (auto* k = impl_as<GemmLike<PrecisionType::kInt8>>()) return k->workspace_bytes();
    if (auto* k = impl_as<GemmLike<PrecisionType::kFloat>>()) return k->workspace_bytes();
    if (auto* k = impl_as<Direct<PrecisionType::kInt8>>()) return k->workspace_bytes();
    if (auto* k = impl_as<Direct<PrecisionType::kFloat>>()) return k->workspace_bytes();
    if (auto* k = impl_as<Winograd<PrecisionType::kInt8>>()) return k->workspace_bytes();
    return impl_as<Winograd<PrecisionType::kFloat>>()->workspace_bytes();
  }
  std::vector<float> channel_scales() const {
    if (auto* k = impl_as<GemmLike<PrecisionType::kInt8>>()) return k->channel_scales();
    if (auto* k = impl_as<Direct<PrecisionType::kInt8>>()) return k->channel_scales();
    if (auto* k = impl_as<Depthwise<PrecisionType::kInt8>>()) return k->channel_scales();
    return impl_as<Winograd<PrecisionType::kInt8>>()->channel_scales();
  }
  operators::ConvParam& param() { return rec_->param; }
  const ConvShape& shape() const { return c_; }

 private:
  std::unique_ptr<test::ConvRecord> rec_;
  FusedActivation act_;
  bool int8_out_;
  int lo_, hi_;
  std::unique_ptr<KernelBase> kernel_;
  std::vector<int8_t> filter_;
  std::vector<int32_t> acc_;
  TensorZent x_, out_;
  ConvShape c_{};
};

std::vector<float> PerChannelScales(int oc, uint32_t seed) {
  return test::RandomFloats(oc, seed, 0.005f, 0.02f);
}

struct PathCase {
  std::string label;
  std::string op_type;
  ConvShape shape;
  ConvImpl plain, dot;  // the choice without and with the dot product
};

const ConvImpl kGemm = ConvImpl::kGemmLike;
// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<PathCase> kPaths = {
    {"1x1", "conv2d", {2, 9, 5, 7, 5, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, kGemm, kGemm},
    {"1x1 one pixel", "conv2d", {1, 7, 1, 1, 6, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, kGemm, kGemm},
    {"3x3 s1", "conv2d", {1, 9, 6, 7, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, ConvImpl::kWinograd,
     kGemm},
    {"3x3 s1 large output", "conv2d", {1, 4, 23, 23, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kWinograd, kGemm},
    {"3x3 s1 uneven paddings", "conv2d", {1, 4, 6, 5, 6, 1, 3, 3, 0, 1, 2, 0, 1, 1, 1, 1}, kGemm,
     kGemm},
    {"3x3 s2", "conv2d", {1, 3, 11, 9, 20, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}, ConvImpl::kDirect,
     kGemm},
    {"dilation 2", "conv2d", {1, 3, 9, 8, 5, 1, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2}, kGemm, kGemm},
    {"two groups", "conv2d", {1, 6, 6, 6, 4, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, kGemm, kGemm},
    {"depthwise 3x3", "depthwise_conv2d", {1, 6, 7, 5, 6, 6, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kDepthwise, ConvImpl::kDepthwise},
};

class Int8ConvCompute : public test::Int8FamilyTest {};
INSTANTIATE_TEST_SUITE_P(Families, Int8ConvCompute, test::Int8FamilyValues(),
                         test::Int8FamilyName);

TEST_P(Int8ConvCompute, EveryPathMatchesTheNaiveConvolution) {
  const auto acts = test::ActivationTable();
  for (size_t i = 0; i < kPaths.size(); ++i) {
    const PathCase& p = kPaths[i];
    for (bool int8_out : {true, false}) {
      const test::NamedActivation& act = acts[(i + int8_out) % 5];
      const bool with_bias = i % 3 != 2;
      // Alternate one shared scale and one per channel.
      const std::vector<float> ws =
          i % 2 == 0 ? PerChannelScales(p.shape.oc, 10 + i) : std::vector<float>{0.01f};
      SCOPED_TRACE(p.label + (int8_out ? " int8_out " : " fp32_out ") + act.name +
                   (with_bias ? " bias" : ""));
      Int8Conv t(p.op_type, p.shape, int8_out, with_bias, act.act, ws,
                 static_cast<uint32_t>(20 * i + int8_out));
      t.Bind();
      if (int8_out) {
        const auto got = test::RunAtThreadCounts<int8_t>(dev_, [&] { return t.LaunchInt8(); });
        EXPECT_TRUE(test::BitEqual(t.Want<int8_t>(), got));
      } else {
        const auto got = test::RunAtThreadCounts<float>(dev_, [&] { return t.LaunchFloat(); });
        EXPECT_TRUE(test::BitEqual(t.Want<float>(), got));
      }
      EXPECT_EQ(t.impl_kind(), dot() ? p.dot : p.plain);
      const ConvImpl kind = t.impl_kind();
      const bool created =
          kind == ConvImpl::kDirect     ? t.impl_as<Direct<PrecisionType::kInt8>>() ||
                                          t.impl_as<Direct<PrecisionType::kFloat>>()
          : kind == ConvImpl::kWinograd ? t.impl_as<Winograd<PrecisionType::kInt8>>() ||
                                              t.impl_as<Winograd<PrecisionType::kFloat>>()
          : kind == ConvImpl::kDepthwise ? t.impl_as<Depthwise<PrecisionType::kInt8>>() ||
                                               t.impl_as<Depthwise<PrecisionType::kFloat>>()
                                         : t.impl_as<GemmLike<PrecisionType::kInt8>>() ||
                                               t.impl_as<GemmLike<PrecisionType::kFloat>>();
      EXPECT_TRUE(created) << ConvImplName(kind);
      // Every multiplier the kernel keeps is oc long, one scale or many.
      if (int8_out) {
        EXPECT_EQ(t.channel_scales().size(), static_cast<size_t>(p.shape.oc));
      }
    }
  }
}

// Layers whose accumulators sit on the int8 rounding boundaries of their
// implementation's fold. Channel o's filter is 1 at the centre tap of its own
// input channel, so each accumulator is one input value, and the input runs
// through the int8 values at the positions the centre taps read. The scales
// and biases (short decimals found by a search) put the kernel's results on
// exact ties or one float step beside them, where a fold one step wrong or
// rounding half to even gives another int8 value.
struct BoundaryLayer {
  std::string label;
  std::string op_type;
  ConvShape shape;  // ic = oc, paddings that centre the taps
  ConvImpl plain;   // the implementation without the dot product
  int tile;         // Winograd tile, else 0
  float input_scale, output_scale;
  std::vector<float> weight_scale, bias;  // per channel
};

// Each wrong fold and the ties: at least this many outputs of every layer.
constexpr int kBoundaryHits = 32;

const std::vector<float> kGemmScales = {0.8f, 3.6f, 0.8f}, kGemmBias = {-8.7f, -17.1f, -8.7f};
const std::vector<float> kDwScales = {3.5f, 3.5f, 2.5f}, kDwBias = {-5.1f, -5.1f, -18.f};
// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<BoundaryLayer> kBoundaryLayers = {
    {"GEMM-like im2col, dilation 2", "conv2d", {1, 3, 15, 17, 3, 1, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2},
     kGemm, 0, 0.06f, 0.12f, kGemmScales, kGemmBias},
    {"GEMM-like 1x1", "conv2d", {1, 3, 15, 17, 3, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, kGemm, 0,
     0.06f, 0.12f, kGemmScales, kGemmBias},
    {"GEMM-like 1x1, one channel per group", "conv2d",
     {1, 3, 15, 17, 3, 3, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, kGemm, 0, 0.06f, 0.12f, kGemmScales,
     kGemmBias},
    {"depthwise 3x3 s1", "depthwise_conv2d", {1, 3, 15, 17, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kDepthwise, 0, 0.06f, 0.3f, kDwScales, kDwBias},
    {"depthwise 3x3 s2", "depthwise_conv2d", {1, 3, 30, 34, 3, 3, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
     ConvImpl::kDepthwise, 0, 0.06f, 0.3f, kDwScales, kDwBias},
    {"depthwise 5x5 s1", "depthwise_conv2d", {1, 3, 15, 17, 3, 3, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1},
     ConvImpl::kDepthwise, 0, 0.06f, 0.3f, kDwScales, kDwBias},
    {"direct 3x3 s2", "conv2d", {1, 3, 30, 34, 3, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
     ConvImpl::kDirect, 0, 0.05f, 0.3f, {3.f, 3.f, 3.f}, {-9.f, -8.1f, -9.f}},
    {"Winograd tile 4", "conv2d", {1, 6, 10, 12, 6, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kWinograd, 4, 0.06f, 0.06f, {3.5f, 0.5f, 3.5f, 3.5f, 3.5f, 0.25f},
     {10.2f, -2.1f, 15.f, -11.4f, 8.7f, -4.2f}},
    {"Winograd tile 6", "conv2d", {1, 3, 23, 23, 3, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kWinograd, 6, 0.06f, 0.12f, {1.6f, 3.2f, 0.8f}, {13.5f, 19.5f, 15.9f}},
};

std::vector<int8_t> CentreTapFilter(const ConvShape& c) {
  std::vector<int8_t> f(c.filter_size(), 0);
  const int per_group = c.ic / c.groups;
  for (int o = 0; o < c.oc; ++o) {
    const int i = c.groups == 1 ? o : 0;
    f[((o * per_group + i) * c.kh + c.kh / 2) * c.kw + c.kw / 2] = 1;
  }
  return f;
}

// Input channel ch holds -127, -126, ... (wrapping after 127, continued
// from channel ch - 1) in output order at the positions the taps read.
std::vector<int8_t> SweepInput(const ConvShape& c) {
  const int oh = c.oh(), ow = c.ow();
  std::vector<int8_t> in(c.in_size(), 0);
  for (int ch = 0; ch < c.ic; ++ch) {
    for (int y = 0; y < oh; ++y) {
      for (int x = 0; x < ow; ++x) {
        in[(static_cast<size_t>(ch) * c.ih + y * c.sh) * c.iw + x * c.sw] =
            static_cast<int8_t>(((ch * oh + y) * ow + x) % 255 - 127);
      }
    }
  }
  return in;
}

TEST_P(Int8ConvCompute, BoundaryLayersTellTheFoldAndTheRounding) {
  for (const BoundaryLayer& l : kBoundaryLayers) {
    // With the dot product these shapes take the GEMM, as its own rows do.
    if (dot() && (l.plain == ConvImpl::kDirect || l.plain == ConvImpl::kWinograd)) continue;
    SCOPED_TRACE(l.label);
    Int8Conv t(l.op_type, l.shape, true, true, FusedActivation(), l.weight_scale, 1);
    t.param().input_scale = l.input_scale;
    t.param().output_scale = l.output_scale;
    t.Fill(CentreTapFilter(l.shape), l.bias, SweepInput(l.shape));
    t.Bind();
    const std::vector<int8_t> got =
        test::RunAtThreadCounts<int8_t>(dev_, [&] { return t.LaunchInt8(); });
    ASSERT_EQ(t.impl_kind(), l.plain);
    if (l.tile != 0) {
      EXPECT_EQ(t.WinogradTile(), l.tile);
    }
    const Int8Fold& fold = KernelFold(l.plain);
    const std::vector<int8_t> want = t.Want<int8_t>(fold);
    EXPECT_EQ(Differing(want, got), 0) << "outputs off the kernel's fold " << fold.name;
    // The layer holds its power: every fold one step wrong moves many
    // outputs, and so would rounding half to even.
    for (const Int8Fold& wrong : WrongFolds(fold, l.tile)) {
      EXPECT_GE(Differing(want, t.Want<int8_t>(wrong)), kBoundaryHits) << wrong.name;
    }
    EXPECT_GE(test::EvenTies(t.Want<float>(fold)), kBoundaryHits)
        << "ties that half to even would turn";
  }
}

// Shapes that take each implementation on a device without the dot product.
const ConvShape kGemmShape{1, 4, 5, 5, 6, 1, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1};
const ConvShape kDirectShape{1, 4, 9, 9, 6, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1};
const ConvShape kWinogradShape{1, 4, 5, 5, 6, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};

TEST(Int8ConvKernels, OneFilterScaleServesEveryChannel) {
  test::ScopedDevice dev;
  dev.Arch(53);
  for (const ConvShape& c : {kGemmShape, kDirectShape, kWinogradShape}) {
    SCOPED_TRACE(c.Name());
    Int8Conv t("conv2d", c, true, false, FusedActivation(), {0.02f}, 30);
    t.Bind();
    t.ExpectResult();
    const std::vector<float> s = t.channel_scales();
    ASSERT_EQ(s.size(), 6u);
    for (float v : s) EXPECT_EQ(v, s[0]);
  }
}

TEST(Int8ConvKernels, Relu6InOutputUnitsClipsAtTwelve) {
  // relu6 at output scale 0.5: the clip is 12 in output units, in every
  // implementation; Winograd keeps it through three input shapes.
  test::ScopedDevice dev;
  dev.Arch(53);
  FusedActivation relu6 = test::ActivationTable()[2].act;
  for (const ConvShape& c : {kGemmShape, kDirectShape, kWinogradShape,
                             ConvShape{1, 4, 3, 3, 6, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}}) {
    SCOPED_TRACE(c.Name());
    Int8Conv t("conv2d", c, true, true, relu6, {1.f}, 40, 40, 90);
    t.param().output_scale = 0.5f;
    t.Bind();
    const std::vector<int8_t> want(c.out_size(), 12);
    EXPECT_TRUE(test::BitEqual(want, t.LaunchInt8()));
    if (t.impl_kind() != ConvImpl::kWinograd) continue;
    for (int side : {7, 4, 5}) {
      ConvShape next = c;
      next.ih = next.iw = side;
      t.Set(next, 41);
      EXPECT_TRUE(test::BitEqual(std::vector<int8_t>(next.out_size(), 12), t.LaunchInt8()));
    }
  }
}

TEST(Int8ConvKernels, RepacksWhenTheShapeReturnsToAProduct) {
  // 2x2 without padding: a 2 x 2 input has one output pixel (GEMV on the
  // raw filter), larger inputs the packed filter, back and forth.
  test::ScopedDevice dev;
  const ConvShape first{1, 4, 2, 2, 6, 1, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1};
  Int8Conv t("conv2d", first, false, true, FusedActivation(), {0.01f}, 50);
  t.Bind();
  uint32_t seed = 51;
  for (const auto& step : std::vector<std::pair<int, bool>>{{2, false}, {6, true}, {2, false},
                                                           {5, true}}) {
    ConvShape c = first;
    c.ih = c.iw = step.first;
    SCOPED_TRACE(c.Name());
    t.Set(c, seed++);
    t.ExpectResult();
    auto* gemm = t.impl_as<GemmLike<PrecisionType::kFloat>>();
    ASSERT_NE(gemm, nullptr);
    EXPECT_EQ(gemm->weights_packed(), step.second);
  }
}

TEST(Int8ConvKernels, ReserveWhatTheRoutinesUse) {
  test::ScopedDevice dev;
  dev.Arch(53).Threads(4);
  const int llc = DeviceInfo::Global().llc_size();
  {
    Int8Conv t("conv2d", kGemmShape, true, false, FusedActivation(), {0.01f}, 60);
    t.Bind();
    t.ExpectResult();
    EXPECT_EQ(t.workspace_bytes(), conv_im2col_int8_workspace_bytes(25, kGemmShape.k()));
  }
  {
    Int8Conv t("conv2d", kDirectShape, true, false, FusedActivation(), {0.01f}, 61);
    t.Bind();
    t.ExpectResult();
    EXPECT_EQ(t.workspace_bytes(), conv3x3s2_direct_int8_workspace_bytes(4, 5, 5, 4, llc));
  }
  // 14 x 14, 64 to 64 channels, 4 threads (tile 4): the per-thread group
  // buffers are counted for every thread.
  const ConvShape c{1, 64, 14, 14, 64, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  Int8Conv t("conv2d", c, false, false, FusedActivation(), {0.01f}, 62, -3, 3);
  t.Bind();
  t.ExpectResult();
  ASSERT_EQ(t.WinogradTile(), 4);
  const int64_t want = winograd_int8_workspace_bytes(64, 64, 14, 14, 14, 14, 1, 1, 1, 1, 4, 4);
  EXPECT_EQ(t.workspace_bytes(), want);
  const int64_t groups = 4 * (8 * 1024 * 2 + 8 * 1024 * 4);
  EXPECT_GE(want, 64 * 16 * 16 + 4 * 14 * 14 * 64 + groups);
}

struct FatalCase {
  std::string label;
  ConvShape shape;
  std::vector<float> scales;
  FusedActivation act;
  std::string text;
};

TEST(Int8ConvKernelsDeathTest, RefusesWhatTheImplementationsCannotDo) {
  test::ScopedDevice dev;
  dev.Arch(53);
  FusedActivation sigmoid;
  sigmoid.has_active = true;
  sigmoid.active_type = ActivationType::kSigmoid;
  const FusedActivation none;
  const std::vector<float> three = {0.1f, 0.2f, 0.3f};
  const std::vector<FatalCase> cases = {
      {"scales, GEMM-like", kGemmShape, three, none,
       "weights scale size must equal to filter size"},
      {"scales, Winograd", kWinogradShape, three, none,
       "weights scale size must equal to filter size"},
      {"scales, direct", kDirectShape, three, none,
       "Check failed: w_scale.size() == 1 || w_scale.size() == oc: weights scale size must = "
       "filter size or = 1"},
      {"sigmoid, GEMM-like", kGemmShape, {1.f}, sigmoid,
       "the gemm_like convolution does not fuse activation 5"},
      {"sigmoid, Winograd", kWinogradShape, {1.f}, sigmoid,
       "the winograd convolution does not fuse activation 5"},
      {"sigmoid, direct", kDirectShape, {1.f}, sigmoid,
       "the direct convolution does not fuse activation 5"},
  };
  for (const FatalCase& f : cases) {
    for (bool int8_out : {true, false}) {
      SCOPED_TRACE(f.label + (int8_out ? " int8_out" : " fp32_out"));
      Int8Conv t("conv2d", f.shape, int8_out, true, f.act, f.scales, 70);
      t.Bind();
      EXPECT_DEATH(t.LaunchInt8(), test::LiteralPattern(f.text));
    }
  }
}

TEST(Int8ConvKernelsDeathTest, OperandsMustHoldTheirTypes) {
  test::ScopedDevice dev;
  for (const char* operand : {"Filter", "Input", "Bias"}) {
    SCOPED_TRACE(operand);
    Int8Conv t("conv2d", kGemmShape, true, true, FusedActivation(), {1.f}, 80);
    const std::string name = operand;
    const TensorZent* tensor = name == "Filter" ? t.param().filter
                               : name == "Input" ? t.param().x
                                                 : t.param().bias;
    auto* m = const_cast<TensorZent*>(tensor);
    if (name == "Bias") {
      m->mutable_data<int8_t>();
    } else {
      m->mutable_data<float>();
    }
    t.Bind();
    EXPECT_DEATH(t.LaunchInt8(), "conv " + name + " .*holds");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
