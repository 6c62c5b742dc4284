// The trigonometric operators and cos_sim: shapes re-inferred on every
// call, the soft and fatal checks with their exact texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/trigonometric.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

mw::OpDef Trig(const std::string& type) {
  return MakeOp(type).Input("X", {"x"}).Output("Out", {"y"});
}
mw::OpDef CosSim() {
  return MakeOp("cos_sim")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"o"})
      .Output("XNorm", {"xn"})
      .Output("YNorm", {"yn"});
}

TEST(TrigonometricOps, ShapesFollowTheInputOnEveryCall) {
  for (const char* type : {"sin", "cos", "tan", "asin", "acos", "atan"}) {
    SCOPED_TRACE(type);
    OpHarness h(Trig(type));
    h.AddTensor({"x", {2, 3, 4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({2, 3, 4}));
    h.tensor("x")->Resize({5});
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({5}));
    EXPECT_EQ(h.op()->OpDebugName(), type);
    const auto& p = h.KernelParam<operators::TrigonometricParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
  }
}

TEST(CosSimOp, ShapesAndChecks) {
  const std::vector<OpCase> cases = {
      {"equal rows",
       CosSim(),
       {{"x", {3, 4}, {{0, 1, 3}}}, {"y", {3, 4}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {{"o", {3, 1}, {{0, 1, 3}}}, {"xn", {3, 1}}, {"yn", {3, 1}}}},
      {"one row of Y",
       CosSim(),
       {{"x", {3, 2, 2}}, {"y", {1, 2, 2}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {{"o", {3, 1}}, {"xn", {3, 1}}, {"yn", {1, 1}}}},
      {"ranks differ",
       CosSim(),
       {{"x", {3, 4}}, {"y", {3, 4, 1}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {},
       {},
       "Check failed: (x_dims.size() == y_dims.size()): 2!==3 ShapeError: Ranks of Input(X) and "
       "Input(Y) must be equal. But received x_dims: {3,4}, y_dims: {3,4,1}"},
      {"rank 1",
       CosSim(),
       {{"x", {3}}, {"y", {3}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {},
       {},
       "Check failed: (x_dims.size() >= 2UL): 1!>=2 ShapeError: Rank of Input(X) must be greater "
       "than or equal to 2."},
      {"trailing extents differ",
       CosSim(),
       {{"x", {3, 4}}, {"y", {3, 5}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {},
       {},
       "Check failed: (x_dims.Slice(1, x_dims.size()) == y_dims.Slice(1, y_dims.size())): "
       "{4}!=={5} All dimensions except the 1st of Input(X) and Input(Y) must be equal."},
      {"rows of Y",
       CosSim(),
       {{"x", {3, 4}}, {"y", {2, 4}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {},
       {},
       "Check failed: x_dims[0] == y_dims[0] || y_dims[0] == 1: The 1st dimension of Input(Y) "
       "must be equal to Input(X) or just 1 (which will be broadcasted to match Input(X)). But "
       "received x_dims: {3,4}, y_dims: {2,4}"},
      {"no Y tensor",
       CosSim(),
       {{"x", {3, 4}}, {"o", {}}, {"xn", {}}, {"yn", {}}},
       {},
       {},
       "Check failed: param_.y: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(TrigonometricOps, SoftChecks) {
  const OpCase c{"no X", Trig("sin"), {{"y", {}}}, {}, {"param_.X test error!"}};
  ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
