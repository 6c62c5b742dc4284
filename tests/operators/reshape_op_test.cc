// reshape and reshape2: shape validation, the three sources of the target
// shape, XShape, and the value-keyed shape cache.
#include "operators/reshape_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ValidateShape;
using test::ExpectOpCase;
using test::LiteralPattern;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// These fill the last field of a TensorSpec. A spec that leaves it out holds floats, which the
// case "list tensor of floats" relies on to get its "not float" message.
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// A 0 copies the input extent at the same index, and one -1 takes whatever is left of the element
// count. For {4, 0, -1} on {2, 3, 4}, the 0 at index 1 becomes 3 and the -1 becomes 24 / (4 * 3) =
// 2.
TEST(ValidateShape, InfersCopiesAndChecksCounts) {
  struct Case {
    std::vector<int> shape;
    DDim input;
    DDim output;
  };
  // In the first row the 0 copies 2, so the -1 becomes 24 / 2 = 12. The last row passes because
  // the product over no extents is 1, which equals the one element of {1, 1}.
  const std::vector<Case> cases = {
      {{0, -1}, {2, 3, 4}, {2, 12}},
      {{-1}, {2, 3, 4}, {24}},
      {{4, 0, -1}, {2, 3, 4}, {4, 3, 2}},
      {{3, 8}, {2, 3, 4}, {3, 8}},
      {{-1, 2}, {0, 4}, {-1, 2}},  // an input extent below 1 leaves the unknown
      {{}, {1, 1}, {}},
  };
  for (const Case& c : cases) {
    // The rows have no labels, so the expected dims are printed to tell which one failed.
    EXPECT_EQ(ValidateShape(c.shape, c.input), c.output) << c.output.ToString();
  }
}

// Each row must end the process with its own message. gtest runs suites whose names end in
// DeathTest before the others, so the suffix has to stay.
TEST(ValidateShapeDeathTest, RefusesShapesThatCannotMatch) {
  struct Case {
    std::vector<int> shape;
    DDim input;
    std::string fatal;
  };
  // The -1 is multiplied into the capacity, which explains the signs in the texts. For {5, -1} the
  // capacity is -5, the unknown becomes 24 / 5 = 4, and 4 * -5 = -20 differs from -24. For {-1,
  // -1} the check fails at the second -1, when the unknown index is already 0. For {0, 0, 0} the
  // third 0 has no input extent at index 2 to copy.
  const std::vector<Case> cases = {
      {{-1, -1}, {2, 3, 4},
       "Check failed: (unk_dim_idx == -1): 0!==-1 Only one input dimension of Attr(shape) can be "
       "unknown."},
      {{5, -1}, {2, 3, 4},
       "Check failed: (output_dims[unk_dim_idx] * capacity == -input_size): -20!==-24 Invalid "
       "shape is given."},
      {{0, 0, 0}, {2, 3},
       "Check failed: (i < input_dims.size()): 2!<2 The index of dimension to copy from input "
       "shape must be less than the size of input shape."},
      {{-2, 3}, {2, 3},
       "Check failed: (shape[i] > 0): -2!>0 Each input dimension of Attr(shape) must not be "
       "negtive except one unknown dimension."},
      {{5, 5}, {2, 3, 4}, "Check failed: (capacity == input_size): 25!==24 Invalid shape is given."},
      {{}, {2}, "Check failed: (capacity == input_size): 1!==2 Invalid shape is given."},
      // Extents whose product leaves 64 bits cannot match any input.
      {{1 << 30, 1 << 30, 1 << 30}, {2}, "Invalid shape is given."},
  };
  for (const Case& c : cases) {
    // EXPECT_DEATH reads its second argument as a regular expression, while these texts contain
    // parentheses, brackets and an asterisk that have to match as they stand.
    EXPECT_DEATH(ValidateShape(c.shape, c.input), LiteralPattern(c.fatal));
  }
}

// Only reshape2 gets an XShape output, so a case built with the default type needs no tensor named
// xs. The definition is returned by value, and each case chains its own shape inputs and
// attributes onto it.
mw::OpDef Reshape(const std::string& type = "reshape") {
  mw::OpDef op = MakeOp(type).Input("X", {"x"}).Output("Out", {"y"});
  if (type == "reshape2") op.Output("XShape", {"xs"});
  return op;
}

