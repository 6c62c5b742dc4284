// Interpolation, both versions: the output size from size tensors, scales
// and attributes in their order of precedence, the LoD, and the fatal
// shape and value faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/interpolate.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::InterpolateParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

constexpr PrecisionType kInt32 = PrecisionType::kInt32;

// scale is not set here, so a caller can add a single float, a list of floats, or nothing at all.
mw::OpDef Interp(const std::string& type) {
  return MakeOp(type)
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .SetBool("align_corners", false)
      .SetString("interp_method", "bilinear");
}
// The first version takes one factor for both height and width.
mw::OpDef V1(float scale) { return Interp("bilinear_interp").SetFloat("scale", scale); }
// The second version takes a list, with the height factor before the width factor.
mw::OpDef V2(std::vector<float> scale) {
  return Interp("nearest_interp_v2").SetFloats("scale", std::move(scale));
}

// X of the given dims with LoD {{0, 1}}, and the size and scale tensors:
// "size" {12, 16}; "h", "w" 5 and 6; "s1" {3.0} of dims [1]; "s2" {0.5, 0.5}.
std::vector<TensorSpec> Tensors(std::vector<int64_t> x_dims) {
  // All the size and scale tensors are put in the scope for each case, but only those an op names
  // as inputs take part. A case therefore picks its source through Input alone.
  return {{"x", x_dims, {{0, 1}}},
          {"out", {}},
          {"size", {2}, {}, {12, 16}, kInt32},
          {"h", {1}, {}, {5}, kInt32},
          {"w", {1}, {}, {6}, kInt32},
          {"s1", {1}, {}, {3.0}},
          {"s2", {2}, {}, {0.5, 0.5}}};
}

// The LoD that Tensors gives to X, expected on the output in each shape case.
const LoD kXLod = {{0, 1}};

