// The ARM arg_max kernels, attached by the operator: every axis (given
// positive and negative) of ranks 1 to 4 with odd extents and ties, for each
// value type and both index types, with and without keepdims, against a
// plain loop; the dtype codes; and the storage the chosen kernel reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::MakeOp;
using test::OpHarness;

const Place kArmAny(TargetType::kARM, PrecisionType::kAny, DataLayoutType::kNCHW);

struct ValueType {
  std::string alias;
  PrecisionType precision;
  int lo, hi;  // value range: few distinct values, so ties are common
};

const std::vector<ValueType> kValueTypes = {
    {"fp32", PrecisionType::kFloat, -3, 3},   {"int64", PrecisionType::kInt64, -4, 4},
    {"int32", PrecisionType::kInt32, -2, 5},  {"int16", PrecisionType::kInt16, -5, 2},
    {"uint8", PrecisionType::kUInt8, 0, 255},
};

// The index of the first maximum along `axis` for every other position.
std::vector<int64_t> RefArgmax(const std::vector<double>& v, const std::vector<int64_t>& dims,
                               int axis) {
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < axis; ++i) outer *= dims[i];
  for (size_t i = axis + 1; i < dims.size(); ++i) inner *= dims[i];
  const int64_t size = dims[axis];
  std::vector<int64_t> out;
  for (int64_t n = 0; n < outer; ++n) {
    for (int64_t k = 0; k < inner; ++k) {
      int64_t best = 0;
      for (int64_t i = 1; i < size; ++i) {
        if (v[(n * size + i) * inner + k] > v[(n * size + best) * inner + k]) best = i;
      }
      out.push_back(best);
    }
  }
  return out;
}

// The operator with its kernel of the value type's alias, shapes inferred,
// launched; the indices read back as int64.
std::vector<int64_t> RunArgmax(const ValueType& vt, const std::vector<int64_t>& dims,
                               const std::vector<double>& values, int64_t axis, int dtype,
                               bool keepdims, DDim* out_dims = nullptr) {
  mw::OpDef op = MakeOp("arg_max").Input("X", {"x"}).Output("Out", {"y"}).SetInt64("axis", axis);
  if (dtype != -1) op.SetInt("dtype", dtype);
  if (keepdims) op.SetBool("keepdims", true);
  OpHarness h(op);
  h.AddTensor({"x", dims, {}, values, vt.precision});
  h.AddTensor({"y", {}});
  EXPECT_TRUE(h.Attach());
  EXPECT_TRUE(h.CheckShape());
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("arg_max", kArmAny, vt.alias);
  h.op()->BindParamToKernel(k.get());
  h.InferShape();
  k->Launch();
  const TensorZent* y = h.tensor("y");
  if (out_dims != nullptr) *out_dims = y->dims();
  std::vector<int64_t> got;
  if (y->precision() == PrecisionType::kInt32) {
    for (int64_t i = 0; i < y->numel(); ++i) got.push_back(y->data<int32_t>()[i]);
  } else {
    EXPECT_EQ(y->precision(), PrecisionType::kInt64);
    got.assign(y->data<int64_t>(), y->data<int64_t>() + y->numel());
  }
  return got;
}

TEST(ArgmaxCompute, EveryAxisOfEveryValueType) {
  const std::vector<std::vector<int64_t>> shapes = {{7}, {3, 5}, {5, 1, 3}, {3, 5, 7, 3}, {1, 9}};
  uint32_t seed = 1;
  for (const ValueType& vt : kValueTypes) {
    for (const std::vector<int64_t>& dims : shapes) {
      const int rank = static_cast<int>(dims.size());
      const std::vector<int32_t> ints =
          test::RandomInts(static_cast<size_t>(DDim(dims).Product()), seed++, vt.lo, vt.hi);
      const std::vector<double> values(ints.begin(), ints.end());
      for (int axis = 0; axis < rank; ++axis) {
        const std::vector<int64_t> want = RefArgmax(values, dims, axis);
        for (const int dtype : {-1, 2, 3}) {
          SCOPED_TRACE(vt.alias + " " + DDim(dims).ToString() + " axis " + std::to_string(axis) +
                       " dtype " + std::to_string(dtype));
          EXPECT_EQ(RunArgmax(vt, dims, values, axis, dtype, false), want);
          EXPECT_EQ(RunArgmax(vt, dims, values, axis - rank, dtype, true), want);
        }
      }
    }
  }
}

TEST(ArgmaxCompute, IndexTypeFollowsDtypeAndTheOutputItsShape) {
  const ValueType& fp32 = kValueTypes[0];
  const std::vector<double> v = {1, 4, 2, 9, 0, 9};
  DDim dims;
  EXPECT_EQ(RunArgmax(fp32, {2, 3}, v, -1, -1, false, &dims), (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(dims, DDim({2}));
  EXPECT_EQ(RunArgmax(fp32, {2, 3}, v, 0, 2, true, &dims), (std::vector<int64_t>{1, 0, 1}));
  EXPECT_EQ(dims, DDim({1, 3}));
}

TEST(ArgmaxComputeDeathTest, DtypeAndStorage) {
  const ValueType& fp32 = kValueTypes[0];
  EXPECT_DEATH(RunArgmax(fp32, {2, 3}, std::vector<double>(6, 0.), 1, 5, false),
               test::LiteralPattern(
                   "Attribute `dtype` in arg_max op must be 2 or 3, which indicates that indices "
                   "dtype must be int32 or int64, default dtype is int64."));
  // A model naming the int64 kernel for a float input: the kernel would
  // read twice the input's bytes.
  const ValueType wrong = {"int64", PrecisionType::kFloat, 0, 0};
  EXPECT_DEATH(RunArgmax(wrong, {2, 3}, std::vector<double>(6, 0.), 1, -1, false),
               test::LiteralPattern(
                   "arg_max X {2,3} holds fewer bytes than its elements of 8 bytes"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