// A row gives a label, the operator, the tensors before the run and the tensors expected after it.
// The rows show that a ShapeTensor list or a Shape tensor with data wins over the attribute, and
// that y takes the LoD of x whichever source gave the shape.
TEST(ReshapeOp, TargetShapeFromTensorsOrAttribute) {
  const TensorSpec x{"x", {2, 3, 4}, {{0, 1, 2}}};
  const TensorSpec y{"y", {}};
  const LoD lod = {{0, 1, 2}};
  // Losing sources hold values that would show if they were used: the attribute {9, 9} asks for 81
  // elements where x has 24. In the mixed list, a gives 6, b has no dims and so takes the
  // attribute's -1 at its own index 1, and 24 / 6 = 4 follows; the 7 inside b is not read as an
  // extent. XShape is the input dims with a 0 in front.
  const std::vector<OpCase> cases = {
      {"attribute", Reshape().SetInts("shape", {0, -1}), {x, y}, {{"y", {2, 12}, lod}}},
      {"shape tensor list", Reshape().Input("ShapeTensor", {"a", "b"}).SetInts("shape", {9, 9}),
       {x, y, {"a", {1}, {}, {3}, kI32}, {"b", {1}, {}, {8}, kI64}},
       {{"y", {3, 8}, lod}}},
      {"list entry without dims takes the attribute",
       Reshape().Input("ShapeTensor", {"a", "b"}).SetInts("shape", {9, -1}),
       {x, y, {"a", {1}, {}, {6}, kI32}, {"b", {}, {}, {7}, kI32}},
       {{"y", {6, 4}, lod}}},
      {"shape tensor over attribute",
       Reshape().Input("Shape", {"s"}).SetInts("shape", {24}),
       {x, y, {"s", {3}, {}, {4, 0, -1}, kI64}}, {{"y", {4, 3, 2}, lod}}},
      {"shape tensor without data falls back to the attribute",
       Reshape().Input("Shape", {"s"}).SetInts("shape", {-1}), {x, y, {"s", {3}, {}, {}, kI32}},
       {{"y", {24}, lod}}},
      {"reshape2 writes XShape", Reshape("reshape2").SetInts("shape", {6, 4}),
       {{"x", {2, 3, 4}}, y, {"xs", {}}}, {{"y", {6, 4}}, {"xs", {0, 2, 3, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// These rows fill the last field of OpCase, the text of the fatal message, and expect no output
// tensors. They cover the ways in which each source of the shape can be absent or unusable.
TEST(ReshapeOpDeathTest, MissingShapesAndShortShapeTensors) {
  const TensorSpec x{"x", {2, 3, 4}};
  const TensorSpec y{"y", {}};
  // An entry without dims needs an attribute extent at its own index: b sits at index 1, but {24}
  // has only index 0. A list stops at its first missing name, so p is reported and not q. The
  // value 4294967296 is 2 to the power 32; cut to 32 bits it would become 0, which means "copy the
  // input extent", so the range has to be checked before narrowing.
  const std::vector<OpCase> cases = {
      {"no shape at all", Reshape(), {x, y}, {}, {}, "Input shape error"},
      {"empty attribute", Reshape().SetInts("shape", {}), {x, y}, {}, {}, "Input shape error"},
      {"list entry without dims and no attribute", Reshape().Input("ShapeTensor", {"a"}),
       {x, y, {"a", {}, {}, {1}, kI32}}, {}, {}, "Input shape error"},
      {"list entry without dims beyond the attribute",
       Reshape().Input("ShapeTensor", {"a", "b"}).SetInts("shape", {24}),
       {x, y, {"a", {1}, {}, {24}, kI32}, {"b", {}, {}, {1}, kI32}}, {}, {},
       "the attribute shape has no extent for the ShapeTensor without dimensions"},
      {"a list variable that does not exist", Reshape().Input("ShapeTensor", {"a", "nope"}),
       {x, y, {"a", {1}, {}, {-1}, kI32}}, {}, {}, "Check failed: ShapeTensor: No var found for nope"},
      {"no list variable exists", Reshape().Input("ShapeTensor", {"p", "q"}), {x, y}, {}, {},
       "Check failed: ShapeTensor: No var found for p"},
      {"list tensor without data", Reshape().Input("ShapeTensor", {"a"}),
       {x, y, {"a", {1}, {}, {}, kI32}}, {}, {}, "the tensor ShapeTensor has no data"},
      {"list tensor of floats", Reshape().Input("ShapeTensor", {"a"}),
       {x, y, {"a", {1}, {}, {24}}}, {}, {},
       "the tensor ShapeTensor must hold int32 or int64 values, not float"},
      {"shape value outside int32", Reshape().Input("Shape", {"s"}),
       {x, y, {"s", {1}, {}, {4294967296.0}, kI64}}, {}, {},
       "the value 4294967296 of the tensor Shape is outside the int32 range"},
      {"unbound input", MakeOp("reshape").Input("X", {"nope"}).Output("Out", {"y"}), {y}, {}, {},
       "Check failed: param_.x: "},
      {"unbound output", MakeOp("reshape").Input("X", {"x"}).Output("Out", {"nope"}), {x}, {}, {},
       "Check failed: param_.output: "},
      {"unbound XShape", Reshape("reshape2").SetInts("shape", {-1}).Output("XShape", {"nope"}),
       {x, y}, {}, {}, "Check failed: xshape_var: "},
      {"invalid shape", Reshape().SetInts("shape", {5, -1}), {x, y}, {}, {},
       "Invalid shape is given."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Checks the record that the kernel receives, field by field, and that the output takes the
// input's precision. The input is int64 because a float input could not tell a copied precision
// from the default one.
TEST(ReshapeOp, KernelCopyAndPrecision) {
  OpHarness h(Reshape("reshape2").Input("ShapeTensor", {"a"}).SetInts("shape", {-1})
                  .SetBool("inplace", true));
  h.AddTensor({"x", {2, 3}, {}, {}, kI64});
  h.AddTensor({"y", {}});
  h.AddTensor({"xs", {}});
  h.AddTensor({"a", {1}, {}, {6}, kI32});
  // Attaching comes first, since the record read further down is the one bound to the kernel.
  // ASSERT stops the test here, because the later lines would have nothing valid to look at.
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), kI64);
  const operators::ReshapeParam& p = h.KernelParam<operators::ReshapeParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.xshape, h.tensor("xs"));
  // The record keeps pointers to the list tensors and the attribute as written, {-1}, not the
  // resolved shape {6}. The values are therefore still to be read from the tensors when shapes are
  // inferred.
  EXPECT_EQ(p.shape_tensor_vct, std::vector<const TensorZent*>{h.tensor("a")});
  EXPECT_EQ(p.shape_tensor, nullptr);
  EXPECT_EQ(p.shape_vct, std::vector<int>{-1});
  EXPECT_TRUE(p.inplace);
  EXPECT_EQ(h.op()->OpDebugName(), "reshape2");
}

TEST(ReshapeOp, SoftChecksOfAnUnattachedOperator) {
  // Attaching makes every unbound tensor fatal; the soft lines remain for
  // an operator checked without it.
  operators::Reshape2Op op("reshape2");
  // Declared ahead of CheckShape so that the line it logs can be found afterwards.
  test::LogRecorder log;
  EXPECT_FALSE(op.CheckShape());
  EXPECT_TRUE(log.Contains("param_.x test error!"));
}

// The cache: reshape2's XShape is not restored by a hit, so a stale XShape
// tells a hit from a re-inference.
struct CachedReshape {
  // One harness per object, so each cache starts empty and the results of one test do not reach
  // another.
  OpHarness h;

  explicit CachedReshape(const mw::OpDef& op) : h(op) {}

  // Adds the three tensors common to all cache tests, then the shape tensors of the case, and runs
  // the first inference, which fills the cache. It has to run before Reinferred, whose answer is
  // only meaningful against an earlier result. The return type must be void because the ASSERT
  // macros return from the function they stand in.
  void Start(const std::vector<TensorSpec>& extra) {
    h.AddTensor({"x", {2, 3, 4}});
    h.AddTensor({"y", {}});
    h.AddTensor({"xs", {}});
    for (const TensorSpec& t : extra) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
  }
  // Runs again after marking XShape; true when the shapes were inferred.
  bool Reinferred() {
    // An inferred XShape starts with 0, so {99} cannot be the result of an inference. If it is
    // still there after InferShape, the shapes came from the cache. A call that returns true also
    // stores the new result, so the same question asked again without a change returns false.
    h.tensor("xs")->Resize({99});
    h.InferShape();
    return h.dims("xs") != DDim({99});
  }
  // Writes only the first element and leaves the dims alone, so a later miss can come only from
  // the value. The tensor has to hold int32.
  void SetInt32(const std::string& name, int32_t v) {
    h.tensor(name)->mutable_data<int32_t>()[0] = v;
  }
};

// Walks one operator through hits and misses in sequence; each step builds on the state the
// previous one left behind, so the order of the blocks matters.
TEST(ReshapeOpCache, ShapeTensorValuesKeyTheCache) {
  CachedReshape c(Reshape("reshape2").Input("ShapeTensor", {"a", "b", "c"}).SetInts("shape",
                                                                                    {1, 1, 1}));
  // The entry c has no dims and takes the attribute's 1 at index 2, which makes the target {3, 8,
  // 1}, with 24 elements like x.
  c.Start({{"a", {1}, {}, {3}, kI32}, {"b", {1}, {}, {8}, kI32}, {"c", {}, {}, {5}, kI32}});
  EXPECT_EQ(c.h.dims("y"), DDim({3, 8, 1}));
  EXPECT_EQ(c.h.dims("xs"), DDim({0, 2, 3, 4}));

  EXPECT_FALSE(c.Reinferred()) << "nothing changed";
  EXPECT_EQ(c.h.dims("y"), DDim({3, 8, 1}));

  // Changed output dims come back from the cache.
  c.h.tensor("y")->Resize({7});
  // A hit restores the dims of y, while XShape keeps its mark.
  EXPECT_FALSE(c.Reinferred());
  EXPECT_EQ(c.h.dims("y"), DDim({3, 8, 1}));

  // The entry without dims stands for the attribute: its value is unrelated.
  c.SetInt32("c", 77);
  EXPECT_FALSE(c.Reinferred());

  // Both values change before the next run because the target must still hold 24 elements: 4 * 6 *
  // 1 fits, while 4 * 8 * 1 = 32 would be fatal.
  c.SetInt32("a", 4);
  c.SetInt32("b", 6);
  EXPECT_TRUE(c.Reinferred());
  EXPECT_EQ(c.h.dims("y"), DDim({4, 6, 1}));
  EXPECT_FALSE(c.Reinferred());

  // The input's shape and LoD key it too.
  c.h.tensor("x")->Resize({4, 6});
  // {4, 6} also has 24 elements, so the target {4, 6, 1} stays valid and only the key differs. The
  // new XShape shows that the input dims were read again.
  EXPECT_TRUE(c.Reinferred());
  EXPECT_EQ(c.h.dims("xs"), DDim({0, 4, 6}));
  c.h.tensor("x")->set_lod({{0, 4}});
  // The dims are the same as in the step before, so this miss is due to the LoD alone.
  EXPECT_TRUE(c.Reinferred());
  EXPECT_EQ(c.h.lod("y"), (LoD{{0, 4}}));
}

// Repeats the hit and miss checks for the other two sources of the shape, each with an operator of
// its own.
TEST(ReshapeOpCache, ShapeTensorValuesAndAttributeShapes) {
  CachedReshape with_shape(Reshape("reshape2").Input("Shape", {"s"}));
  with_shape.Start({{"s", {2}, {}, {6, 4}, kI32}});
  EXPECT_EQ(with_shape.h.dims("y"), DDim({6, 4}));
  // The input's values do not decide the shape.
  with_shape.h.tensor("x")->mutable_data<float>()[0] = 5.f;
  EXPECT_FALSE(with_shape.Reinferred());
  // The Shape tensor's values do.
  with_shape.SetInt32("s", 12);
  // SetInt32 reaches only element 0, so the second extent is written directly. Both are set before
  // inferring, since {12, 4} would ask for 48 elements instead of 24.
  with_shape.h.tensor("s")->mutable_data<int32_t>()[1] = 2;
  EXPECT_TRUE(with_shape.Reinferred());
  EXPECT_EQ(with_shape.h.dims("y"), DDim({12, 2}));

  CachedReshape with_attr(Reshape("reshape2").SetInts("shape", {-1}));
  with_attr.Start({});
  // With no shape tensor the key still works: unchanged input dims and LoD give a hit.
  EXPECT_FALSE(with_attr.Reinferred());
}

}  // namespace
}  // namespace zent
}  // namespace morvik
