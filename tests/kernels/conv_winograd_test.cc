// The float Winograd implementation, as the convolution kernel creates it
// for 3x3 stride-1 convolutions and on its own: results against a naive
// convolution (F(2x2) exactly on small integers, F(4x4) and F(6x6) within
// a relative tolerance on random data) with the input and output between
// guard pages and the output canary-filled; the same bits at 1, 3 and 4
// threads; the tile, the transformed filter and the workspace following the
// input shape and the thread count; the fatal checks of the implementation
// (the unfusable activation is in the convolution kernel's test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/winograd/winograd_fp32.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "kernels/arm/conv_compute.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ConvImpl;
using test::ConvShape;
using test::Guard;
using test::GuardedBuffer;
using FloatConv = kernels::arm::ConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
using Winograd = kernels::arm::WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;

// A 3x3 stride-1 convolution of one group.
ConvShape Conv3x3(int num, int ic, int ih, int iw, int oc, int pt, int pb, int pl, int pr) {
  return ConvShape{num, ic, ih, iw, oc, 1, 3, 3, pt, pb, pl, pr, 1, 1, 1, 1};
}

// Relative tolerance (of max(|expected|, 1)) of a tile on random data in
// [-1, 1] with at most 9 input channels, about 5 times the largest error
// seen: the transforms' rounding grows with the tile. A misplaced tap or
// channel is off by far more.
float Tolerance(int tile) { return tile == 8 ? 2e-4f : tile == 6 ? 1e-4f : 5e-6f; }

enum class Created { kByConvCompute, kAlone };
enum class Data { kSmallInts, kRandom };

