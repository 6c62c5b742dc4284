// The ARM and host arg_max kernels, attached by the operator: every axis
// (given positive and negative) of ranks 1 to 4 with odd extents and ties,
// for each value type and both index types, with and without keepdims,
// against a plain loop (the ARM kernels keep the first maximum, the host
// ones the last); the host NaN rule; the dtype codes; empty axes; and the
// storage the chosen kernel reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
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

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const Place kArmAny(TargetType::kARM, PrecisionType::kAny, DataLayoutType::kNCHW);
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);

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

// The index of the first maximum (the last with `last`) along `axis` for
// every other position.
std::vector<int64_t> RefArgmax(const std::vector<double>& v, const std::vector<int64_t>& dims,
                               int axis, bool last = false) {
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < axis; ++i) outer *= dims[i];
  for (size_t i = axis + 1; i < dims.size(); ++i) inner *= dims[i];
  const int64_t size = dims[axis];
  std::vector<int64_t> out;
  for (int64_t n = 0; n < outer; ++n) {
    for (int64_t k = 0; k < inner; ++k) {
      int64_t best = 0;
      for (int64_t i = 1; i < size; ++i) {
        const double a = v[(n * size + i) * inner + k], b = v[(n * size + best) * inner + k];
        if (a > b || (last && a == b)) best = i;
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
                               bool keepdims, DDim* out_dims = nullptr,
                               const Place& place = kArmAny) {
  mw::OpDef op = MakeOp("arg_max").Input("X", {"x"}).Output("Out", {"y"}).SetInt64("axis", axis);
  if (dtype != -1) op.SetInt("dtype", dtype);
  if (keepdims) op.SetBool("keepdims", true);
  OpHarness h(op);
  h.AddTensor({"x", dims, {}, values, vt.precision});
  h.AddTensor({"y", {}});
  EXPECT_TRUE(h.Attach());
  EXPECT_TRUE(h.CheckShape());
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("arg_max", place, vt.alias);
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
          const std::vector<int64_t> last = RefArgmax(values, dims, axis, true);
          EXPECT_EQ(RunArgmax(vt, dims, values, axis, dtype, false, nullptr, kHostAny), last);
          EXPECT_EQ(RunArgmax(vt, dims, values, axis - rank, dtype, true, nullptr, kHostAny), last);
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

// The host kernels: ties go to the last maximum; a NaN candidate always
// replaces the choice and any candidate replaces a NaN.
TEST(ArgmaxCompute, HostTiesNanAndWideBytes) {
  const ValueType& fp32 = kValueTypes[0];
  const std::vector<std::pair<std::vector<double>, int64_t>> rows = {
      {{3, 7, 7, 1}, 2}, {{5, 5, 5}, 2},       {{1, kNaN, 0.5}, 2},
      {{1, 4, kNaN}, 2}, {{kNaN, 1, 3, 3}, 3}, {{4}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.first));
    const std::vector<int64_t> dims = {static_cast<int64_t>(r.first.size())};
    EXPECT_EQ(RunArgmax(fp32, dims, r.first, 0, -1, false, nullptr, kHostAny),
              (std::vector<int64_t>{r.second}));
  }
  const ValueType& u8 = kValueTypes[4];
  EXPECT_EQ(RunArgmax(u8, {2, 3}, {100, 200, 130, 255, 128, 1}, -1, 2, false, nullptr, kHostAny),
            (std::vector<int64_t>{1, 0}));
  DDim dims;
  EXPECT_EQ(RunArgmax(fp32, {4}, {1, 3, 2, 0}, 0, -1, false, &dims, kHostAny),
            (std::vector<int64_t>{1}));
  EXPECT_EQ(dims, DDim(std::vector<int64_t>{}));
  // An empty extent outside the axis: nothing to write.
  EXPECT_EQ(RunArgmax(fp32, {0, 3}, {}, 1, 3, false, &dims, kHostAny), (std::vector<int64_t>{}));
  EXPECT_EQ(dims, DDim({0}));
}

TEST(ArgmaxComputeDeathTest, DtypeAndStorage) {
  const ValueType& fp32 = kValueTypes[0];
  for (const Place& place : {kArmAny, kHostAny}) {
    EXPECT_DEATH(
        RunArgmax(fp32, {2, 3}, std::vector<double>(6, 0.), 1, 5, false, nullptr, place),
        test::LiteralPattern("Attribute `dtype` in arg_max op must be 2 or 3, which indicates that "
                             "indices dtype must be int32 or int64, default dtype is int64."));
    // An empty axis leaves nothing to pick for the outputs.
    EXPECT_DEATH(RunArgmax(fp32, {2, 0}, {}, 1, -1, false, nullptr, place),
                 test::LiteralPattern("arg_max: axis 1 of X {2,0} has no element to pick"));
  }
  // A model naming the int64 kernel for a float input: the kernel would
  // read twice the input's bytes.
  const ValueType wrong = {"int64", PrecisionType::kFloat, 0, 0};
  for (const Place& place : {kArmAny, kHostAny}) {
    EXPECT_DEATH(
        RunArgmax(wrong, {2, 3}, std::vector<double>(6, 0.), 1, -1, false, nullptr, place),
        test::LiteralPattern("arg_max X {2,3} holds fewer bytes than its elements of 8 bytes"));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
