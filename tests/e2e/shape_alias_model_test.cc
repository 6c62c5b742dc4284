// One-operator models on the integer (and bool) kernels that cut, join,
// repeat or zero tensors, each named by its alias, run through the predictor
// and checked against one plain reference (the elements at a product of
// per-axis index lists):
//  - slice of float, bool, int32 and int64 data, the bounds from int32 or
//    int64 tensors, through every alias (those that also take tensor lists
//    here take a tensor);
//  - strided_slice of int32 and int64 data, negative strides;
//  - split, unbind and unstack of int32 and int64 data;
//  - stack of int32 and int64 tensors;
//  - tile of int32, int64, int8 and bool data; expand_as of int64 data;
//    expand_v2 of int32 data; crop_tensor of int32 data;
//  - meshgrid of int32 and int64 vectors;
//  - fill_zeros_like of int32 and int64 data, and the "def" kernel, which
//    fills float zeros whatever X holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/kernel_case.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::IntValues;
using test::KernelCase;
using namespace test::elements;

using Lists = std::vector<std::vector<int64_t>>;

// The elements of x [dims] at every multi-index of the product of `idx`
// (one list of positions per axis), in row-major order.
std::vector<double> Pick(const std::vector<double>& x, const std::vector<int64_t>& dims,
                         const Lists& idx) {
  std::vector<double> out;
  std::vector<size_t> at(dims.size(), 0);
  for (const auto& list : idx) {
    if (list.empty()) return out;
  }
  while (true) {
    int64_t flat = 0;
    for (size_t a = 0; a < dims.size(); ++a) flat = flat * dims[a] + idx[a][at[a]];
    out.push_back(x[static_cast<size_t>(flat)]);
    size_t a = dims.size();
    while (a > 0 && ++at[a - 1] == idx[a - 1].size()) at[--a] = 0;
    if (a == 0) return out;
  }
}

// start, start + step, ... short of end.
std::vector<int64_t> Steps(int64_t start, int64_t end, int64_t step = 1) {
  std::vector<int64_t> v;
  for (int64_t i = start; step > 0 ? i < end : i > end; i += step) v.push_back(i);
  return v;
}

// Each axis' positions repeated `times` over (tile, expand).
Lists Repeated(const std::vector<int64_t>& dims, const std::vector<int64_t>& times) {
  Lists idx;
  for (size_t a = 0; a < dims.size(); ++a) {
    std::vector<int64_t> list;
    for (int64_t t = 0; t < times[a]; ++t) {
      for (int64_t i = 0; i < dims[a]; ++i) list.push_back(i);
    }
    idx.push_back(list);
  }
  return idx;
}

std::vector<double> Values(int32_t type, size_t n, uint32_t seed) {
  if (type == kBool) return IntValues(n, seed, 0, 1);
  if (type == kI8) return IntValues(n, seed, -128, 127);
  return IntValues(n, seed, -20, 20, test::WideFor(type));
}

