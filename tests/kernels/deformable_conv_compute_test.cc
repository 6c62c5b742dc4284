// deformable_conv on ARM and on the host: zero offsets with a unit mask
// against the plain convolution, random offsets and masks against a naive
// deformable convolution, samples at the plane's edges, chunks of
// im2col_step images, bias and the fused activations, ARM at 1, 3 and 4
// threads, the filter packed only when the dims change, and the operand
// checks.
#include "kernels/arm/deformable_conv_compute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/params/deformable_conv.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/conv_reference.h"
#include "tests/support/deformable_conv_reference.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using test::ConvShape;
using test::DeformableData;

// Only the host kernel is looked up with this place; ArmKernel is given the op and the precision
// instead.
const Place kHostPlace(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// The tensors and record of one case. Paddings are pt (rows) and pl
// (columns) of the shape.
struct Operands {
  TensorZent x, offset, mask, filter, bias, out;
  // Holds pointers to the tensors beside it. A copied or moved Operands would still point into the
  // old object, so MakeOperands hands it out through a unique_ptr.
  operators::DeformableConvParam param;
};

// A null bias leaves the param without one. dg is separate from c.groups: it sizes the offsets and
// masks, while the groups size the filter.
std::unique_ptr<Operands> MakeOperands(const ConvShape& c, int dg, int step,
                                       const DeformableData& d, const std::vector<float>* bias,
                                       const FusedActivation& act) {
  auto o = std::make_unique<Operands>();
  test::SetTensor<float>(&o->x, {c.num, c.ic, c.ih, c.iw}, d.in);
  test::SetTensor<float>(&o->offset, test::OffsetDims(c, dg), d.offset);
  test::SetTensor<float>(&o->mask, test::MaskDims(c, dg), d.mask);
  test::SetTensor<float>(&o->filter, {c.oc, c.ic / c.groups, c.kh, c.kw}, d.w);
  test::PrepareOutput(&o->out, {c.num, c.oc, c.oh(), c.ow()});
  operators::DeformableConvParam& p = o->param;
  p.x = &o->x;
  p.offset = &o->offset;
  p.mask = &o->mask;
  p.output = &o->out;
  p.deformable_groups = dg;
  p.im2col_step = step;
  p.conv_param.filter = &o->filter;
  p.conv_param.strides = {c.sh, c.sw};
  // Only two paddings are passed, so pb and pr never reach the kernel. The shapes in these tests
  // keep pb equal to pt and pr equal to pl, and a new one should do the same to match the output
  // size.
  p.conv_param.paddings = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c.pt, c.pl});
  p.conv_param.dilations = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{c.dh, c.dw});
  p.conv_param.groups = c.groups;
  p.conv_param.activation_param = test::ToActivationParam(act);
  if (bias != nullptr) {
    test::SetTensor<float>(&o->bias, {c.oc}, *bias);
    p.conv_param.bias = &o->bias;
  }
  return o;
}

// The kernel works on the tensors of o through the param's pointers, so o must outlive it.
std::unique_ptr<KernelBase> Kernel(bool arm, const Operands& o) {
  return arm ? test::ArmKernel("deformable_conv", PrecisionType::kFloat, o.param)
             : test::HostKernelFor("deformable_conv", kHostPlace, o.param);
}

// One launch of a fresh kernel; the output starts as the canary.
std::vector<float> RunOnce(bool arm, Operands* o) {
  // Refilling the output before each launch keeps a result of an earlier run from passing for this
  // one, and exposes elements the kernel does not write.
  test::PrepareOutput(&o->out, o->out.dims().Vectorize());
  std::unique_ptr<KernelBase> k = Kernel(arm, *o);
  // A kernel that could not be created gives an empty result, so the caller's comparison is
  // reached instead of a null dereference.
  if (k == nullptr) return {};
  k->Launch();
  return test::Values<float>(o->out);
}

// The ARM result at 1, 3 and 4 threads (bit for bit the same) and the host's.
struct Results {
  std::vector<float> arm, host;
};
// The same operands serve every run, since RunOnce resets the output and copies the values out.
// The host kernel runs once, after the ARM runs.
Results RunBoth(Operands* o) {
  test::ScopedDevice dev;
  Results r;
  r.arm = test::RunAtThreadCounts<float>(dev, [&] { return RunOnce(true, o); });
  r.host = RunOnce(false, o);
  return r;
}

