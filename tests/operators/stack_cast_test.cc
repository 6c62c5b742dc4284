// stack and cast: output shapes, their checks, and cast's element-type
// codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/cast_op.h"
#include "operators/stack_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The default names fit the three-tensor tables below; a case passes its own list to change the
// count or to name a variable that is not there.
mw::OpDef Stack(int32_t axis, std::vector<std::string> inputs = {"a", "b", "c"}) {
  return MakeOp("stack").Input("X", inputs).Output("Y", {"y"}).SetInt("axis", axis);
}

TEST(StackOp, NewAxisAtEveryPosition) {
  const std::vector<TensorSpec> three = {{"a", {2, 5}}, {"b", {2, 5}}, {"c", {2, 5}}, {"y", {}}};
  // The output has one rank more than the inputs, and the new extent is the number of inputs. A
  // negative axis counts from the output rank: for rank 2 inputs, -1 is -1 + 3 = 2 and -3 is 0.
  const std::vector<OpCase> cases = {
      {"axis 0", Stack(0), three, {{"y", {3, 2, 5}}}},
      {"axis 1", Stack(1), three, {{"y", {2, 3, 5}}}},
      {"axis 2", Stack(2), three, {{"y", {2, 5, 3}}}},
      {"axis -1", Stack(-1), three, {{"y", {2, 5, 3}}}},
      {"axis -3", Stack(-3), three, {{"y", {3, 2, 5}}}},
      {"one input", Stack(0, {"a"}), {{"a", {4}}, {"y", {}}}, {{"y", {1, 4}}}},
      {"unbound input", Stack(0, {"a", "nope"}), three, {}, {"x test error!"}},
      {"unbound output", MakeOp("stack").Input("X", {"a"}).Output("Y", {"nope"}).SetInt("axis", 0),
       three, {}, {"param_.Out test error!"}},
  };
  // The unbound cases expect reported lines and no fatal text, so stack does not die on them,
  // unlike cast below.
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(StackOpDeathTest, AxisRangeAndInputShapes) {
  const std::vector<TensorSpec> three = {{"a", {2, 5}}, {"b", {2, 5}}, {"c", {2, 5}}, {"y", {}}};
  // Rank 2 inputs allow axes from -(2 + 1) to 2. The mismatching shapes {5, 2} and {2, 5, 1} hold
  // ten elements like {2, 5}, so comparing element counts would not catch them; the extents
  // themselves must agree.
  const std::vector<OpCase> cases = {
      {"axis 3", Stack(3), three, {}, {}, "The axis 3 of stack is outside the range [-3, 2]"},
      {"axis -4", Stack(-4), three, {}, {}, "The axis -4 of stack is outside the range [-3, 2]"},
      {"shapes differ", Stack(0), {{"a", {2, 5}}, {"b", {2, 5}}, {"c", {5, 2}}, {"y", {}}}, {}, {},
       "All inputs of stack must have the same shape, but {5,2} differs from {2,5}"},
      {"ranks differ", Stack(1, {"a", "b"}), {{"a", {2, 5}}, {"b", {2, 5, 1}}, {"y", {}}}, {}, {},
       "All inputs of stack must have the same shape"},
      {"no inputs", MakeOp("stack").Input("X", {}).Output("Y", {"y"}).SetInt("axis", 0),
       {{"y", {}}}, {}, {}, "stack lists no variable for X"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Cast(int32_t in_dtype, int32_t out_dtype) {
  return MakeOp("cast").Input("X", {"x"}).Output("Out", {"y"}).SetInt("in_dtype", in_dtype)
      .SetInt("out_dtype", out_dtype);
}

TEST(CastOp, ShapeOffsetsAndTypeCodes) {
  const LoD lod = {{0, 1, 2}, {0, 1, 3}};
  const TensorSpec x{"x", {2, 3}, lod};
  const TensorSpec y{"y", {}};
  // The element-type codes of the cast models, passed through unchanged.
  struct Codes {
    int32_t in, out;
  };
  const std::vector<Codes> codes = {{5, 3}, {3, 3}, {0, 2}, {2, 5}, {20, 21}, {21, 5}, {1, 4}};
  for (const Codes& c : codes) {
    SCOPED_TRACE(std::to_string(c.in) + " to " + std::to_string(c.out));
    // This call keeps its harness to itself, so a second one is attached below to read the
    // kernel's parameters.
    ExpectOpCase({"codes", Cast(c.in, c.out), {x, y}, {{"y", {2, 3}, lod}}});
    OpHarness h(Cast(c.in, c.out));
    h.AddTensor(x);
    h.AddTensor(y);
    ASSERT_TRUE(h.Attach());
    const operators::CastParam& p = h.KernelParam<operators::CastParam>();
    EXPECT_EQ(p.in_dtype, c.in);
    EXPECT_EQ(p.out_dtype, c.out);
    // Pointer equality: the kernel must work on the scope's own tensors, not on copies.
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
  }
  ExpectOpCase({"rank 0", Cast(5, 2), {{"x", {}}, y}, {{"y", {}}}});
  // X and Out are one tensor here, so inference must not clear the output's dims or offsets before
  // it has read the input's.
  ExpectOpCase({"in place", MakeOp("cast").Input("X", {"x"}).Output("Out", {"x"})
                               .SetInt("in_dtype", 5).SetInt("out_dtype", 5),
                {x}, {{"x", {2, 3}, lod}}});

  // An op that was never attached holds 2 for both codes. The default does not stand in for a
  // missing in_dtype, which is fatal at attach, as the next test shows.
  const operators::CastOp fresh("cast");
  EXPECT_EQ(fresh.param().in_dtype, 2);
  EXPECT_EQ(fresh.param().out_dtype, 2);
  EXPECT_EQ(fresh.OpDebugName(), "cast");
}

TEST(CastOpDeathTest, UnboundTensorsAreFatalAtAttach) {
  // Each case leaves out one thing only, so the fatal text can be tied to it.
  const std::vector<OpCase> cases = {
      {"no X", Cast(5, 2), {{"y", {}}}, {}, {}, "Check failed: param_.X: "},
      {"no Out", Cast(5, 2), {{"x", {2}}}, {}, {}, "Check failed: param_.Out: "},
      {"no in_dtype", MakeOp("cast").Input("X", {"x"}).Output("Out", {"y"}).SetInt("out_dtype", 2),
       {{"x", {2}}, {"y", {}}}, {}, {}, "Attr in_dtypedoes not exist."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