// "conv2d" from the registry, or WinogradConv created on its own, with its
// tensors. The filter and bias keep their values; Set() gives the input
// new dims (and the shared paddings new values) as shape inference would,
// with the input and output in fresh guarded memory.
class WinogradUnderTest {
 public:
  WinogradUnderTest(Created created, const ConvShape& c, bool with_bias,
                    const FusedActivation& act, Data data, uint32_t seed,
                    Guard guard = Guard::kAfter)
      : rec_(test::MakeConvRecord(c, with_bias, act)),
        act_(act),
        with_bias_(with_bias),
        data_(data) {
    if (created == Created::kByConvCompute) {
      auto kernels = KernelCreatorRegistry::Global().Create(
          "conv2d", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
      EXPECT_EQ(kernels.size(), 1u);
      kernel_ = std::move(kernels.front());
    } else {
      kernel_ = std::make_unique<Winograd>();
    }
    filter_ = Values(c.filter_size(), seed + 1);
    bias_ = Values(c.oc, seed + 2);
    std::copy(filter_.begin(), filter_.end(), rec_->filter.mutable_data<float>());
    std::copy(bias_.begin(), bias_.end(), rec_->bias.mutable_data<float>());
    rec_->param.x = &x_;
    rec_->param.output = &out_;
    Set(c, seed, guard);
    kernel_->SetParam(rec_->param);
    kernel_->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  }

  void Set(const ConvShape& c, uint32_t seed, Guard guard) {
    *rec_->param.paddings = {c.pt, c.pb, c.pl, c.pr};
    const std::vector<float> in = Values(c.in_size(), seed);
    auto in_buf = std::make_unique<GuardedBuffer<float>>(in, guard);
    auto out_buf = std::make_unique<GuardedBuffer<float>>(c.out_size(), guard);
    Borrow(&x_, in_buf.get(), {c.num, c.ic, c.ih, c.iw});
    Borrow(&out_, out_buf.get(), {c.num, c.oc, c.oh(), c.ow()});
    in_buf_ = std::move(in_buf);
    out_buf_ = std::move(out_buf);
    want_ = test::NaiveConv(c, in, filter_, with_bias_ ? bias_.data() : nullptr, act_);
  }

  std::vector<float> Launch() {
    test::FillCanary(out_buf_->data(), out_buf_->size());
    kernel_->Launch();
    return out_buf_->ToVector();
  }

  // Small integers through F(2x2) are exact (hard_swish within 1e-6);
  // everything else within the tile's tolerance.
  void ExpectResult(const std::vector<float>& got) const {
    const int tile = winograd()->tile_size();
    if (data_ == Data::kSmallInts && tile == 4) {
      if (act_.has_active && act_.active_type == ActivationType::kHardSwish) {
        EXPECT_TRUE(test::ExpectNear(want_, got, 1e-6f));
      } else {
        EXPECT_TRUE(test::BitEqual(want_, got));
      }
    } else {
      EXPECT_TRUE(test::ExpectNear(want_, got, Tolerance(tile))) << "tile " << tile;
    }
  }

  Winograd* winograd() const {
    if (auto* conv = dynamic_cast<FloatConv*>(kernel_.get())) {
      EXPECT_EQ(conv->impl_kind(), ConvImpl::kWinograd);
      return dynamic_cast<Winograd*>(conv->impl());
    }
    return dynamic_cast<Winograd*>(kernel_.get());
  }
  const std::vector<float>& filter() const { return filter_; }
  operators::ConvParam& param() { return rec_->param; }
  KernelBase* kernel() const { return kernel_.get(); }

 private:
  std::vector<float> Values(size_t n, uint32_t seed) const {
    return test::SmallIntsOrRandom(n, seed, data_ != Data::kSmallInts);
  }
  // The tensor becomes a fresh one of `dims` over the guarded memory.
  static void Borrow(TensorZent* t, GuardedBuffer<float>* buf, const DDim& dims) {
    *t = TensorZent();
    t->Resize(dims);
    const size_t bytes = buf->size() * sizeof(float);
    t->ResetBuffer(std::make_shared<Buffer>(buf->data(), bytes), bytes);
    t->set_precision(PrecisionType::kFloat);
  }

  std::unique_ptr<test::ConvRecord> rec_;
  FusedActivation act_;
  bool with_bias_;
  Data data_;
  std::unique_ptr<KernelBase> kernel_;
  std::vector<float> filter_, bias_, want_;
  std::unique_ptr<GuardedBuffer<float>> in_buf_, out_buf_;
  TensorZent x_, out_;
};

struct Case {
  std::string label;
  ConvShape shape;
};

// Outputs of fewer than 128 pixels: F(2x2) at 1, 3 and 4 threads.
const std::vector<Case> kF2x2Cases = {
    {"3 in, 5 out, 7x9 output: 20 tiles", Conv3x3(1, 3, 7, 9, 5, 1, 1, 1, 1)},
    {"batch 2, 6 out, uneven paddings, 5x5 output: 9 tiles", Conv3x3(2, 4, 6, 5, 6, 0, 1, 2, 0)},
    {"1 in, 7 out, no padding, 6x9 output: 15 tiles", Conv3x3(1, 1, 8, 11, 7, 0, 0, 0, 0)},
    {"9 in, 3 out, 5x6 output", Conv3x3(1, 9, 5, 6, 3, 1, 1, 1, 1)},
    {"one output row of 17: 9 tiles", Conv3x3(1, 3, 1, 17, 4, 1, 1, 1, 1)},
    {"small routine: 4x8 output, 8 tiles", Conv3x3(1, 6, 4, 8, 5, 1, 1, 1, 1)},
    {"small routine: 3x3 output, 4 tiles", Conv3x3(1, 5, 3, 3, 6, 1, 1, 1, 1)},
    {"small routine: batch 2, one output pixel", Conv3x3(2, 4, 3, 3, 9, 0, 0, 0, 0)},
};

TEST(WinogradConv, F2x2ExactOnSmallIntegersAtEveryThreadCount) {
  test::ScopedDevice dev;
  const auto acts = test::ActivationTable();
  for (size_t i = 0; i < kF2x2Cases.size(); ++i) {
    for (size_t a = 0; a < 5; ++a) {
      const bool with_bias = (i + a) % 2 == 0;
      const Guard guard = a % 2 == 0 ? Guard::kAfter : Guard::kBefore;
      SCOPED_TRACE(kF2x2Cases[i].label + " " + acts[a].name + (with_bias ? " bias" : ""));
      WinogradUnderTest t(Created::kByConvCompute, kF2x2Cases[i].shape, with_bias, acts[a].act,
                          Data::kSmallInts, static_cast<uint32_t>(10 * i + a), guard);
      t.ExpectResult(test::RunAtThreadCounts<float>(dev, [&] { return t.Launch(); }));
      ASSERT_NE(t.winograd(), nullptr);
      EXPECT_EQ(t.winograd()->tile_size(), 4);
    }
  }
}

TEST(WinogradConv, LargerTilesWithinToleranceOnRandomData) {
  // One thread: 128 to 287 output pixels take F(4x4), more F(6x6).
  test::ScopedDevice dev;
  struct Row {
    Case c;
    int tile;
  };
  const std::vector<Row> rows = {
      {{"3 in, 5 out, 13x11 output: 12 tiles", Conv3x3(1, 3, 13, 11, 5, 1, 1, 1, 1)}, 6},
      {{"batch 2, 6 in, 7 out, no padding", Conv3x3(2, 6, 18, 15, 7, 0, 0, 0, 0)}, 6},
      {{"3 in, 5 out, 19x17 output: 12 tiles", Conv3x3(1, 3, 19, 17, 5, 1, 1, 1, 1)}, 8},
      {{"9 in, 6 out, uneven paddings, 19x25 output", Conv3x3(1, 9, 20, 23, 6, 0, 1, 2, 0)}, 8},
  };
  const auto acts = test::ActivationTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t a : {0, 2, 3}) {
      SCOPED_TRACE(rows[i].c.label + " " + acts[a].name);
      WinogradUnderTest t(Created::kByConvCompute, rows[i].c.shape, true, acts[a].act,
                          Data::kRandom, static_cast<uint32_t>(100 + 10 * i + a));
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        t.Set(rows[i].c.shape, static_cast<uint32_t>(100 + 10 * i + a), guard);
        t.ExpectResult(t.Launch());
      }
      EXPECT_EQ(t.winograd()->tile_size(), rows[i].tile);
    }
  }
}

