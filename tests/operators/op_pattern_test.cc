// The operator definition pattern, through a test operator built from the
// shared binding helpers and check macros: lookup forms, optional inputs
// and attributes, the int8 block, soft and fatal checks, the kernel copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "core/op_zent.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/params/int8_block.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::ExpectOpCase;
namespace mw = model_writer;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;
using namespace operators;  // NOLINT

// Defines and registers an operator made for these tests, binds it with the shared helpers, and
// checks the record it fills, the lines its soft checks log and the messages it dies with.
// AttachImpl fills param_, CheckShape and InferShapeImpl work on that record, and
// BindParamToKernel passes it to the kernel as a copy. Tests read the operator's side through
// ParamOf and the kernel's side through KernelParam, which is how they tell shared state from
// copied state. Most tests start from Pattern and add just the argument or attribute under test.
struct PatternParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* y{nullptr};
  TensorZent* bias{nullptr};
  TensorZent* index{nullptr};
  // Keeps one slot per listed name, in order; a name the scope lacks leaves a null slot.
  std::vector<TensorZent*> extras;
  int32_t axis{-1};
  std::string mode{"none"};
  std::vector<float> alphas{0.5f};
  // Copying the record copies the pointer, so the operator and the kernel see one vector.
  std::shared_ptr<std::vector<int32_t>> shared;
  int32_t infers{0};
};

// Grows with each CheckShape that gets as far as the Evaluated operand, in other tests too, so a
// test that reads it must zero it first.
int evaluations = 0;
// Wraps a macro operand to count how often the macro evaluates it. The call is also part of the
// logged expression, so renaming it changes an expected line.
int64_t Evaluated(int64_t v) {
  ++evaluations;
  return v;
}

// "form" chooses the lookup of X: 0 null when absent, 1 the FindVar check,
// 2 the GetVar text.
class PatternOp : public OpZent {
 public:
  explicit PatternOp(const std::string& type) : OpZent(type) {}

  // The order protects the later lines: both pointers are tested before dims() is called on x, and
  // the rank is tested before the extents are indexed. Each macro returns false at the first
  // failure, so only one check reports.
  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.x);
    CHECK_OR_FALSE(param_.y);
    const DDim& in_dims = param_.x->dims();
    CHECK_EQ_OR_FALSE(in_dims.size(), 2UL);
    CHECK_GT_OR_FALSE(in_dims[0], 1);
    CHECK_GE_OR_FALSE(Evaluated(in_dims[1]), 3);
    return true;
  }
  // Relies on AttachImpl having set shared and on x and y being bound, which CheckShape tests and
  // this method doesn't.
  bool InferShapeImpl() const override {
    param_.y->Resize(param_.x->dims());
    // When input and output are the same tensor there is no lod to pass on.
    if (param_.y != param_.x) param_.y->set_lod(param_.x->lod());
    param_.shared->push_back(7);
    ++param_.infers;
    return true;
  }
  std::string OpDebugName() const override { return "pattern"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  // Arguments are bound before the attributes other than form are read, so a missing argument is
  // reported ahead of a missing attribute.
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    const int32_t form = Attr<int32_t>(op_desc, "form");
    // A null label makes an absent X bind as null and leaves it to CheckShape. Any other label
    // turns absence into a fatal check that starts with that text: "scope->FindVar(x)" for form 1,
    // "var" for form 2.
    const char* label = form == 0 ? nullptr : form == 1 ? "scope->FindVar(x)" : kVarLabel;
    param_.x = BindInput(op_desc, scope, "X", label);
    param_.y = BindOutput(op_desc, scope, "Out");
    param_.bias = BindOptionalInput(op_desc, scope, "Bias");
    param_.index = BindOptionalOutput(op_desc, scope, "Index");
    // The guard covers an operator without the argument; one that lists Extras with no names still
    // reaches BindInputList, which is fatal.
    if (op_desc.ContainsInput("Extras")) param_.extras = BindInputList(op_desc, scope, "Extras");
    OptionalAttr(op_desc, "axis", &param_.axis);
    OptionalAttr(op_desc, "mode", &param_.mode);
    OptionalAttr(op_desc, "alphas", &param_.alphas);
    // Each attach makes a new vector, so edits by the shape code don't carry over to another
    // operator. "ints" has no default, and its absence is fatal.
    param_.shared = std::make_shared<std::vector<int32_t>>(Attr<std::vector<int32_t>>(op_desc, "ints"));
    ReadInt8Block(op_desc, {"X0_scale", "W0_scale", "Out0_scale"}, &param_);
    return true;
  }

  const PatternParam& param() const { return param_; }

 private:
  // Mutable because the const InferShapeImpl counts its runs here.
  mutable PatternParam param_;
};

