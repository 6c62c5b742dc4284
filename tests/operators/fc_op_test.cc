// The fully connected operator: flattening, weight padding, bias checks,
// the matmul forms, binding and the kernel's copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/fc_op.h"
#include "operators/params/dense.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::FcOpZent;
using operators::FcParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Builds the smallest op these tests use: no bias, no activation and the default op_type. Cases
// chain further setters or inputs onto the returned description. in_num_col_dims is the number of
// leading input dimensions that form the rows of the flattened matrix.
mw::OpDef Fc(int32_t in_num_col_dims) {
  return MakeOp("fc")
      .Input("Input", {"x"})
      .Input("W", {"w"})
      .Output("Out", {"y"})
      .SetInt("in_num_col_dims", in_num_col_dims);
}

// Reads the operator's own record, whereas h.KernelParam() gives the copy a kernel receives. The
// static_cast is unchecked, so the harness must have been built from an "fc" op.
const FcParam& ParamOf(const OpHarness& h) {
  return static_cast<const FcOpZent*>(h.op())->param();
}

TEST(FcOp, ShapesAndSoftChecks) {
  // Flattened at 2, {2, 3, 4, 5} becomes 6 rows by 20 columns, which is why the fitting weights
  // below have 20 rows. The output keeps the leading {2, 3}, appends the weight's column count and
  // carries the input's offsets along.
  const TensorSpec x{"x", {2, 3, 4, 5}, {{0, 1, 2}}};
  const TensorSpec y{"y", {}};
  // With padding_weights the output has four columns fewer than the weight: {20, 11} yields 7. The
  // bias is compared with that reduced 7, so {1, 11} is refused although it matches the stored
  // weight.
  const mw::OpDef padded = Fc(2).SetBool("padding_weights", true).Input("Bias", {"b"});
  const mw::OpDef matmul = Fc(1).SetString("op_type", "matmul");
  // Each entry lists the label, the op, the tensors, the expected outputs, then the text of a
  // failing soft check with its operands, and last a fatal message. The mul form needs a rank
  // strictly above the column count, while the matmul form also accepts an equal one. A count of
  // -1 is cast to size_t and becomes 18446744073709551615, so a rank of 2 fails the comparison
  // instead of passing as "above -1".
  const std::vector<OpCase> cases = {
      {"flattened at 2", Fc(2), {x, {"w", {20, 7}}, y}, {{"y", {2, 3, 7}, {{0, 1, 2}}}}},
      {"padded weight", Fc(2).SetBool("padding_weights", true), {x, {"w", {20, 11}}, y},
       {{"y", {2, 3, 7}, {{0, 1, 2}}}}},
      {"padded, bias {1, 7}", padded, {x, {"w", {20, 11}}, {"b", {1, 7}}, y}, {{"y", {2, 3, 7}, {{0, 1, 2}}}}},
      {"padded, bias {7}", padded, {x, {"w", {20, 11}}, {"b", {7}}, y}, {{"y", {2, 3, 7}, {{0, 1, 2}}}}},
      {"padded, bias {1, 11}", padded, {x, {"w", {20, 11}}, {"b", {1, 11}}, y}, {},
       {"bias_dims[1] == w_dims_1 check failed!", "11 != 7"}},
      {"bias {2, 7}", padded, {x, {"w", {20, 11}}, {"b", {2, 7}}, y}, {},
       {"bias_dims[0] == 1 check failed!", "2 != 1"}},
      {"bias {8}", Fc(2).Input("Bias", {"b"}), {x, {"w", {20, 7}}, {"b", {8}}, y}, {},
       {"bias_dims[0] == w_dims_1 check failed!", "8 != 7"}},
      {"bias of rank 3 unchecked", Fc(2).Input("Bias", {"b"}), {x, {"w", {20, 7}}, {"b", {5, 5, 5}}, y},
       {{"y", {2, 3, 7}, {{0, 1, 2}}}}},
      // A bias naming a variable the scope lacks is fatal, not dropped.
      {"absent bias variable", Fc(2).Input("Bias", {"nob"}), {x, {"w", {20, 7}}, y}, {}, {},
       "Check failed: Bias: No var found for nob"},
      {"weight of rank 1", Fc(2), {x, {"w", {20}}, y}, {}, {"w_dims.size() == 2UL check failed!", "1 != 2"}},
      {"matmul", matmul, {{"x", {2, 3, 4}}, {"w", {4, 6}}, y}, {{"y", {2, 3, 6}}}},
      {"matmul_v2", Fc(1).SetString("op_type", "matmul_v2"), {{"x", {2, 3, 4}}, {"w", {4, 6}}, y},
       {{"y", {2, 3, 6}}}},
      {"matmul weight rows", matmul, {{"x", {2, 3, 4}}, {"w", {5, 6}}, y}, {},
       {"w_dims[0] == input_dims[input_dims.size() - 1] check failed!", "5 != 4"}},
      {"matmul column count above the rank", Fc(4).SetString("op_type", "matmul"),
       {{"x", {2, 3, 4}}, {"w", {4, 6}}, y}, {},
       {"input_dims.size() >= static_cast<size_t>(param_.in_num_col_dims) check failed!", "3 < 4"}},
      {"mul rank", Fc(2), {{"x", {4, 5}}, {"w", {5, 6}}, y}, {},
       {"input_dims.size() > static_cast<size_t>(param_.in_num_col_dims) check failed!", "2 <= 2"}},
      {"negative column count", Fc(-1), {{"x", {4, 5}}, {"w", {5, 6}}, y}, {},
       {"input_dims.size() > static_cast<size_t>(param_.in_num_col_dims) check failed!",
        "2 <= 18446744073709551615"}},
      {"unbound input", Fc(2), {{"w", {20, 7}}, y}, {}, {"param_.input test error!"}},
      {"unbound weight", Fc(2), {x, y}, {}, {"param_.w test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The tensor list has no "y", so the lookup of the output fails. That is fatal, unlike the unbound
// input and weight above, which only fail a soft check.
TEST(FcOpDeathTest, MissingOutputVariable) {
  ExpectOpCase({"no Out variable", Fc(2), {{"x", {2, 3}}, {"w", {3, 4}}}, {}, {},
                "Check failed: scope->FindVar(out)"});
}

TEST(FcOp, InferenceUsesTheAttachTimeWeight) {
  OpHarness h(Fc(2));
  h.AddTensor({"x", {2, 3, 4, 5}});
  h.AddTensor({"w", {20, 7}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  // The weight's dims are kept in the operator's record, apart from the tensor itself; the resize
  // that follows does not reach them.
  EXPECT_EQ(ParamOf(h).w_dims, DDim({20, 7}));
  // A kernel that rearranges the weight in place does not move the output
  // shape.
  h.tensor("w")->Resize({7, 20});
  // The output is the leading {2, 3} plus the recorded 7 columns. Reading the resized weight {7,
  // 20} at this point would give {2, 3, 20} instead.
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3, 7}));
}

// The matmul form flattens at the last dimension of each input; the record
// keeps the attribute, so a later input of lower rank is still accepted.
TEST(FcOp, MatmulFormTakesTheColumnCountFromEachInput) {
  // The attribute is 1 but x has rank 3. Flattening at 1 would give 12 columns against the
  // weight's 4 rows; the matmul form takes {2, 3, 4} as 6 by 4, which fits.
  OpHarness h(Fc(1).SetString("op_type", "matmul"));
  h.AddTensor({"x", {2, 3, 4}});
  h.AddTensor({"w", {4, 6}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // The reference is taken before the shape check and inference, so the expectations on it below
  // read what the kernel's copy holds after both have run.
  const FcParam& copy = h.KernelParam<FcParam>();
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3, 6}));
  EXPECT_EQ(ParamOf(h).in_num_col_dims, 1);
  EXPECT_EQ(copy.in_num_col_dims, 1);
  EXPECT_EQ(copy.op_type, "matmul");
  // For the rank-2 input the last dimension is again the column side: 5 rows by 4 columns, giving
  // {5, 6}. Nothing is attached again, so the same record has to serve both ranks.
  h.tensor("x")->Resize({5, 4});
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({5, 6}));
}

TEST(FcOp, AttributesAndFusedActivations) {
  struct Case {
    std::string label;
    mw::OpDef op;
    std::string activation_type;
    // "channel" is what the record holds when the attribute is not read. The relu6 case sets "all"
    // and still expects "channel", because the mode is read for prelu alone.
    std::string prelu_mode;
    // Whether Alpha ends up bound. Naming prelu without an Alpha input is accepted and leaves the
    // pointer null.
    bool alpha_bound;
    // The value 6 is the record's default. The prelu and relu cases set the attribute to 2 and 4
    // and still expect 6; just relu6 takes it over, giving 4.
    float alpha;
  };
  const std::vector<Case> cases = {
      {"defaults", Fc(1), "", "channel", false, 6.f},
      {"prelu", Fc(1).SetString("activation_type", "prelu").SetString("prelu_mode", "all")
                    .Input("Alpha", {"a"}).SetFloat("alpha", 2.f),
       "prelu", "all", true, 6.f},
      {"prelu without Alpha", Fc(1).SetString("activation_type", "prelu").SetString("prelu_mode", "element"),
       "prelu", "element", false, 6.f},
      {"relu6", Fc(1).SetString("activation_type", "relu6").SetFloat("alpha", 4.f)
                    .SetString("prelu_mode", "all"),
       "relu6", "channel", false, 4.f},
      {"another name reads nothing more", Fc(1).SetString("activation_type", "relu").SetFloat("alpha", 4.f),
       "relu", "channel", false, 6.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"w", {3, 4}});
    // Present in the scope for each case, but bound just where the op names it as Alpha, so a null
    // prelu_alpha cannot be blamed on a missing variable.
    h.AddTensor({"a", {4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const FcParam& p = h.KernelParam<FcParam>();
    EXPECT_EQ(p.activation_type, c.activation_type);
    EXPECT_EQ(p.prelu_mode, c.prelu_mode);
    EXPECT_EQ(p.prelu_alpha, c.alpha_bound ? h.tensor("a") : nullptr);
    EXPECT_EQ(p.alpha, c.alpha);
    // No case sets op_type, so this checks the default form, along with unpadded weights and no
    // bias.
    EXPECT_EQ(p.op_type, "mul");
    EXPECT_FALSE(p.padding_weights);
    EXPECT_EQ(p.input, h.tensor("x"));
    EXPECT_EQ(p.w, h.tensor("w"));
    EXPECT_EQ(p.output, h.tensor("y"));
    EXPECT_EQ(p.bias, nullptr);
  }
}

TEST(FcOp, Int8ScalesUseTheFamilyNames) {
  // Each attribute name is the argument's name followed by "0_scale", as in "Input0_scale" for
  // Input. The weight keeps its whole list of scales, while input and output each keep a single
  // number from theirs.
  OpHarness h(Fc(1).SetBool("enable_int8", true).SetFloats("Input0_scale", {0.5f})
                  .SetFloats("W0_scale", {1.f, 2.f}).SetFloats("Out0_scale", {3.f}));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"w", {3, 4}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const FcParam& p = h.KernelParam<FcParam>();
  EXPECT_TRUE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 0.5f);
  EXPECT_EQ(p.weight_scale, (std::vector<float>{1.f, 2.f}));
  EXPECT_EQ(p.output_scale, 3.f);
  // The op sets no bit length; 8 is the record's own default.
  EXPECT_EQ(p.bit_length, 8);
}

// The first k dimensions multiply into the rows and the rest into the columns: {2, 3, 4} at 2
// gives {6, 4}. A side with no dimensions has the empty product 1, so rank 0 gives {1, 1}.
TEST(FcOp, FlattenDimsTo2D) {
  struct Case {
    DDim dims;
    // Values outside the rank act like the nearest end: 7 behaves as 3 and gives {24, 1}, while -1
    // behaves as 0 and gives {1, 24}.
    int k;
    DDim expected;
  };
  const std::vector<Case> cases = {
      {{2, 3, 4}, 0, {1, 24}}, {{2, 3, 4}, 1, {2, 12}}, {{2, 3, 4}, 2, {6, 4}},
      {{2, 3, 4}, 3, {24, 1}}, {{2, 3, 4}, 7, {24, 1}}, {{2, 3, 4}, -1, {1, 24}},
      {{}, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(operators::FlattenDimsTo2D(c.dims, c.k), c.expected) << c.dims.ToString() << " at " << c.k;
  }
}

TEST(FcOp, RegistrationAndCache) {
  OpHarness h(Fc(1));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"w", {3, 4}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "fc");
  EXPECT_TRUE(h.op()->UsesShapeCache());
}

}  // namespace
}  // namespace zent
}  // namespace morvik