TEST(WinogradConv, F6x6SameBitsAtOneThreeAndFourThreads) {
  // 34 x 35 output pixels: F(6x6) at 1, 3 and 4 threads (the thread count
  // would otherwise change the tile, and so the rounding).
  test::ScopedDevice dev;
  const FusedActivation none;
  WinogradUnderTest t(Created::kByConvCompute, Conv3x3(1, 3, 34, 35, 5, 1, 1, 1, 1), true, none,
                      Data::kRandom, 200);
  t.ExpectResult(test::RunAtThreadCounts<float>(dev, [&] { return t.Launch(); }));
  EXPECT_EQ(t.winograd()->tile_size(), 8);
}

TEST(WinogradConv, FollowsTheInputShapeAndTheThreadCount) {
  // Alone, on one filter of 4 in and 5 out channels. Every change of the
  // input dims or the thread count picks the tile, transforms the filter
  // for it and sizes the workspace again.
  test::ScopedDevice dev;
  const FusedActivation relu = test::ActivationTable()[1].act;
  struct Step {
    ConvShape shape;
    int threads;
    int tile;
  };
  const std::vector<Step> steps = {
      {Conv3x3(1, 4, 5, 5, 5, 1, 1, 1, 1), 1, 4},
      {Conv3x3(1, 4, 13, 11, 5, 1, 1, 1, 1), 1, 6},
      {Conv3x3(1, 4, 12, 12, 5, 0, 0, 0, 0), 1, 4},    // back to F(2x2)
      {Conv3x3(2, 4, 7, 9, 5, 1, 1, 1, 1), 1, 4},      // same tile, other size
      {Conv3x3(2, 4, 7, 9, 5, 1, 1, 1, 1), 4, 4},      // more tile buffers
      {Conv3x3(1, 4, 28, 28, 5, 1, 1, 1, 1), 4, 6},    // 24 pixel groups per thread
      {Conv3x3(1, 4, 28, 28, 5, 1, 1, 1, 1), 1, 8},    // 98 on one thread
  };
  WinogradUnderTest t(Created::kAlone, steps[0].shape, true, relu, Data::kRandom, 300);
  int64_t last_bytes = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const ConvShape& c = s.shape;
    SCOPED_TRACE(c.Name() + " on " + std::to_string(s.threads));
    dev.Threads(s.threads);
    t.Set(c, static_cast<uint32_t>(301 + i), Guard::kAfter);
    t.ExpectResult(t.Launch());
    const Winograd* w = t.winograd();
    ASSERT_EQ(w->tile_size(), s.tile);
    EXPECT_EQ(w->workspace_bytes(),
              winograd_fp32_workspace_bytes(c.ic, c.oc, c.ih, c.iw, c.pt, c.pb, c.pl, c.pr,
                                            s.tile, s.threads));
    if (i == 4) {
      EXPECT_GT(w->workspace_bytes(), last_bytes);
    }
    last_bytes = w->workspace_bytes();
    // The transformed filter of this tile, zero in the padded channels.
    std::vector<float> want(static_cast<size_t>(winograd_fp32_weights_size(c.oc, c.ic, s.tile)));
    std::vector<float> scratch(static_cast<size_t>(c.oc) * c.ic * s.tile * s.tile);
    const auto transform = s.tile == 8   ? winograd_trans_weights_fp32_8x8
                           : s.tile == 6 ? winograd_trans_weights_fp32_6x6
                                         : winograd_trans_weights_fp32_4x4;
    transform(want.data(), t.filter().data(), c.ic, c.oc, scratch.data());
    const TensorZent& packed = w->packed_weights();
    EXPECT_EQ(packed.dims(), DDim({1, 1, 1, static_cast<int64_t>(want.size())}));
    EXPECT_TRUE(test::BitEqual(
        want, std::vector<float>(packed.data<float>(), packed.data<float>() + packed.numel())));
  }
}

TEST(WinogradConvDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  const FusedActivation none;
  const ConvShape c = Conv3x3(1, 4, 6, 6, 5, 1, 1, 1, 1);
  {
    WinogradUnderTest t(Created::kAlone, c, true, none, Data::kSmallInts, 401);
    t.kernel()->SetContext(nullptr);
    EXPECT_DEATH(t.Launch(), test::LiteralPattern("Check failed: this->context(): the convolution "
                                                  "implementation has no context"));
  }
  // Operands of a model holding 8-bit data under the float kernel.
  for (const char* operand : {"Filter", "Input", "Bias"}) {
    SCOPED_TRACE(operand);
    WinogradUnderTest t(Created::kByConvCompute, c, true, none, Data::kSmallInts, 402);
    const std::string name = operand;
    const TensorZent* tensor = name == "Filter" ? t.param().filter
                               : name == "Input" ? t.param().x
                                                 : t.param().bias;
    const_cast<TensorZent*>(tensor)->mutable_data<int8_t>();
    EXPECT_DEATH(t.Launch(), "conv " + name + " .* holds fewer bytes than its elements of 4 bytes");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
