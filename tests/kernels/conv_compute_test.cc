// The float convolution kernel as the registry hands it out: every
// implementation path against a naive convolution, exactly on small
// integers, with bias and every fused activation, at 1, 3 and 4 threads
// bitwise equal; the implementation kept across input changes; the packed
// filter following the shape; and the fatal checks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/conv/weight_pack.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_depthwise.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_gemmlike.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "kernels/arm/conv_compute.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tests/support/conv_under_test.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ConvImpl;
using test::ConvShape;
using GemmLike = kernels::arm::GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;
using Direct = kernels::arm::DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>;
using Depthwise = kernels::arm::DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>;
using Winograd = kernels::arm::WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;

using test::ConvUnderTest;

// One row of the path table. It states both the choice the kernel must report and the class that
// must really exist behind it, because kGemmLike alone does not tell whether the 1x1 path is
// taken.
struct PathCase {
  std::string label;
  std::string op_type;
  ConvShape shape;
  // Compared with impl_kind(). For a 3x3 stride 2 filter the channel product decides: 16 x 16 =
  // 256 is not below 4 x 3 x 3 = 36 in the "large filter" row, hence GEMM-like, whereas 3 x 8 = 24
  // is below 4 x 11 x 13 = 572, hence direct.
  ConvImpl choice;
  // The class created: direct, depthwise, Winograd, or GEMM-like with or
  // without the 1x1 path.
  enum Created { kDirect, kDepthwise, kWinograd, kGemm1x1, kGemmIm2col } created;
};

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<PathCase> kPaths = {
    {"1x1", "conv2d", {2, 8, 5, 7, 12, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, ConvImpl::kGemmLike,
     PathCase::kGemm1x1},
    {"1x1 padded left and right", "conv2d", {1, 6, 4, 5, 5, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"1x1 stride 2", "conv2d", {1, 5, 7, 9, 6, 1, 1, 1, 0, 0, 0, 0, 2, 2, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"1x1 one channel per group", "conv2d", {1, 6, 5, 5, 3, 3, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemm1x1},
    {"1x1 one pixel", "conv2d", {1, 7, 1, 1, 5, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemm1x1},
    {"3x3 s1", "conv2d", {1, 5, 7, 9, 7, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, ConvImpl::kWinograd,
     PathCase::kWinograd},
    {"3x3 s1 uneven paddings", "conv2d", {1, 4, 6, 5, 6, 1, 3, 3, 0, 1, 2, 0, 1, 1, 1, 1},
     ConvImpl::kWinograd, PathCase::kWinograd},
    {"3x3 s1 one output pixel", "conv2d", {2, 4, 3, 3, 9, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1},
     ConvImpl::kWinograd, PathCase::kWinograd},
    {"3x3 s2 3 input channels", "conv2d", {1, 3, 11, 13, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
     ConvImpl::kDirect, PathCase::kDirect},
    {"3x3 s2 6 output channels", "conv2d", {2, 5, 9, 10, 6, 1, 3, 3, 1, 0, 0, 1, 2, 2, 1, 1},
     ConvImpl::kDirect, PathCase::kDirect},
    {"3x3 s2 large filter", "conv2d", {1, 16, 3, 3, 16, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"5x5", "conv2d", {1, 3, 8, 7, 5, 1, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1}, ConvImpl::kGemmLike,
     PathCase::kGemmIm2col},
    {"7x7 s2", "conv2d", {1, 3, 15, 13, 6, 1, 7, 7, 3, 3, 3, 3, 2, 2, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"two groups", "conv2d", {1, 6, 6, 6, 4, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"dilation 2", "conv2d", {1, 4, 9, 8, 5, 1, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
    {"depthwise 3x3", "depthwise_conv2d", {1, 6, 7, 5, 6, 6, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kDepthwise, PathCase::kDepthwise},
    {"depthwise 5x5 s2", "depthwise_conv2d", {1, 5, 9, 9, 5, 5, 5, 5, 2, 2, 2, 2, 2, 2, 1, 1},
     ConvImpl::kDepthwise, PathCase::kDepthwise},
    {"channel multiplier 2", "depthwise_conv2d", {1, 3, 6, 6, 6, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
     ConvImpl::kGemmLike, PathCase::kGemmIm2col},
};

TEST(ConvCompute, EveryPathMatchesNaive) {
  test::ScopedDevice dev;
  const auto acts = test::ActivationTable();
  for (size_t i = 0; i < kPaths.size(); ++i) {
    const PathCase& p = kPaths[i];
    // Only the first five entries of the activation table are used, each on every path except for
    // the skip below.
    for (size_t a = 0; a < 5; ++a) {
      // Depthwise 3x3 and 5x5 stride 2 fuse no hard_swish (their own test
      // has the fatal text).
      if (p.created == PathCase::kDepthwise &&
          acts[a].act.active_type == ActivationType::kHardSwish) {
        continue;
      }
      // Bias alternates with the parity of path plus activation. Five activations in a row cover
      // both parities, and still do when one is skipped, so each path runs with and without bias
      // without doubling the runs.
      const bool with_bias = (i + a) % 2 == 0;
      SCOPED_TRACE(p.label + " " + acts[a].name + (with_bias ? " bias" : ""));
      // The seed 10 * i + a differs for each combination, since a stays below 10, so a failing row
      // can be reproduced from its trace label.
      ConvUnderTest t(p.op_type, p.shape, with_bias, acts[a].act,
                      static_cast<uint32_t>(10 * i + a));
      t.Bind();
      // The same bound kernel is launched again at each thread count, so this also covers an
      // implementation that has already run with another count. The result is then held against
      // the naive convolution.
      const std::vector<float> got =
          test::RunAtThreadCounts<float>(dev, [&] { return t.Launch(); });
      t.ExpectResult(got);
      // The reported choice and the object behind it are checked separately, since a kernel could
      // report one implementation and hold another.
      EXPECT_EQ(t.compute()->impl_kind(), p.choice);
      if (p.created == PathCase::kDirect) {
        EXPECT_NE(t.direct(), nullptr);
      } else if (p.created == PathCase::kDepthwise) {
        EXPECT_NE(t.depthwise(), nullptr);
      } else if (p.created == PathCase::kWinograd) {
        EXPECT_NE(t.winograd(), nullptr);
      } else {
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(t.gemm(), nullptr);
        EXPECT_EQ(t.gemm()->use_1x1_gemm(), p.created == PathCase::kGemm1x1);
      }
    }
  }
}

TEST(ConvCompute, KeepsTheDirectChoiceAndFollowsSharedPaddings) {
  // 3 x 16 x 16 to 8 channels: direct. The paddings change with the input
  // as "SAME" resolves them, through the vector the operator shares.
  test::ScopedDevice dev;
  const FusedActivation relu = test::ActivationTable()[1].act;
  // A 15 x 15 input with paddings of 1 gives (15 + 2 - 3) / 2 + 1 = 8 output rows and columns. The
  // 16 x 16 input below, padded at the bottom and right only, also gives (16 + 1 - 3) / 2 + 1 = 8.
  ConvShape c{1, 3, 15, 15, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1};
  ConvUnderTest t("conv2d", c, true, relu, 40);
  t.Bind();
  t.ExpectResult(t.Launch());
  ASSERT_EQ(t.compute()->impl_kind(), ConvImpl::kDirect);
  // Kept to compare identity later: a rebuilt implementation could report the same kind and
  // compute the same result, and only the address would tell. It is also read after the loop,
  // which relies on the object still being the same one.
  const Direct* direct = t.direct();
  const int64_t bytes = direct->workspace_bytes();
  // Batch size, extents and paddings all change between launches, and the last shape repeats the
  // first. That makes the workspace comparison after the loop one between equal shapes at equal
  // thread counts.
  for (const ConvShape& next : {ConvShape{2, 3, 16, 16, 8, 1, 3, 3, 0, 1, 0, 1, 2, 2, 1, 1},
                                ConvShape{1, 3, 3, 4, 8, 1, 3, 3, 1, 1, 0, 1, 2, 2, 1, 1},
                                ConvShape{1, 3, 15, 15, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}}) {
    SCOPED_TRACE(next.Name());
    t.Set(next, 41);
    t.ExpectResult(t.Launch());
    EXPECT_EQ(t.direct(), direct) << "the implementation is kept";
  }
  EXPECT_EQ(direct->workspace_bytes(), bytes);
  // 4 threads: the row block and so the workspace follow the thread count.
  dev.Threads(4);
  // Nothing but the thread count has changed here, so the relaunch must notice that by itself.
  // Results have to stay right while the workspace grows.
  t.ExpectResult(t.Launch());
  EXPECT_GT(direct->workspace_bytes(), bytes);
}

TEST(ConvCompute, PacksTheFilterOnlyForShapesWithAProduct) {
  // 2x2 without padding: a 2 x 2 input has one output pixel (GEMV on the
  // raw filter), larger ones use the packed filter, back and forth.
  test::ScopedDevice dev;
  const FusedActivation none;
  ConvUnderTest t("conv2d", {1, 4, 2, 2, 6, 1, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1}, false, none, 50);
  t.Bind();
  // Input extent and whether a packed filter is expected. Without padding a 2x2 filter turns
  // extents 2, 6 and 5 into 1 x 1, 5 x 5 and 4 x 4 output pixels. The order crosses from raw to
  // packed twice and back once, so a stale state from the step before would show.
  const std::vector<std::pair<int, bool>> steps = {{2, false}, {6, true}, {2, false}, {5, true}};
  uint32_t seed = 51;
  for (const auto& step : steps) {
    const ConvShape c{1, 4, step.first, step.first, 6, 1, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1};
    SCOPED_TRACE(c.Name());
    // A new seed for every step, so that output left over from the previous launch cannot pass for
    // the new result.
    t.Set(c, seed++);
    t.ExpectResult(t.Launch());
    EXPECT_EQ(t.gemm()->weights_packed(), step.second);
    // The workspace follows the current shape, with 4 bytes per float, and is not kept at the
    // largest size seen: it must drop from 25 output pixels back to 1 in the third step.
    EXPECT_EQ(t.gemm()->workspace_bytes(), 4 * c.oh() * c.ow() * c.k());
  }
}

// Death tests: the checks before any routine runs.
struct FatalCase {
  std::string label;
  // Changes the parameters or operands of a finished, valid setup; it runs before the kernel is
  // bound.
  std::function<void(ConvUnderTest&)> edit;
  std::string text;
};

// Runs one fatal case. Bind stands outside the death assertion and so has to succeed even with the
// edited parameters; the failure must come from Launch. Bias is always on, which the case that
// resizes the bias depends on.
void ExpectFatal(const FatalCase& f, const ConvShape& c, const FusedActivation& act) {
  SCOPED_TRACE(f.label);
  ConvUnderTest t("conv2d", c, true, act, 60);
  f.edit(t);
  t.Bind();
  // The expected texts contain parentheses, brackets and asterisks, which a death test would
  // otherwise read as a regular expression.
  EXPECT_DEATH(t.Launch(), test::LiteralPattern(f.text));
}

TEST(ConvComputeDeathTest, RefusesWhatNoImplementationComputes) {
  test::ScopedDevice dev;
  // One shape per implementation: 3x3 stride 1 goes to Winograd, 5x5 to GEMM-like, and 3x3 stride
  // 2 with few channels to direct. The message names the implementation, so a shape that drifted
  // to another path would fail the match.
  const ConvShape winograd{1, 4, 6, 6, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  const ConvShape gemm{1, 4, 6, 6, 5, 1, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1};
  const ConvShape direct{1, 3, 11, 11, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1};
  FusedActivation sigmoid;
  sigmoid.has_active = true;
  sigmoid.active_type = ActivationType::kSigmoid;
  ExpectFatal({"sigmoid, GEMM-like", [](ConvUnderTest&) {},
               "Check failed: fused_activation_supported: the gemm_like convolution does not "
               "fuse activation 5"},
              gemm, sigmoid);
  ExpectFatal({"sigmoid, direct", [](ConvUnderTest&) {},
               "Check failed: fused_activation_supported: the direct convolution does not fuse "
               "activation 5"},
              direct, sigmoid);
  ExpectFatal({"sigmoid, Winograd", [](ConvUnderTest&) {},
               "Check failed: fused_activation_supported: the winograd convolution does not fuse "
               "activation 5"},
              winograd, sigmoid);
  const FusedActivation none;
  // Captured by reference and stored by address in the parameters, so it has to outlive the cases
  // that use it.
  const TensorZent residual;
  // Each edit breaks a single rule of an otherwise valid convolution. With two groups, the
  // filter's 4 channels per group would need 4 x 2 = 8 input channels while the input has 4; the
  // bias is cut to 4 elements for 5 output channels.
  const std::vector<FatalCase> cases = {
      {"residual input", [&](ConvUnderTest& t) { t.param().residual_data = &residual; },
       "Check failed: param.residual_data == nullptr: the ARM convolution fuses no residual "
       "input"},
      {"fused element-wise", [](ConvUnderTest& t) { t.param().fuse_elementwise_op_type = "add"; },
       "Check failed: param.fuse_elementwise_op_type.empty() && param.second_x == nullptr"},
      {"negative padding", [](ConvUnderTest& t) { (*t.param().paddings)[2] = -1; },
       "Check failed: (pad >= 0): -1!>=0 conv paddings must not be negative"},
      {"zero dilation", [](ConvUnderTest& t) { (*t.param().dilations)[0] = 0; },
       "Check failed: (d > 0): 0!>0 conv dilations must be positive"},
      {"input channels", [](ConvUnderTest& t) { t.param().groups = 2; },
       "Check failed: (x[1] == f[1] * param.groups): 4!==8"},
      {"bias size", [](ConvUnderTest& t) { const_cast<TensorZent*>(t.param().bias)->Resize({4}); },
       "Check failed: (param.bias->numel() == f[0]): 4!==5"},
  };
  // ExpectFatal builds a fresh convolution for each case, so no edit carries over to the next one.
  for (const FatalCase& f : cases) ExpectFatal(f, winograd, none);
}

// A model holding 8-bit data in an operand of the float kernel, on every
// implementation: refused before any routine reads it.
TEST(ConvComputeDeathTest, OperandsMustHoldFloatData) {
  test::ScopedDevice dev;
  const FusedActivation none;
  const std::vector<std::pair<std::string, ConvShape>> paths = {
      {"GEMM-like", {1, 4, 6, 6, 5, 1, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1}},
      {"direct", {1, 3, 11, 11, 8, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1}},
      {"depthwise", {1, 4, 6, 6, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"Winograd", {1, 4, 6, 6, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& path : paths) {
    for (const char* operand : {"Filter", "Input", "Bias"}) {
      SCOPED_TRACE(path.first + " " + operand);
      // The depthwise row is the only one with more than one group, so the group count is enough
      // to pick the operator type.
      const std::string op_type = path.second.groups > 1 ? "depthwise_conv2d" : "conv2d";
      ConvUnderTest t(op_type, path.second, true, none, 90);
      const std::string name = operand;
      const TensorZent* tensor = name == "Filter" ? t.param().filter
                                 : name == "Input" ? t.param().x
                                                   : t.param().bias;
      // The shape stays as it was while the element type becomes one byte wide, so the tensor no
      // longer covers 4 bytes per element. The const_cast is needed because the parameters hold
      // their operands as const pointers.
      const_cast<TensorZent*>(tensor)->mutable_data<int8_t>();
      t.Bind();
      // A real regular expression this time: the wildcard skips the part of the message between
      // the operand's name and the size complaint.
      EXPECT_DEATH(t.Launch(),
                   "conv " + name + " .* holds fewer bytes than its elements of 4 bytes");
    }
  }
}

TEST(ConvComputeDeathTest, ChecksAgainWhenTheInputChanges) {
  test::ScopedDevice dev;
  const FusedActivation none;
  const ConvShape c{1, 4, 6, 6, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  ConvUnderTest t("conv2d", c, false, none, 70);
  t.Bind();
  // This launch passes the checks and creates the implementation. The failure below must therefore
  // come from the checks made again for the changed input, 6 x 6 to 7 x 7, and not from first-time
  // preparation.
  t.ExpectResult(t.Launch());
  t.Set({1, 4, 7, 7, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 71);
  (*t.param().paddings)[0] = -2;
  EXPECT_DEATH(t.Launch(), test::LiteralPattern("Check failed: (pad >= 0): -2!>=0"));
}

TEST(ConvComputeDeathTest, UnpreparedAndImplementationChecks) {
  test::ScopedDevice dev;
  const FusedActivation none;
  {
    ConvUnderTest t("conv2d", {1, 4, 6, 6, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, false, none, 80);
    t.Bind();
    // Both entry points are called directly, without the preparation that Launch brings, so there
    // is no implementation to hand over to yet.
    EXPECT_DEATH(t.kernel()->Run(), test::LiteralPattern("Check failed: impl_"));
    EXPECT_DEATH(t.kernel()->ReInitWhenNeeded(), test::LiteralPattern("Check failed: impl_"));
  }
  // The direct implementation on its own: a 5x5 filter, a stride-1 run.
  auto direct_on = [&](const ConvShape& c) {
    // The record owns the tensors that the parameters point to. Declared before the kernel, it is
    // destroyed after it.
    auto rec = test::MakeConvRecord(c, false, none);
    // Gives the filter float memory without setting values; the run is expected to stop at a check
    // before they would matter.
    rec->filter.mutable_data<float>();
    // Created by hand to get past the choice of implementation, which would send a 5x5 filter or a
    // stride of 1 to another class.
    auto kernel = std::make_unique<Direct>();
    kernel->SetParam(rec->param);
    kernel->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
    kernel->PrepareForRun();
    kernel->Run();
  };
  EXPECT_DEATH(direct_on({1, 3, 9, 9, 4, 1, 5, 5, 1, 1, 1, 1, 2, 2, 1, 1}),
               test::LiteralPattern("Check failed: kw == 3 && kh == 3: direct conv only support "
                                    "conv3x3s1 and conv3x3s2"));
  EXPECT_DEATH(direct_on({1, 3, 9, 9, 4, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}),
               test::LiteralPattern("Check failed: (param.strides[0] == 2): 1!==2"));
  // The GEMM-like implementation without a context.
  {
    auto rec = test::MakeConvRecord({1, 4, 6, 6, 5, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, false, none);
    GemmLike kernel;
    // No SetContext call follows, unlike in the lambda above, so preparation itself must stop on
    // the absent context.
    kernel.SetParam(rec->param);
    EXPECT_DEATH(kernel.PrepareForRun(), test::LiteralPattern("Check failed: this->ctx_: "));
  }
  // A half-precision filter in the GEMM-like implementation.
  {
    ConvUnderTest t("conv2d", {1, 4, 6, 6, 5, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, false, none, 81);
    // Only the precision recorded on the filter is changed, and before Bind. The 1x1 shape with
    // one group is what leads to the GEMM-like implementation.
    const_cast<TensorZent*>(t.param().filter)->set_precision(PrecisionType::kFP16);
    t.Bind();
    EXPECT_DEATH(t.Launch(), test::LiteralPattern("FP16 conv must open ENABLE_ARM_FP16"));
  }
  // Calls the packing routine directly with a filter of rank 3, since it checks for four
  // dimensions on its own, whichever kernel calls it.
  TensorZent filter3, packed;
  filter3.Resize({4, 3, 3});
  ARMContext ctx;
  EXPECT_DEATH(trans_gemm_weights<float>(filter3, &packed, 1, &ctx),
               test::LiteralPattern("Check failed: (tin.dims().size() == 4): 3!==4 conv weights "
                                    "dims size must = 4"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
