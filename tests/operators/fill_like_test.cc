// fill_any_like and fill_zeros_like: Out takes X's dims (and, for
// fill_zeros_like, its LoD) and precision; the record each attach fills;
// the missing variables they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/fill.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::FillAnyLikeParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The value is set here because this operator has no default for it: the last death case leaves it
// out and expects a failure.
mw::OpDef AnyLike() {
  return MakeOp("fill_any_like").Input("X", {"x"}).Output("Out", {"out"}).SetFloat("value", 2.5f);
}
mw::OpDef ZerosLike() { return MakeOp("fill_zeros_like").Input("X", {"x"}).Output("Out", {"out"}); }

// One level with two sequences of one row each, which fits the two rows of the {2, 3} input.
const LoD kLoD = {{0, 1, 2}};

TEST(FillLike, ShapesAndLoD) {
  const std::vector<TensorSpec> tensors = {{"x", {2, 3}, kLoD}, {"out", {}}};
  // Both operators copy the dims, including an extent of 0. The first expectation lists no offsets
  // although x has some, while the second requires x's own.
  const std::vector<OpCase> cases = {
      {"any_like keeps Out's LoD", AnyLike(), tensors, {{"out", {2, 3}}}},
      {"zeros_like copies the LoD", ZerosLike(), tensors, {{"out", {2, 3}, kLoD}}},
      {"zero extent", ZerosLike(), {{"x", {0, 3}}, {"out", {}}}, {{"out", {0, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(FillLike, RecordsAndTypes) {
  struct Case {
    const char* what;
    mw::OpDef op;
    // The fill_zeros_like case sets value 7 and dtype 2 on the op yet expects 0 and 5, so that
    // operator does not read either attribute. For fill_any_like a missing dtype is recorded as
    // -1.
    float value;
    int32_t dtype;
  };
  const Case cases[] = {
      {"any_like without dtype", AnyLike(), 2.5f, -1},
      {"any_like with dtype 3", AnyLike().SetInt("dtype", 3), 2.5f, 3},
      {"zeros_like keeps the defaults",
       ZerosLike().SetFloat("value", 7.f).SetInt("dtype", 2), 0.f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpHarness h(c.op);
    // X is int64 in each case while the recorded dtype varies between -1, 3 and 5. The output must
    // come out as int64 each time, so its precision follows X and not the attribute.
    h.AddTensor({"x", {2, 3}, {}, {}, PrecisionType::kInt64});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    const FillAnyLikeParam& p = h.KernelParam<FillAnyLikeParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.dtype, c.dtype);
    ASSERT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt64);
  }
  OpHarness h(ZerosLike());
  h.AddTensor({"x", {1}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "fill_zeors_like");
}

TEST(FillLikeDeathTest, MissingVariablesAreFatal) {
  // Both operators fill the same record but look variables up differently: a missing output is
  // reported by name for fill_any_like and as a bare failed check on the field for
  // fill_zeros_like.
  const std::vector<OpCase> cases = {
      {"any_like X", AnyLike(), {{"out", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"any_like Out", AnyLike(), {{"x", {2}}}, {}, {}, "Check failed: var: No var found for out"},
      {"zeros_like X", ZerosLike(), {{"out", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"zeros_like Out", ZerosLike(), {{"x", {2}}}, {}, {}, "Check failed: param_.Out"},
      {"any_like without value", MakeOp("fill_any_like").Input("X", {"x"}).Output("Out", {"out"}),
       {{"x", {2}}, {"out", {}}}, {}, {}, "value"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