TEST(Interpolate, FirstVersionSizePrecedence) {
  // The size comes from the first source present: SizeTensor, OutSize, the Scale tensor, a
  // positive scale attribute, then out_h and out_w. On a 4 x 5 input the Scale tensor 3.0 gives 12
  // x 15, although the attribute says 2. Products are cut to whole numbers: 5 * 0.5 = 2.5 becomes
  // 2. A zero or negative scale counts as absent, as does an input with an empty name list. With
  // no source at all, height and width stay -1.
  const std::vector<OpCase> cases = {
      {"scale 2", V1(2.f), Tensors({1, 3, 10, 20}), {{"out", {1, 3, 20, 40}, kXLod}}},
      {"scale truncates", V1(0.5f), Tensors({1, 3, 5, 5}), {{"out", {1, 3, 2, 2}, kXLod}}},
      {"zero scale uses out_h, out_w", V1(0.f).SetInt("out_h", 7).SetInt("out_w", 9),
       Tensors({2, 3, 5, 5}), {{"out", {2, 3, 7, 9}, kXLod}}},
      {"negative scale uses out_h, out_w", V1(-1.f).SetInt("out_h", 7).SetInt("out_w", 9),
       Tensors({2, 3, 5, 5}), {{"out", {2, 3, 7, 9}, kXLod}}},
      {"nothing", Interp("nearest_interp"), Tensors({2, 3, 5, 5}),
       {{"out", {2, 3, -1, -1}, kXLod}}},
      {"Scale tensor over attribute", V1(2.f).Input("Scale", {"s1"}), Tensors({1, 3, 4, 5}),
       {{"out", {1, 3, 12, 15}, kXLod}}},
      {"OutSize over scale", V1(2.f).Input("Scale", {"s1"}).Input("OutSize", {"size"}),
       Tensors({1, 3, 4, 5}), {{"out", {1, 3, 12, 16}, kXLod}}},
      {"SizeTensor over OutSize", V1(2.f).Input("OutSize", {"size"}).Input("SizeTensor", {"h", "w"}),
       Tensors({1, 3, 4, 5}), {{"out", {1, 3, 5, 6}, kXLod}}},
      {"empty lists are absent", V1(2.f).Input("OutSize", {}).Input("SizeTensor", {}).Input("Scale", {}),
       Tensors({1, 3, 4, 5}), {{"out", {1, 3, 8, 10}, kXLod}}},
      {"in place keeps the LoD",
       MakeOp("nearest_interp").Input("X", {"x"}).Output("Out", {"x"}).SetFloat("scale", 2.f)
           .SetBool("align_corners", true).SetString("interp_method", "nearest"),
       Tensors({1, 3, 4, 5}), {{"x", {1, 3, 8, 10}, kXLod}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(Interpolate, SecondVersionScales) {
  // Height and width scale separately: 10 * 2 = 20 and 20 * 3 = 60. The Scale tensor {0.5, 0.5}
  // again beats the attribute, and 7 * 0.5 = 3.5 is cut to 3. An empty factor list falls through
  // to out_h and out_w.
  const std::vector<OpCase> cases = {
      {"two factors", V2({2.f, 3.f}), Tensors({1, 3, 10, 20}), {{"out", {1, 3, 20, 60}, kXLod}}},
      {"Scale tensor", V2({2.f, 3.f}).Input("Scale", {"s2"}), Tensors({1, 3, 7, 7}),
       {{"out", {1, 3, 3, 3}, kXLod}}},
      {"empty list uses out_h, out_w", V2({}).SetInt("out_h", 4).SetInt("out_w", 2),
       Tensors({1, 3, 7, 7}), {{"out", {1, 3, 4, 2}, kXLod}}},
      {"OutSize first", V2({2.f, 3.f}).Input("OutSize", {"size"}), Tensors({1, 3, 7, 7}),
       {{"out", {1, 3, 12, 16}, kXLod}}},
      {"bilinear v2 with SizeTensor",
       Interp("bilinear_interp_v2").Input("SizeTensor", {"h", "w"}), Tensors({1, 3, 7, 7}),
       {{"out", {1, 3, 5, 6}, kXLod}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(InterpolateDeathTest, BadSizesScalesAndRanksAreFatal) {
  // The usual tensors plus malformed ones, each named by the case that needs it. The "nodata"
  // specs have proper dims but no values, so they pass the shape checks and fail when the values
  // are read.
  std::vector<TensorSpec> t = Tensors({1, 3, 4, 5});
  t.push_back({"size3", {3}, {}, {1, 2, 3}, kInt32});
  t.push_back({"size2x1", {2, 1}, {}, {1, 2}, kInt32});
  t.push_back({"size_nodata", {2}, {}, {}, kInt32});
  t.push_back({"h_nodata", {1}, {}, {}, kInt32});
  // It holds a single element, yet it is rejected because Scale must have rank 1.
  t.push_back({"s11", {1, 1}, {}, {2.0}});
  t.push_back({"s_int", {2}, {}, {2, 2}, kInt32});
  // A zero or negative factor is fatal in the second version, while the first version falls back
  // to out_h and out_w. For {2, -1} the height passes and the width check stops the run. A listed
  // name without a variable is fatal too, in contrast to an empty list, which means absent. X must
  // have rank 4 in both versions.
  const std::vector<OpCase> cases = {
      {"three size tensors", V1(2.f).Input("SizeTensor", {"h", "w", "h"}), t, {}, {},
       "Check failed: (SizeTensor.size() == 2u): 3!==2 Input(SizeTensor)'size of "
       "Op(interpolate) must be 2. Attr(out_shape)'s length must be 2 for 4-D input tensor."},
      {"OutSize of three", V1(2.f).Input("OutSize", {"size3"}), t, {}, {},
       "Check failed: (OutSize_dims[0] == 2): 3!==2 OutSize's dim[0] must be 2"},
      {"OutSize of rank 2", V1(2.f).Input("OutSize", {"size2x1"}), t, {}, {},
       "Check failed: (OutSize_dims.size() == 1u): 2!==1 Input(OutSize)'s dims size must be 1"},
      {"Scale of rank 2", V1(2.f).Input("Scale", {"s11"}), t, {}, {},
       "Check failed: (Scale_dims.size() == 1): 2!==1 Scale's dimension size must be 1."},
      {"zero height factor", V2({0.f, 2.f}), t, {}, {},
       "Check failed: (scale_h > 0): 0.000000!>0 scale_h must be greater 0."},
      {"negative width factor", V2({2.f, -1.f}), t, {}, {},
       "Check failed: (scale_w > 0): -1.000000!>0 scale_w must be greater 0."},
      // Values the kernels would have read past or without.
      {"one factor", V2({2.f}), t, {}, {},
       "Check failed: (scale.size() >= 2u): 1!>=2 Attr(scale) of Op(interpolate) must hold a "
       "height and a width factor"},
      {"Scale tensor of one", V2({2.f, 2.f}).Input("Scale", {"s1"}), t, {}, {},
       "the tensor Scale holds too few elements"},
      {"Scale tensor of int32", V2({2.f, 2.f}).Input("Scale", {"s_int"}), t, {}, {},
       "the tensor Scale must hold float values"},
      {"OutSize without data", V1(2.f).Input("OutSize", {"size_nodata"}), t, {}, {},
       "the tensor OutSize has no data"},
      {"SizeTensor without data", V1(2.f).Input("SizeTensor", {"h_nodata", "w"}), t, {}, {},
       "the tensor SizeTensor[0] has no data"},
      {"X of rank 3", V1(2.f), Tensors({3, 4, 5}), {}, {},
       "Check failed: (x_dims.size() == 4u): 3!==4 Input(X) of Op(interpolate) must be a 4-D "
       "NCHW tensor"},
      {"X of rank 5 (v2)", V2({2.f, 2.f}), Tensors({1, 1, 3, 4, 5}), {}, {},
       "Check failed: (x_dims.size() == 4u): 5!==4 "},
      {"missing Scale variable", V1(2.f).Input("Scale", {"nowhere"}), t, {}, {},
       "Check failed: var: No var found for nowhere"},
      {"missing SizeTensor entry", V2({2.f, 2.f}).Input("SizeTensor", {"h", "nowhere"}), t, {}, {},
       "Check failed: var: No var found for nowhere"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(Interpolate, AttributesReachTheKernel) {
  {
    OpHarness h(V1(1.5f).SetInt("align_mode", 0).SetInt("out_h", 3).SetInt("out_w", 4));
    // The size and scale tensors are in the scope here as well, so the null pointers checked below
    // show that an input is bound only when the op names it.
    for (const TensorSpec& t : Tensors({1, 3, 4, 5})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const InterpolateParam& p = h.KernelParam<InterpolateParam>();
    EXPECT_FLOAT_EQ(p.scale, 1.5f);
    // The single factor of the first version goes into scale; the list is used by the second
    // version.
    EXPECT_TRUE(p.scale_values.empty());
    EXPECT_EQ(p.align_mode, 0);
    EXPECT_FALSE(p.align_corners);
    EXPECT_EQ(p.interp_method, "bilinear");
    EXPECT_EQ(p.out_h, 3);
    EXPECT_EQ(p.out_w, 4);
    EXPECT_EQ(p.OutSize, nullptr);
    EXPECT_EQ(p.Scale, nullptr);
    EXPECT_TRUE(p.SizeTensor.empty());
    EXPECT_EQ(h.op()->OpDebugName(), "interpolate");
  }
  {
    OpHarness h(V2({2.f, 3.f}).Input("SizeTensor", {"h", "w"}).Input("OutSize", {"size"}));
    for (const TensorSpec& t : Tensors({1, 3, 4, 5})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const InterpolateParam& p = h.KernelParam<InterpolateParam>();
    // The record keeps the first factor in scale and the full list in scale_values.
    EXPECT_FLOAT_EQ(p.scale, 2.f);
    EXPECT_EQ(p.scale_values, std::vector<float>({2.f, 3.f}));
    // align_mode and out_h are not set on this op, so 1 and -1 are the defaults.
    EXPECT_EQ(p.align_mode, 1);
    EXPECT_EQ(p.out_h, -1);
    // The order of the names is kept, which matters because the first tensor is the height and the
    // second the width.
    EXPECT_EQ(p.SizeTensor, std::vector<TensorZent*>({h.tensor("h"), h.tensor("w")}));
    EXPECT_EQ(p.OutSize, h.tensor("size"));
    EXPECT_EQ(h.op()->OpDebugName(), "interpolate");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