const Place kArmF(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostF(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostFAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// ---------------------------------------------------------------------------
// slice of x [3, 4, 5] over axes 0 and 2, starts {1, -4}, ends {3, 100},
// the bounds fed as tensors of the alias' index type.

TEST(ShapeAliasModel, SliceOfEveryElementAndBoundType) {
  struct Row {
    const char* alias;
    int32_t data, bounds;
  };
  const std::vector<Row> rows = {
      {"array_def", kF32, kI32},
      {"float_i64_starts_ends", kF32, kI64},
      {"array_float_i64_starts_ends", kF32, kI64},
      {"bool_slice", kBool, kI32},
      {"array_bool_slice", kBool, kI32},
      {"int32_slice", kI32, kI64},
      {"array_int32_slice", kI32, kI64},
      {"array_def_int64", kI64, kI64},
  };
  const std::vector<int64_t> dims = {3, 4, 5};
  for (const Row& row : rows) {
    const std::vector<double> x = Values(row.data, 60, 21);
    KernelCase c("slice", row.alias, kArmF);
    c.In("Input", row.data, dims, x)
        .Stored("StartsTensor", row.bounds, {2}, {1, -4})
        .Stored("EndsTensor", row.bounds, {2}, {3, 100})
        .Out("Out", row.data, {2, 4, 4}, Pick(x, dims, {{1, 2}, Steps(0, 4), Steps(1, 5)}));
    c.attrs = [](mw::OpDef& op) {
      op.SetInts("axes", {0, 2}).SetInts("starts", {0, 0}).SetInts("ends", {1, 1});
      op.SetInts("infer_flags", {-1, -1});
    };
    test::ExpectKernelCase(c);
  }
}

// strided_slice of x [4, 5]: rows from the last down to the first by -2,
// which walks the mirrored range up from the end bound (rows 0 and 2) and
// reverses it; columns 1 to 3.
TEST(ShapeAliasModel, StridedSliceOfIntegers) {
  const std::vector<int64_t> dims = {4, 5};
  for (int32_t type : {kI32, kI64}) {
    const std::vector<double> x = Values(type, 20, 22);
    KernelCase c("strided_slice", type == kI32 ? "def_int32" : "def_int64", kHostF);
    c.In("Input", type, dims, x).Out("Out", type, {2, 3}, Pick(x, dims, {{2, 0}, {1, 2, 3}}));
    c.attrs = [](mw::OpDef& op) {
      op.SetInts("axes", {0, 1}).SetInts("starts", {-1, 1}).SetInts("ends", {-5, 4});
      op.SetInts("strides", {-2, 1});
    };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// split into sections, unbind and unstack along an axis of x [2, 3, 4].

TEST(ShapeAliasModel, SplitUnbindAndUnstackOfIntegers) {
  const std::vector<int64_t> dims = {2, 3, 4};
  struct Row {
    const char* alias;
    Place place;
    int32_t type;
  };
  const Place host_i64(TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kNCHW);
  for (const Row& row : {Row{"int32", kHostF, kI32}, Row{"def", host_i64, kI64}}) {
    const std::vector<double> x = Values(row.type, 24, 23);
    KernelCase c("split", row.alias, row.place);
    c.In("X", row.type, dims, x)
        .Out("Out", row.type, {2, 3, 1}, Pick(x, dims, {{0, 1}, {0, 1, 2}, {0}}))
        .Out("Out", row.type, {2, 3, 3}, Pick(x, dims, {{0, 1}, {0, 1, 2}, {1, 2, 3}}));
    c.attrs = [](mw::OpDef& op) {
      op.SetInt("axis", -1).SetInt("num", 0).SetInts("sections", {1, 3});
    };
    test::ExpectKernelCase(c);
  }
  {
    const std::vector<double> x = Values(kI64, 24, 24);
    KernelCase c("unbind", "def_int64", kHostF);
    c.In("X", kI64, dims, x);
    for (int64_t i = 0; i < 3; ++i)
      c.Out("Out", kI64, {2, 4}, Pick(x, dims, {{0, 1}, {i}, Steps(0, 4)}));
    c.attrs = [](mw::OpDef& op) { op.SetInt("axis", 1); };
    test::ExpectKernelCase(c);
  }
  {
    const std::vector<double> x = Values(kI32, 24, 25);
    KernelCase c("unstack", "unstack_int32", kHostFAny);
    c.In("X", kI32, dims, x);
    for (int64_t i = 0; i < 4; ++i)
      c.Out("Y", kI32, {2, 3}, Pick(x, dims, {{0, 1}, {0, 1, 2}, {i}}));
    c.attrs = [](mw::OpDef& op) { op.SetInt("axis", 2).SetInt("num", 4); };
    test::ExpectKernelCase(c);
  }
}

// stack of three [2, 3] tensors along axis 1: out[i][k][j] = x_k[i][j].
TEST(ShapeAliasModel, StackOfIntegers) {
  for (int32_t type : {kI32, kI64}) {
    std::vector<std::vector<double>> xs;
    for (uint32_t k = 0; k < 3; ++k) xs.push_back(Values(type, 6, 26 + k));
    std::vector<double> want;
    for (size_t i = 0; i < 2; ++i) {
      for (size_t k = 0; k < 3; ++k) {
        for (size_t j = 0; j < 3; ++j) want.push_back(xs[k][i * 3 + j]);
      }
    }
    KernelCase c("stack", type == kI32 ? "int32_def" : "int64_def", kHostFAny);
    for (const auto& x : xs) c.In("X", type, {2, 3}, x);
    c.Out("Y", type, {2, 3, 3}, want);
    c.attrs = [](mw::OpDef& op) { op.SetInt("axis", 1); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// tile, expand_as, expand_v2 and crop_tensor.

TEST(ShapeAliasModel, TileOfEveryElementType) {
  struct Row {
    const char* alias;
    int32_t type;
  };
  const std::vector<int64_t> dims = {2, 1, 3};
  for (const Row& row : {Row{"def_int32", kI32}, Row{"def_int64", kI64}, Row{"def_int8", kI8},
                         Row{"def_bool", kBool}}) {
    const std::vector<double> x = Values(row.type, 6, 27);
    // repeat_times {2, 3} tiles the last two axes.
    KernelCase c("tile", row.alias, kHostF);
    c.In("X", row.type, dims, x)
        .Out("Out", row.type, {2, 2, 9}, Pick(x, dims, Repeated(dims, {1, 2, 3})));
    c.attrs = [](mw::OpDef& op) { op.SetInts("repeat_times", {2, 3}); };
    test::ExpectKernelCase(c);
  }
}

TEST(ShapeAliasModel, ExpandAndCropOfIntegers) {
  {
    const std::vector<int64_t> dims = {2, 1, 3};
    const std::vector<double> x = Values(kI64, 6, 28);
    KernelCase c("expand_as", "int64", kHostFAny);
    c.In("X", kI64, dims, x)
        .In("target_tensor", kF32, {4, 2, 3}, std::vector<double>(24, 0.5))
        .Out("Out", kI64, {4, 2, 3}, Pick(x, dims, Repeated(dims, {2, 2, 1})));
    test::ExpectKernelCase(c);
  }
  {
    const std::vector<int64_t> dims = {3, 1};
    const std::vector<double> x = Values(kI32, 3, 29);
    KernelCase c("expand_v2", "def_int32", kHostFAny);
    c.In("X", kI32, dims, x)
        .Out("Out", kI32, {2, 3, 4}, Pick(x, {1, 3, 1}, Repeated({1, 3, 1}, {2, 1, 4})));
    c.attrs = [](mw::OpDef& op) { op.SetInts("shape", {2, -1, 4}); };
    test::ExpectKernelCase(c);
  }
  {
    const std::vector<int64_t> dims = {3, 4, 5};
    const std::vector<double> x = Values(kI32, 60, 30);
    KernelCase c("crop_tensor", "int32_precision", kHostFAny);
    c.In("X", kI32, dims, x)
        .Out("Out", kI32, {2, 4, 2}, Pick(x, dims, {{1, 2}, Steps(0, 4), {3, 4}}));
    c.attrs = [](mw::OpDef& op) { op.SetInts("shape", {2, -1, 2}).SetInts("offsets", {1, 0, 3}); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// meshgrid of a [2] and b [3]: ga[i][j] = a[i], gb[i][j] = b[j].
TEST(ShapeAliasModel, MeshgridOfIntegers) {
  for (int32_t type : {kI32, kI64}) {
    const std::vector<double> a = Values(type, 2, 31), b = Values(type, 3, 32);
    KernelCase c("meshgrid", type == kI32 ? "int32" : "int64", kHostFAny);
    c.In("X", type, {2}, a)
        .In("X", type, {3}, b)
        .Out("Out", type, {2, 3}, Pick(a, {2}, {{0, 0, 0, 1, 1, 1}}))
        .Out("Out", type, {2, 3}, Pick(b, {3}, {{0, 1, 2, 0, 1, 2}}));
    test::ExpectKernelCase(c);
  }
}

// fill_zeros_like: zeros of X's dims and LoD; of X's type by the typed
// kernels, floats by "def".
TEST(ShapeAliasModel, FillZerosLikeByAlias) {
  struct Row {
    const char* alias;
    PrecisionType precision;
    int32_t in, out;
  };
  const LoD lod = {{0, 1, 3}};
  for (const Row& row : {Row{"int32", PrecisionType::kFloat, kI32, kI32},
                         Row{"int64", PrecisionType::kFloat, kI64, kI64},
                         Row{"def", PrecisionType::kAny, kI64, kF32}}) {
    KernelCase c("fill_zeros_like", row.alias,
                 Place(TargetType::kHost, row.precision, DataLayoutType::kNCHW));
    c.In("X", row.in, {3, 2}, Values(row.in, 6, 33), lod)
        .Out("Out", row.out, {3, 2}, std::vector<double>(6, 0.0), lod);
    test::ExpectKernelCase(c);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
