// The transpose operators: permutation checks, XShape, precision, the shape
// cache, and a permutation followed by its inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operators/params/shape.h"
#include "operators/transpose_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::TransposeParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

mw::OpDef Transpose(const std::string& type, std::vector<int32_t> axis) {
  return MakeOp(type).Input("X", {"x"}).Output("Out", {"out"}).SetInts("axis", std::move(axis));
}

const std::vector<std::string> kTypes = {"transpose", "transpose2"};

std::vector<TensorSpec> Tensors(std::vector<int64_t> x) {
  return {{"x", x, {{0, 1, 2}}}, {"out", {}, {{0, 5}}}, {"xshape", {}}};
}

TEST(TransposeOp, PermutedShapesAndSoftChecks) {
  const std::string perm_text =
      "axis[i] < static_cast<int>(axis_size) && ++count[axis[i]] == 1 test error!";
  for (const std::string& type : kTypes) {
    SCOPED_TRACE(type);
    const std::vector<OpCase> cases = {
        {"rotate", Transpose(type, {2, 0, 1}), Tensors({2, 3, 4}), {{"out", {4, 2, 3}, {{0, 5}}}}},
        {"identity", Transpose(type, {0, 1}), Tensors({5, 6}), {{"out", {5, 6}, {{0, 5}}}}},
        {"rank 0", Transpose(type, {}), Tensors({}), {{"out", {}, {{0, 5}}}}},
        {"repeated entry", Transpose(type, {0, 0, 1}), Tensors({2, 3, 4}), {}, {perm_text}},
        {"entry beyond the rank", Transpose(type, {0, 3, 1}), Tensors({2, 3, 4}), {}, {perm_text}},
    };
    for (const OpCase& c : cases) ExpectOpCase(c);
  }
  ExpectOpCase({"rank differs", Transpose("transpose", {0, 1}), Tensors({2, 3, 4}), {},
                {"x_rank == axis_size test error!"}});
}

TEST(TransposeOpDeathTest, RankMismatchOfTranspose2NegativeEntriesAndMissingVariables) {
  ExpectOpCase({"rank differs", Transpose("transpose2", {0, 1}), Tensors({2, 3, 4}), {}, {},
                "Check failed: (x_rank == axis_size): 3!==2 "});
  for (const std::string& type : kTypes) {
    SCOPED_TRACE(type);
    const std::vector<OpCase> cases = {
        {"negative entry", Transpose(type, {0, -1, 1}), Tensors({2, 3, 4}), {}, {},
         "Check failed: (axis[i] >= 0): -1!>=0 transpose axis entries must not be negative"},
        {"very negative entry", Transpose(type, {-100, 1}), Tensors({2, 3}), {}, {},
         "Check failed: (axis[i] >= 0): -100!>=0 "},
        {"no X variable", Transpose(type, {0}), {{"out", {}}}, {}, {},
         "Check failed: scope->FindVar(x): No var found for x"},
        {"no Out variable", Transpose(type, {0}), {{"x", {2}}}, {}, {},
         "Check failed: scope->FindVar(out): No var found for out"},
    };
    for (const OpCase& c : cases) ExpectOpCase(c);
  }
}

TEST(TransposeOp, XShapeOfTranspose2Only) {
  ExpectOpCase({"transpose2", Transpose("transpose2", {2, 0, 1}).Output("XShape", {"xshape"}),
                Tensors({2, 3, 4}), {{"xshape", {0, 2, 3, 4}, {{0, 1, 2}}}, {"out", {4, 2, 3}, {{0, 5}}}}});
  ExpectOpCase({"transpose ignores it", Transpose("transpose", {2, 0, 1}).Output("XShape", {"xshape"}),
                Tensors({2, 3, 4}), {{"xshape", {}}}});
  ExpectOpCase({"absent XShape variable",
                Transpose("transpose2", {1, 0}).Output("XShape", {"noxshape"}), Tensors({2, 3}),
                {{"out", {3, 2}, {{0, 5}}}}});
}

TEST(TransposeOp, AttributesPrecisionAndCache) {
  for (const std::string& type : kTypes) {
    SCOPED_TRACE(type);
    OpHarness h(Transpose(type, {1, 0}).SetBool("use_mkldnn", true).SetString("data_format", "NHWC"));
    h.AddTensor({"x", {2, 3}, {}, {}, PrecisionType::kInt64});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    const TransposeParam& p = h.KernelParam<TransposeParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("out"));
    EXPECT_EQ(p.xshape, nullptr);
    EXPECT_EQ(p.axis, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(p.use_mkldnn);
    EXPECT_EQ(p.data_format, "NHWC");
    EXPECT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt64);
    EXPECT_EQ(h.op()->OpDebugName(), type);
    EXPECT_EQ(h.op()->UsesShapeCache(), type == "transpose");

    OpHarness defaults(Transpose(type, {0}));
    defaults.AddTensor({"x", {2}});
    defaults.AddTensor({"out", {}});
    ASSERT_TRUE(defaults.Attach());
    EXPECT_FALSE(defaults.KernelParam<TransposeParam>().use_mkldnn);
    EXPECT_EQ(defaults.KernelParam<TransposeParam>().data_format, "AnyLayout");
  }
}

// Every permutation of ranks 1 to 4, applied and then undone.
TEST(TransposeOp, PermutationThenInverseRestoresTheDims) {
  const std::vector<int64_t> all_dims = {2, 3, 5, 7};
  for (size_t rank = 1; rank <= all_dims.size(); ++rank) {
    const std::vector<int64_t> dims(all_dims.begin(), all_dims.begin() + rank);
    std::vector<int32_t> perm(rank);
    for (size_t i = 0; i < rank; ++i) perm[i] = static_cast<int32_t>(i);
    do {
      std::vector<int32_t> inverse(rank);
      for (size_t i = 0; i < rank; ++i) inverse[perm[i]] = static_cast<int32_t>(i);
      for (const std::string& type : kTypes) {
        OpHarness forward(Transpose(type, perm));
        forward.AddTensor({"x", dims});
        forward.AddTensor({"out", {}});
        ASSERT_TRUE(forward.Attach());
        ASSERT_TRUE(forward.CheckShape());
        forward.InferShape();

        OpHarness back(Transpose(type, inverse));
        back.AddTensor({"x", forward.dims("out").Vectorize()});
        back.AddTensor({"out", {}});
        ASSERT_TRUE(back.Attach());
        ASSERT_TRUE(back.CheckShape());
        back.InferShape();
        EXPECT_EQ(back.dims("out"), DDim(dims)) << type;
      }
    } while (std::next_permutation(perm.begin(), perm.end()));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