MORVIK_REGISTER_OPERATORS(pattern_op) { RegisterOperator<PatternOp>("pattern_test_op"); }

// Sets the two attributes AttachImpl can't do without. Form 0 is the default, so tests that only
// attach may leave out the tensor x.
mw::OpDef Pattern(int32_t form = 0) {
  return MakeOp("pattern_test_op")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetInt("form", form)
      .SetInts("ints", {1, 2});
}

// The cast is unchecked and holds only for a harness built on pattern_test_op.
const PatternParam& ParamOf(const OpHarness& h) {
  return static_cast<const PatternOp*>(h.op())->param();
}

TEST(OperatorPattern, SoftChecksLogTheirExpressionsAndValues) {
  const std::vector<TensorSpec> y = {{"y", {}}};
  // A failed comparison logs two lines, the source text and then the values with the opposite
  // operator: a rank of 3 gives "3 != 2", and an extent of 1 tested with > gives "1 <= 1". A plain
  // condition logs one. In the last row y starts as {9}, so both its dims and its lod must be
  // replaced.
  const std::vector<OpCase> cases = {
      {"unbound input", Pattern(), y, {}, {"param_.x test error!"}},
      {"rank", Pattern(), {{"x", {2, 3, 4}}, {"y", {}}}, {},
       {"in_dims.size() == 2UL check failed!", "3 != 2"}},
      {"greater", Pattern(), {{"x", {1, 5}}, {"y", {}}}, {},
       {"in_dims[0] > 1 check failed!", "1 <= 1"}},
      {"greater or equal", Pattern(), {{"x", {2, 2}}, {"y", {}}}, {},
       {"Evaluated(in_dims[1]) >= 3 check failed!", "2 < 3"}},
      {"passes", Pattern(), {{"x", {2, 3}, {{0, 1, 2}}}, {"y", {9}}}, {{"y", {2, 3}, {{0, 1, 2}}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(OperatorPattern, SoftCheckLinesCarryTheUnitAndCheckShapeAndEvaluateOnce) {
  OpHarness h(Pattern());
  // {2,2} passes the rank check and 2 > 1, then fails 2 >= 3, so the run gets as far as the
  // counted operand.
  h.AddTensor({"x", {2, 2}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  evaluations = 0;
  EXPECT_FALSE(h.CheckShape());
  // The macro both compares and prints the operand, and must do so from a single evaluation.
  EXPECT_EQ(evaluations, 1);
  ASSERT_EQ(h.check_log().size(), 2u);
  for (const std::string& line : h.check_log()) {
    EXPECT_NE(line.find("/op_pattern_test.cc CheckShape:"), std::string::npos) << line;
  }
}

TEST(OperatorPatternDeathTest, MissingArgumentsAndVariablesNameWhatIsMissing) {
  const std::vector<TensorSpec> xy = {{"x", {2, 3}}, {"y", {}}};
  const std::vector<TensorSpec> y = {{"y", {}}};
  // Several rows omit "ints" and still expect the argument's message, which works because binding
  // fails first; the "required attribute" row binds everything and so gets as far as the missing
  // one. In the rows with two names both variables exist, so the count alone is at fault. The
  // scale rows need enable_int8, without which an empty scale list isn't looked at.
  const std::vector<OpCase> cases = {
      {"FindVar form", Pattern(1), y, {}, {}, "Check failed: scope->FindVar(x): No var found for x"},
      {"GetVar form", Pattern(2), y, {}, {}, "Check failed: var: No var found for x"},
      {"no X", MakeOp("pattern_test_op").Output("Out", {"y"}).SetInt("form", 0).SetInts("ints", {}),
       xy, {}, {}, "Check failed: !op_desc.Input(\"X\").empty(): pattern_test_op lists no variable for X"},
      {"empty X", MakeOp("pattern_test_op").Input("X", {}).Output("Out", {"y"}).SetInt("form", 0),
       xy, {}, {}, "Check failed: !op_desc.Input(\"X\").empty(): pattern_test_op lists no variable for X"},
      {"no Out", MakeOp("pattern_test_op").Input("X", {"x"}).SetInt("form", 0), xy, {}, {},
       "Check failed: !op_desc.Output(\"Out\").empty(): pattern_test_op lists no variable for Out"},
      // An output bound through one name writes no other it lists.
      {"two names for Out", MakeOp("pattern_test_op").Input("X", {"x"}).Output("Out", {"y", "x"}).SetInt("form", 0),
       xy, {}, {}, "pattern_test_op lists 2 variables for its one output Out"},
      {"two names for an optional output", Pattern().Output("Index", {"y", "x"}), xy, {}, {},
       "pattern_test_op lists 2 variables for its one output Index"},
      {"empty list argument", Pattern().Input("Extras", {}), xy, {}, {},
       "Check failed: !op_desc.Input(\"Extras\").empty(): pattern_test_op lists no variable for Extras"},
      {"required attribute", MakeOp("pattern_test_op").Input("X", {"x"}).Output("Out", {"y"}).SetInt("form", 0),
       xy, {}, {}, "Check failed: it: Attr intsdoes not exist."},
      {"input scale without value", Pattern().SetBool("enable_int8", true).SetFloats("X0_scale", {}),
       xy, {}, {}, "the scale attribute X0_scale holds no value"},
      {"output scale without value", Pattern().SetBool("enable_int8", true).SetFloats("Out0_scale", {}),
       xy, {}, {}, "the scale attribute Out0_scale holds no value"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(OperatorPattern, OptionalInputsAndOutputsBindOnlyWhenListedAndPresent) {
  struct Case {
    std::string label;
    mw::OpDef op;
    bool bias_bound;
    bool index_bound;
  };
  // An optional output whose variable is missing binds as null, while an optional input in that
  // position is fatal. The last row lists a second name, nob, that doesn't exist and still binds,
  // so only the first name of Bias is looked up.
  const std::vector<Case> cases = {
      {"absent", Pattern(), false, false},
      {"empty lists", Pattern().Input("Bias", {}).Output("Index", {}), false, false},
      {"no such output variable", Pattern().Output("Index", {"noi"}), false, false},
      {"present", Pattern().Input("Bias", {"b", "nob"}).Output("Index", {"i"}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"y", {}});
    // b and i are in the scope for every row, so a null pointer can only come from what the
    // operator lists.
    h.AddTensor({"b", {3}});
    h.AddTensor({"i", {1}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(ParamOf(h).bias, c.bias_bound ? h.tensor("b") : nullptr);
    EXPECT_EQ(ParamOf(h).index, c.index_bound ? h.tensor("i") : nullptr);
  }
}

// An optional input naming a variable the scope lacks is fatal: only an
// absent argument, or one listing no name, is optional.
TEST(OperatorPatternDeathTest, OptionalInputNamingNoVariable) {
  OpHarness h(Pattern().Input("Bias", {"nob"}));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  EXPECT_DEATH(h.Attach(), test::LiteralPattern("Check failed: Bias: No var found for nob"));
}

TEST(OperatorPattern, LookupFormsAndListArguments) {
  // The three forms differ only when x is missing; with x present they must bind the same tensor.
  for (int form : {0, 1, 2}) {
    OpHarness h(Pattern(form).Input("Extras", {"b", "missing", "x"}));
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"y", {}});
    h.AddTensor({"b", {3}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(ParamOf(h).x, h.tensor("x"));
    EXPECT_EQ(ParamOf(h).y, h.tensor("y"));
    EXPECT_EQ(ParamOf(h).extras,
              (std::vector<TensorZent*>{h.tensor("b"), nullptr, h.tensor("x")}));
  }
}

TEST(OperatorPattern, OptionalAttributesKeepDefaultsWhenAbsent) {
  OpHarness defaults(Pattern());
  // No x is added: form 0 binds it as null, and nothing here runs CheckShape or shape inference.
  defaults.AddTensor({"y", {}});
  ASSERT_TRUE(defaults.Attach());
  EXPECT_EQ(ParamOf(defaults).axis, -1);
  EXPECT_EQ(ParamOf(defaults).mode, "none");
  EXPECT_EQ(ParamOf(defaults).alphas, std::vector<float>{0.5f});
  EXPECT_EQ(*ParamOf(defaults).shared, (std::vector<int32_t>{1, 2}));

  OpHarness set(Pattern().SetInt("axis", 3).SetString("mode", "nearest").SetFloats("alphas", {1.f, 2.f}));
  set.AddTensor({"y", {}});
  ASSERT_TRUE(set.Attach());
  EXPECT_EQ(ParamOf(set).axis, 3);
  EXPECT_EQ(ParamOf(set).mode, "nearest");
  EXPECT_EQ(ParamOf(set).alphas, (std::vector<float>{1.f, 2.f}));
}

TEST(OperatorPattern, Int8BlockIsReadOnlyWhenEnableInt8Exists) {
  // Of the two input scales only the first, 0.25, is expected in the record, while the weight
  // scales are kept as a whole list.
  auto scaled = [](mw::OpDef op) {
    return op.SetFloats("X0_scale", {0.25f, 9.f}).SetFloats("W0_scale", {1.f, 2.f, 3.f})
        .SetFloats("Out0_scale", {4.f});
  };
  struct Case {
    std::string label;
    mw::OpDef op;
    bool enable;
    float input_scale;
    std::vector<float> weight_scale;
    float output_scale;
  };
  // The presence of enable_int8 decides whether scales are read, not its value: the false row
  // still expects 0.25 and 4. A scale attribute that is absent keeps its default of 1.
  const std::vector<Case> cases = {
      {"absent: scales ignored", scaled(Pattern()), false, 1.f, {}, 1.f},
      {"false: scales read", scaled(Pattern().SetBool("enable_int8", false)), false, 0.25f,
       {1.f, 2.f, 3.f}, 4.f},
      {"true", scaled(Pattern().SetBool("enable_int8", true)), true, 0.25f, {1.f, 2.f, 3.f}, 4.f},
      {"true, only weight", Pattern().SetBool("enable_int8", true).SetFloats("W0_scale", {5.f}),
       true, 1.f, {5.f}, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const PatternParam& p = h.KernelParam<PatternParam>();
    EXPECT_EQ(p.enable_int8, c.enable);
    EXPECT_EQ(p.input_scale, c.input_scale);
    EXPECT_EQ(p.weight_scale, c.weight_scale);
    EXPECT_EQ(p.output_scale, c.output_scale);
    EXPECT_EQ(p.bit_length, 8);
  }
}

TEST(OperatorPattern, KernelCopySharesOnlyTheSharedLists) {
  OpHarness h(Pattern().SetInt("axis", 4));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const PatternParam& copy = h.KernelParam<PatternParam>();
  EXPECT_TRUE(h.KernelParamHolder().is_type<PatternParam>());
  EXPECT_FALSE(Any::StoredInPlace<PatternParam>());
  EXPECT_EQ(copy.axis, 4);
  EXPECT_EQ(copy.x, h.tensor("x"));

  h.InferShape();
  // The shape code's edit of a shared list reaches the kernel; a plain
  // field of the copy keeps its value from the kernel's creation.
  EXPECT_EQ(*copy.shared, (std::vector<int32_t>{1, 2, 7}));
  // A count of exactly 1 also shows that Attach ran no shape inference of its own.
  EXPECT_EQ(ParamOf(h).infers, 1);
  EXPECT_EQ(copy.infers, 0);
}

// A record of another type than the pattern's.
struct OtherParam : ParamBase {
  int32_t value{0};
};

TEST(OperatorPatternDeathTest, KernelCopyIsReadAsItsOwnType) {
  OpHarness h(Pattern());
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // The kernel holds a PatternParam, so asking for another record type must end the process and
  // not reinterpret the stored bytes.
  EXPECT_DEATH(h.KernelParam<OtherParam>(), "the data type stored in 'Any' struct is different");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
