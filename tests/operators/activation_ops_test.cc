/*
 * Checks how activation operators turn a model description into the kernel's ActivationParam, and
 * how they size their output. A test builds a description, gives it to an OpHarness, adds the
 * tensors it names and calls Attach; only then are KernelParam, CheckShape and InferShape used.
 * Expected records start from StatedActivationDefaults and are edited per type, so a value written
 * to the wrong field shows up in ExpectSameRecord. The last test goes to the global registry
 * directly, without a harness.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/op_registry.h"
#include "operators/activation_ops.h"
#include "operators/params/activation.h"
#include "tests/operators/activation_record.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::ActivationParam;

// Every attribute any activation reads, with values distinct from the
// defaults, so that a row reading the wrong one shows.
mw::OpDef ActivationDesc(const std::string& type) {
  mw::OpDef op = MakeOp(type);
  op.Input("X", {"x"}).Output("Out", {"y"});
  // One attribute name serves several types: alpha 0.25 lands in leaky_relu_alpha for leaky_relu
  // but in elu_alpha for elu, and threshold 4 in one of four fields. A new value must differ from
  // the default of each field it can reach, so threshold could not be 1, 6 or 20.
  op.SetFloat("alpha", 0.25f).SetFloat("Relu_clipped_coef", 3.5f).SetFloat("beta", 1.5f);
  op.SetFloat("slope", 0.3f).SetFloat("offset", 0.7f).SetFloat("threshold", 4.f);
  op.SetFloat("scale", 5.f).SetString("mode", "element");
  // Alpha is listed for prelu alone, so the table test can expect a null prelu_alpha for the other
  // types even though a tensor named alpha exists.
  if (type == "prelu") op.Input("Alpha", {"alpha"});
  return op;
}

// The math routines take the record (or a convolution's embedded block) by
// these field names.
TEST(ActivationParam, FeedsTheFusedActivationOfTheMathRoutines) {
  ActivationParam p;
  p.has_active = true;
  p.active_type = ActivationType::kHardSwish;
  // The five floats differ from one another, so a conversion that swapped two fields would fail
  // below.
  p.relu_clipped_coef = 1.f;
  p.leaky_relu_alpha = 2.f;
  p.hard_swish_threshold = 3.f;
  p.hard_swish_scale = 4.f;
  p.hard_swish_offset = 5.f;
  // This copy-initialisation compiles only while ActivationParam converts implicitly to
  // FusedActivation.
  const FusedActivation f = p;
  EXPECT_TRUE(f.has_active);
  EXPECT_EQ(f.active_type, ActivationType::kHardSwish);
  EXPECT_EQ(f.relu_clipped_coef, 1.f);
  EXPECT_EQ(f.leaky_relu_alpha, 2.f);
  EXPECT_EQ(f.hard_swish_threshold, 3.f);
  EXPECT_EQ(f.hard_swish_scale, 4.f);
  EXPECT_EQ(f.hard_swish_offset, 5.f);
}

// The code and the attributes each registered type records; every other
// field keeps its default.
TEST(ActivationOp, TypesMapToCodesAndAttributes) {
  using Edit = std::function<void(ActivationParam*)>;
  // The edit turns the default record into the expected one; active_type is set from code
  // separately. required_only comes last with a default, so most rows can leave it out.
  struct Row {
    const char* type;
    ActivationType code;
    Edit edit;
    // The description gives X and Out only.
    bool required_only = false;
  };
  // A row with this edit states that the type records nothing beyond its code, even though
  // ActivationDesc sets the whole range of attributes.
  const Edit none = [](ActivationParam*) {};
  // Several types, such as square, floor and sqrt, expect kIdentity, so active_type alone does not
  // tell them apart. mish keeps its threshold in relu6_threshold, the same field relu6 uses.
  const std::vector<Row> rows = {
      {"relu", ActivationType::kRelu, none, true},
      {"square", ActivationType::kIdentity, none},
      {"relu_clipped", ActivationType::kIdentity,
       [](ActivationParam* p) { p->relu_clipped_coef = 3.5f; }},
      {"swish", ActivationType::kSwish, [](ActivationParam* p) { p->swish_beta = 1.5f; }},
      {"log", ActivationType::kLog, none},
      {"exp", ActivationType::kExp, none},
      {"abs", ActivationType::kAbs, none},
      {"floor", ActivationType::kIdentity, none},
      {"hard_sigmoid", ActivationType::kHardSigmoid,
       [](ActivationParam* p) {
         // slope is read by this type alone, while offset is shared with hard_swish and goes to a
         // different field there.
         p->hard_sigmoid_slope = 0.3f;
         p->hard_sigmoid_offset = 0.7f;
       }},
      {"sqrt", ActivationType::kIdentity, none},
      {"rsqrt", ActivationType::kIdentity, none},
      {"softsign", ActivationType::kIdentity, none},
      {"gelu", ActivationType::kGelu, none},
      {"hard_swish", ActivationType::kHardSwish,
       [](ActivationParam* p) {
         // All three values move away from their defaults of 6, 6 and 3, so an attribute that was
         // not read would leave a visible difference.
         p->hard_swish_threshold = 4.f;
         p->hard_swish_scale = 5.f;
         p->hard_swish_offset = 0.7f;
       }},
      {"reciprocal", ActivationType::kReciprocal, none},
      {"mish", ActivationType::kMish, [](ActivationParam* p) { p->relu6_threshold = 4.f; }},
      {"sigmoid", ActivationType::kSigmoid, none},
      {"tanh", ActivationType::kTanh, none},
      {"relu", ActivationType::kRelu, none},
      {"leaky_relu", ActivationType::kLeakyRelu,
       [](ActivationParam* p) { p->leaky_relu_alpha = 0.25f; }},
      {"relu6", ActivationType::kRelu6, [](ActivationParam* p) { p->relu6_threshold = 4.f; }},
      {"prelu", ActivationType::kPRelu, [](ActivationParam* p) { p->prelu_mode = "element"; }},
      {"thresholded_relu", ActivationType::kThresholdedRelu,
       [](ActivationParam* p) { p->thresholded_relu_threshold = 4.f; }},
      {"elu", ActivationType::kElu, [](ActivationParam* p) { p->elu_alpha = 0.25f; }},
      {"erf", ActivationType::kErf, none},
      {"softplus", ActivationType::kSoftplus,
       [](ActivationParam* p) {
         // The defaults here are 20 and 1, unlike the other threshold fields, so falling back to
         // either would be noticed.
         p->softplus_threshold = 4.f;
         p->softplus_beta = 1.5f;
       }},
  };
  ASSERT_EQ(rows.size(), 26u);  // every type, and relu once more with X and Out only
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + (row.required_only ? ", required only" : ""));
    // The required-only row bypasses ActivationDesc: relu then attaches with no optional attribute
    // and must still produce the stated defaults.
    OpHarness h(row.required_only ? MakeOp(row.type).Input("X", {"x"}).Output("Out", {"y"})
                                  : ActivationDesc(row.type));
    TensorZent* x = h.AddTensor({"x", {2, 3}});
    TensorZent* y = h.AddTensor({"y", {}});
    TensorZent* alpha = h.AddTensor({"alpha", {3}});
    // A failed ASSERT leaves the whole test, so a type that does not attach also keeps the later
    // rows from running; the trace names the row.
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "activation_op");
    EXPECT_TRUE(h.op()->InferType());
    ActivationParam expected = StatedActivationDefaults();
    expected.active_type = row.code;
    row.edit(&expected);
    const ActivationParam& p = h.KernelParam<ActivationParam>();
    ExpectSameRecord(p, expected);
    // ExpectSameRecord compares no tensor pointers, so X, Out and prelu_alpha are checked here.
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Out, y);
    EXPECT_EQ(p.prelu_alpha, row.code == ActivationType::kPRelu ? alpha : nullptr);
  }
}

// Without the attribute the field must stay false, and the operator must still attach; with it set
// to true the value must come through.
TEST(ActivationOp, GeluApproximateOnlyWhenPresent) {
  for (bool present : {false, true}) {
    mw::OpDef op = MakeOp("gelu").Input("X", {"x"}).Output("Out", {"y"});
    if (present) op.SetBool("approximate", true);
    OpHarness h(op);
    h.AddTensor({"x", {4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.KernelParam<ActivationParam>().gelu_approximate, present);
  }
}

// The output starts with another shape and LoD, {1} and {{0, 1}}, so the test shows that both are
// replaced and not just filled in when empty. The input LoD is consistent: the first level ends at
// 5, the number of sequences in the second level, which itself ends at 5, the number of rows.
TEST(ActivationOp, OutputTakesShapeAndLodOfDistinctInput) {
  OpHarness h(MakeOp("relu").Input("X", {"x"}).Output("Out", {"y"}));
  h.AddTensor({"x", {5, 3}, {{0, 2, 5}, {0, 1, 3, 4, 5, 5}}});
  h.AddTensor({"y", {1}, {{0, 1}}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({5, 3}));
  EXPECT_EQ(h.lod("y"), LoD({{0, 2, 5}, {0, 1, 3, 4, 5, 5}}));
}

// X and Out name the same tensor, so anything that reset the output before reading the input would
// lose the dims or the LoD.
TEST(ActivationOp, InPlaceOutputIsLeftAlone) {
  OpHarness h(MakeOp("sigmoid").Input("X", {"x"}).Output("Out", {"x"}));
  h.AddTensor({"x", {2, 3}, {{0, 2}}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("x"), DDim({2, 3}));
  EXPECT_EQ(h.lod("x"), LoD({{0, 2}}));
}

// No tensor is added under the name nowhere. The operator still gets as far as the shape check,
// which reports the unbound member; the list of expected outputs is therefore empty.
TEST(ActivationOp, UnboundTensorsFailTheCheck) {
  const std::vector<OpCase> cases = {
      {"no x", MakeOp("relu").Input("X", {"nowhere"}).Output("Out", {"y"}), {{"y", {}}}, {}, {
       "param_.X test error!"}},
      {"no out", MakeOp("tanh").Input("X", {"x"}).Output("Out", {"nowhere"}), {{"x", {2}}}, {}, {
       "param_.Out test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ActivationOp, AllTypesRegistered) {
  for (const char* type : {"square", "relu_clipped", "swish", "log", "exp", "abs", "floor",
                           "hard_sigmoid", "sqrt", "rsqrt", "softsign", "gelu", "hard_swish",
                           "reciprocal", "mish", "sigmoid", "tanh", "relu", "leaky_relu", "relu6",
                           "prelu", "thresholded_relu", "elu", "erf", "softplus"}) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // Casting a null pointer gives null again, so this one assertion covers both a type the
    // registry cannot create and a type bound to another class.
    ASSERT_NE(dynamic_cast<operators::ActivationOp*>(op.get()), nullptr) << type;
    // The types share one class, so the instance has to carry the name it was created under.
    EXPECT_EQ(op->op_type(), type);
  }
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