// With zero offsets each tap samples exactly its grid point, and a mask of 1 leaves the sample
// unscaled, so the operator reduces to a plain convolution. Small integers for input and filter
// keep the sums exact, which allows a comparison bit for bit.
DeformableData ZeroOffsetUnitMask(const ConvShape& c, int dg, uint32_t seed) {
  DeformableData d;
  d.in = test::SmallInts(c.in_size(), seed);
  d.w = test::SmallInts(c.filter_size(), seed + 1);
  // The number of elements is the product of the dims, taken from the same helpers that shape the
  // tensors in MakeOperands.
  const auto count = [](const std::vector<int64_t>& dims) {
    size_t n = 1;
    for (int64_t v : dims) n *= static_cast<size_t>(v);
    return n;
  };
  d.offset.assign(count(test::OffsetDims(c, dg)), 0.f);
  d.mask.assign(count(test::MaskDims(c, dg)), 1.f);
  return d;
}

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw};
// the deformable groups are as many as the groups.
const std::vector<ConvShape>& Shapes() {
  // Output sizes worth knowing: the stride 2 row gives (9 + 2 - 3) / 2 + 1 = 5 rows and (8 - 3) /
  // 2 + 1 = 3 columns, rounding down. With dilation 2 a 3x3 window spans 5, and padding 2 keeps
  // the plane at 9x9. The mixed row gives 4x5.
  static const std::vector<ConvShape> shapes = {
      {1, 3, 7, 6, 4, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
      {2, 4, 9, 8, 12, 2, 3, 3, 1, 1, 0, 0, 2, 2, 1, 1},  // M = 6, stride 2
      {1, 4, 9, 9, 6, 2, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2},   // dilation 2
      {1, 2, 3, 3, 5, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1},   // oh = ow = 1
      {3, 3, 5, 7, 9, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},   // 1x1, three images
      {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},   // one of everything
      {1, 2, 6, 5, 3, 1, 2, 3, 1, 1, 2, 2, 2, 1, 1, 2},   // 2x3 window, mixed
      {1, 16, 12, 11, 20, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
  };
  return shapes;
}

TEST(DeformableConvCompute, ZeroOffsetsAndUnitMaskAreThePlainConvolution) {
  for (const ConvShape& c : Shapes()) {
    for (bool with_bias : {false, true}) {
      SCOPED_TRACE(c.Name() + (with_bias ? " bias" : ""));
      const DeformableData d = ZeroOffsetUnitMask(c, c.groups, 11);
      const std::vector<float> bias = test::SmallInts(c.oc, 5);
      // The empty last argument is a default FusedActivation, so nothing is fused and the
      // reference is called with the same.
      auto o = MakeOperands(c, c.groups, 1, d, with_bias ? &bias : nullptr, {});
      const std::vector<float> want =
          test::NaiveConv(c, d.in, d.w, with_bias ? bias.data() : nullptr, {});
      const Results r = RunBoth(o.get());
      EXPECT_TRUE(test::BitEqual(want, r.arm));
      EXPECT_TRUE(test::BitEqual(want, r.host));
    }
  }
}

TEST(DeformableConvCompute, RandomOffsetsAndMasksWithBiasAndActivations) {
  struct Row {
    ConvShape c;
    int dg;
    bool bias;
    const char* act;
  };
  // The deformable groups need not equal the convolution's groups: the leaky_relu row has 2
  // against 1, and the last row splits 16 input channels into 4 deformable groups of 4 under a
  // single convolution group.
  const std::vector<Row> rows = {
      {{1, 3, 7, 6, 4, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 1, false, "none"},
      {{2, 4, 9, 8, 12, 2, 3, 3, 1, 1, 0, 0, 2, 2, 1, 1}, 2, true, "relu"},
      {{1, 4, 9, 9, 6, 2, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2}, 2, true, "relu6"},
      {{1, 4, 8, 7, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 2, true, "leaky_relu"},
      {{1, 2, 3, 3, 5, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1}, 1, true, "relu"},
      {{1, 16, 12, 11, 20, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, 4, false, "none"},
  };
  for (const Row& row : rows) {
    // Looked up by name in the shared table. A name that is not there would leave the default
    // activation, for the kernels and the reference alike.
    FusedActivation act;
    for (const test::NamedActivation& a : test::ActivationTable()) {
      if (a.name == row.act) act = a.act;
    }
    // relu6 at a clip the values reach.
    if (act.active_type == ActivationType::kRelu6) act.relu_clipped_coef = 0.5f;
    SCOPED_TRACE(row.c.Name() + " dg " + std::to_string(row.dg) + " " + row.act);
    const DeformableData d = test::MakeDeformableData(row.c, row.dg, 21);
    const std::vector<float> bias = test::RandomFloats(row.c.oc, 9);
    auto o = MakeOperands(row.c, row.dg, 1, d, row.bias ? &bias : nullptr, act);
    const std::vector<float> want =
        test::NaiveDeformableConv(row.c, row.dg, d, row.bias ? bias.data() : nullptr, act);
    const Results r = RunBoth(o.get());
    // Random offsets give fractional sampling weights, so the order of the additions affects the
    // rounding and a tolerance replaces the bitwise check.
    EXPECT_TRUE(test::ExpectNear(want, r.arm, 1e-4, 1e-5));
    EXPECT_TRUE(test::ExpectNear(want, r.host, 1e-4, 1e-5));
    // Two results within tolerance of the reference may lie on opposite sides of it; this holds
    // them to the same bound against each other.
    EXPECT_TRUE(test::ExpectNear(r.host, r.arm, 1e-4, 1e-5));
  }
}

// One channel, a 1x1 filter of weight 1: every output samples the input at
// row `h` (offset h - y) of its own column, or at column `w` of its own row.
TEST(DeformableConvCompute, SamplesAtThePlaneEdges) {
  // The plane has 4 rows and 5 columns, so H is 4 and W is 5 in the names below. Output and input
  // have the same size.
  const ConvShape c{1, 1, 4, 5, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
  DeformableData d = ZeroOffsetUnitMask(c, 1, 3);
  d.w = {1.f};
  const auto row = [&](int y, int x) { return d.in[y * c.iw + x]; };
  const auto col = row;
  struct Edge {
    const char* name;
    bool rows;
    float at;
  };
  // Samples at -1, H or W lie one whole step outside the plane and give 0. Those at -0.5, H - 0.5
  // or W - 0.5 lie midway between the border and the outside.
  const std::vector<Edge> edges = {
      {"h -0.5", true, -0.5f},  {"h -1", true, -1.f}, {"h H - 0.5", true, 3.5f}, {"h H", true, 4.f},
      {"w -0.5", false, -0.5f}, {"w W", false, 5.f},  {"w W - 0.5", false, 4.5f}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    std::vector<float> want(c.out_size());
    for (int y = 0; y < c.ih; ++y) {
      for (int x = 0; x < c.iw; ++x) {
        const int p = y * c.iw + x;
        // The offset cancels the output's own row, so every row samples the same place: for 3.5
        // and y = 1 it is 2.5, and 1 + 2.5 = 3.5. Row offsets fill the first plane of ih * iw
        // values, column offsets the second.
        d.offset[p] = e.rows ? e.at - y : 0.f;
        d.offset[c.ih * c.iw + p] = e.rows ? 0.f : e.at - x;
        // Outside the plane counts as 0, so a midway sample is half the border value. The other
        // positions keep this 0. Comparing floats with == works because the positions are exact in
        // binary, and halves of small integers are exact too.
        float v = 0.f;
        if (e.rows && e.at == -0.5f) v = 0.5f * row(0, x);
        if (e.rows && e.at == 3.5f) v = 0.5f * row(3, x);
        if (!e.rows && e.at == -0.5f) v = 0.5f * col(y, 0);
        if (!e.rows && e.at == 4.5f) v = 0.5f * col(y, 4);
        want[p] = v;
      }
    }
    // Built inside the loop because the offsets in d have just changed.
    auto o = MakeOperands(c, 1, 1, d, nullptr, {});
    const Results r = RunBoth(o.get());
    EXPECT_TRUE(test::BitEqual(want, r.arm));
    EXPECT_TRUE(test::BitEqual(want, r.host));
  }
}

// Chunks of im2col_step images come out in per-image order, the last chunk
// taking the images that remain, a step beyond the batch taking them all.
TEST(DeformableConvCompute, ChunksOfImagesInPerImageOrder) {
  // The batches do not divide evenly: 5 images go as 2, 2, 1 with step 2 and as 3, 2 with step 3,
  // while step 7 takes all 5 at once.
  const std::vector<ConvShape> shapes = {
      {3, 2, 5, 6, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
      {5, 3, 4, 4, 4, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
      {5, 2, 3, 3, 3, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1},  // one column per image
  };
  for (const ConvShape& c : shapes) {
    const DeformableData d = test::MakeDeformableData(c, c.groups, 31);
    const std::vector<float> bias = test::RandomFloats(c.oc, 4);
    const std::vector<float> want = test::NaiveDeformableConv(c, c.groups, d, bias.data(), {});
    std::vector<float> host_step1;
    // Step 1 has to come first, because its host result is the reference for the steps after it.
    for (int step : {1, 2, 3, 7}) {
      SCOPED_TRACE(c.Name() + " step " + std::to_string(step));
      auto o = MakeOperands(c, c.groups, step, d, &bias, {});
      const Results r = RunBoth(o.get());
      EXPECT_TRUE(test::ExpectNear(want, r.arm, 1e-4, 1e-5));
      // The host sums every output in the same order whatever the chunk.
      if (step == 1) host_step1 = r.host;
      EXPECT_TRUE(test::BitEqual(host_step1, r.host));
    }
  }
}

TEST(DeformableConvCompute, FilterPackedOnlyWhenDimsChange) {
  const ConvShape c{1, 4, 6, 6, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  const DeformableData d = test::MakeDeformableData(c, 2, 41);
  auto o = MakeOperands(c, 2, 1, d, nullptr, {});
  std::unique_ptr<KernelBase> k = Kernel(true, *o);
  // The counters belong to the ARM class, so the cast is needed to read them. The pointer is
  // borrowed; k keeps ownership.
  auto* arm = dynamic_cast<kernels::arm::DeformableConvCompute*>(k.get());
  ASSERT_NE(arm, nullptr);
  k->Launch();
  // The second launch with the same dims must reuse the packed filter, so the count stays at 1.
  // The values are checked after it, which also shows that a repeated launch does not add to the
  // old output.
  k->Launch();
  EXPECT_EQ(arm->pack_count(), 1);
  EXPECT_TRUE(arm->weights_packed());
  EXPECT_TRUE(test::ExpectNear(test::NaiveDeformableConv(c, 2, d, nullptr, {}),
                               test::Values<float>(o->out), 1e-4, 1e-5));

  // A second image: Input's dims change.
  const ConvShape c2{2, 4, 6, 6, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  const DeformableData d2 = test::MakeDeformableData(c2, 2, 43);
  // The tensors are refilled in place, and the kernel sees them through the pointers it already
  // has, without another SetParam.
  test::SetTensor<float>(&o->x, {2, 4, 6, 6}, d2.in);
  test::SetTensor<float>(&o->offset, test::OffsetDims(c2, 2), d2.offset);
  test::SetTensor<float>(&o->mask, test::MaskDims(c2, 2), d2.mask);
  // The filter keeps its dims but gets new values. They arrive together with the new Input dims,
  // so the repacking picks them up, and a stale packed filter would fail the comparison.
  test::SetTensor<float>(&o->filter, {6, 2, 3, 3}, d2.w);
  test::PrepareOutput(&o->out, {2, 6, 6, 6});
  k->Launch();
  EXPECT_EQ(arm->pack_count(), 2);
  EXPECT_TRUE(test::ExpectNear(test::NaiveDeformableConv(c2, 2, d2, nullptr, {}),
                               test::Values<float>(o->out), 1e-4, 1e-5));

  // A filter of other dims: 4 output channels.
  const ConvShape c3{2, 4, 6, 6, 4, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  // Offset and mask dims do not depend on the output channels, so only the filter has to be
  // replaced.
  DeformableData d3 = d2;
  d3.w = test::RandomFloats(c3.filter_size(), 45);
  test::SetTensor<float>(&o->filter, {4, 2, 3, 3}, d3.w);
  test::PrepareOutput(&o->out, {2, 4, 6, 6});
  k->Launch();
  // Input's dims are unchanged this time, so the filter's own dims must trigger the packing.
  EXPECT_EQ(arm->pack_count(), 3);
  EXPECT_TRUE(test::ExpectNear(test::NaiveDeformableConv(c3, 2, d3, nullptr, {}),
                               test::Values<float>(o->out), 1e-4, 1e-5));

  // One output pixel of one image: sgemv on the plain filter, nothing packed.
  const ConvShape one{1, 2, 3, 3, 5, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1};
  // A 3x3 window on a 3x3 plane without padding gives one pixel. The step of 4 exceeds the batch,
  // so the chunk still holds a single image.
  auto o1 = MakeOperands(one, 1, 4, test::MakeDeformableData(one, 1, 47), nullptr, {});
  std::unique_ptr<KernelBase> k1 = Kernel(true, *o1);
  k1->Launch();
  EXPECT_FALSE(dynamic_cast<kernels::arm::DeformableConvCompute*>(k1.get())->weights_packed());
}

TEST(DeformableConvComputeDeathTest, OperandChecks) {
  const ConvShape c{2, 4, 6, 6, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  const DeformableData d = test::MakeDeformableData(c, 2, 51);
  struct Row {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and work on the
    // Operands passed in.
    void (*spoil)(Operands*);
    const char* fatal;
  };
  const std::vector<Row> rows = {
      {"Input of rank 3",
       [](Operands* o) {
         // {8, 6, 6} has the same 288 elements as {2, 4, 6, 6}, so the rank is at fault and not
         // the storage.
         o->x.Resize({8, 6, 6});
       },
       "Input must be [N, C, H, W], not {8,6,6}"},
      {"Filter of other input channels",
       [](Operands* o) {
         // 6 * 1 * 6 * 3 is 108, like the 6 * 2 * 3 * 3 of the real filter, so a check on the
         // element count alone would let it through.
         o->filter.Resize({6, 1, 6, 3});
       },
       "does not fit Input {2,4,6,6} in 2 groups"},
      {"C_in not divisible by the deformable groups",
       [](Operands* o) { o->param.deformable_groups = 3; },
       "C_in must be divisible by deformable_groups"},
      {"Offset of one tap too few",
       [](Operands* o) {
         // The right number is 36: 2 deformable groups times 9 taps times 2 coordinates. One tap
         // fewer takes away a pair and leaves 34.
         o->offset.Resize({2, 34, 6, 6});
       },
       "Offset {2,34,6,6} must be {2,36,6,6}"},
      {"Mask of other rows",
       [](Operands* o) {
         // 3 * 12 equals 6 * 6, so the element count agrees and the extents have to be compared
         // one by one.
         o->mask.Resize({2, 18, 3, 12});
       },
       "Mask {2,18,3,12} must be {2,18,6,6}"},
      {"Bias of 5 values",
       [](Operands* o) {
         o->bias.Resize({5});
         // Storage is allocated, so that the bias fails for holding 5 values where there are 6
         // filters and not for being empty.
         o->bias.mutable_data<float>();
         o->param.conv_param.bias = &o->bias;
       },
       "Bias must hold one value per filter"},
      {"im2col_step 0", [](Operands* o) { o->param.im2col_step = 0; },
       "im2col_step must be positive"},
      {"one stride", [](Operands* o) { o->param.conv_param.strides = {1}; },
       "two strides, paddings and dilations are needed"},
      {"Output of other channels",
       [](Operands* o) {
         o->out.Resize({2, 5, 6, 6});
       },
       "Output {2,5,6,6} does not fit Input"},
      {"Mask of int32", [](Operands* o) { o->mask.mutable_data<int32_t>(); },
       "deformable_conv Mask holds int32_t elements where the kernel reads float"},
      {"sigmoid fused",
       [](Operands* o) {
         o->param.conv_param.activation_param.has_active = true;
         o->param.conv_param.activation_param.active_type = ActivationType::kSigmoid;
       },
       "only relu, relu6 and leaky_relu fuse"},
  };
  for (const Row& row : rows) {
    for (bool arm : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (arm ? " arm" : " host"));
      // Fresh operands for each run, because spoil changes them and the next row expects valid
      // ones.
      auto o = MakeOperands(c, 2, 1, d, nullptr, {});
      row.spoil(o.get());
      // Creating the kernel must succeed with the spoiled operands; only the launch runs under
      // EXPECT_DEATH, in the child process.
      std::unique_ptr<KernelBase> k = Kernel(arm, *o);
      EXPECT_DEATH(k->Launch(), test::LiteralPattern(row.fatal));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
