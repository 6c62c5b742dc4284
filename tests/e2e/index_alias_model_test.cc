// One-operator models on the kernels that pick elements by integer indices,
// each named by its alias and element types, run through the predictor and
// checked against plain loops:
//  - arg_max of int64, int32, int16 and uint8 data on the host and on ARM,
//    int32 and int64 indices; ties go to the last maximum on the host and
//    to the first on ARM;
//  - gather by int64 indices along an int32 axis tensor and by int32
//    indices along an int64 one;
//  - index_select of int32, int16 and int8 data;
//  - lookup_table and lookup_table_v2 by int32 and int64 ids, float and
//    int8 tables, padding rows and the ids' LoD;
//  - scatter by int32 ids, overwriting and adding;
//  - one_hot_v2 of int64 indices, to floats with rows out of range and to
//    int64 with the depth from a tensor.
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

int64_t Count(const std::vector<int64_t>& dims, size_t from, size_t to) {
  int64_t n = 1;
  for (size_t i = from; i < to; ++i) n *= dims[i];
  return n;
}

// ---------------------------------------------------------------------------
// arg_max over x [3, 4, 5].

const std::vector<int64_t> kArgDims = {3, 4, 5};

// The index of the largest element along `axis`, for every other position;
// among equal largest ones the last or the first.
std::vector<double> ArgMaxRef(const std::vector<double>& x, const std::vector<int64_t>& dims,
                              int axis, bool last) {
  const int64_t outer = Count(dims, 0, axis), len = dims[axis];
  const int64_t inner = Count(dims, axis + 1, dims.size());
  std::vector<double> out;
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t k = 0; k < inner; ++k) {
      int64_t best = 0;
      for (int64_t i = 1; i < len; ++i) {
        const double v = x[(o * len + i) * inner + k], b = x[(o * len + best) * inner + k];
        if (v > b || (last && v == b)) best = i;
      }
      out.push_back(static_cast<double>(best));
    }
  }
  return out;
}

struct ArgRow {
  const char* alias;
  int32_t type;
  std::vector<double> x;
  int axis;  // as the attribute has it
  bool keepdims;
  int dtype;  // of the indices: 2 int32, 3 or -1 int64
};

std::vector<ArgRow> ArgRows() {
  const size_t n = static_cast<size_t>(Count(kArgDims, 0, 3));
  // Few distinct values: ties along every axis. The uint8 values pass 127,
  // where a signed comparison would turn them over.
  std::vector<double> bytes = IntValues(n, 4, 0, 6);
  for (double& v : bytes) v = v * 40 + 15;
  return {
      {"int64", mw::var_type::kInt64, IntValues(n, 1, -3, 3, k2p35), 1, false, -1},
      {"int32", mw::var_type::kInt32, IntValues(n, 2, -3, 3, k2p16), -1, true, 2},
      {"int16", mw::var_type::kInt16, IntValues(n, 3, -3, 3, k2p8), 0, false, 3},
      {"uint8", mw::var_type::kUInt8, bytes, 2, true, 2},
  };
}

TEST(IndexAliasModel, ArgMaxOfIntegersByTarget) {
  for (TargetType target : {TargetType::kHost, TargetType::kARM}) {
    for (const ArgRow& row : ArgRows()) {
      const int axis = row.axis < 0 ? row.axis + 3 : row.axis;
      std::vector<int64_t> out_dims;
      for (int i = 0; i < 3; ++i) {
        if (i != axis) out_dims.push_back(kArgDims[i]);
        if (i == axis && row.keepdims) out_dims.push_back(1);
      }
      KernelCase c("arg_max", row.alias, Place(target, PrecisionType::kAny, DataLayoutType::kNCHW));
      c.In("X", row.type, kArgDims, row.x)
          .Out("Out", row.dtype == 2 ? mw::var_type::kInt32 : mw::var_type::kInt64, out_dims,
               ArgMaxRef(row.x, kArgDims, axis, target == TargetType::kHost));
      c.attrs = [row](mw::OpDef& op) {
        op.SetInt64("axis", row.axis).SetBool("keepdims", row.keepdims).SetInt("dtype", row.dtype);
      };
      test::ExpectKernelCase(c);
    }
  }
}

// ---------------------------------------------------------------------------
// gather and index_select: the slices of x at the listed positions along one
// axis.

std::vector<double> TakeAlong(const std::vector<double>& x, const std::vector<int64_t>& dims,
                              int axis, const std::vector<double>& idx) {
  const int64_t outer = Count(dims, 0, axis), len = dims[axis];
  const int64_t inner = Count(dims, axis + 1, dims.size());
  std::vector<double> out;
  for (int64_t o = 0; o < outer; ++o) {
    for (double j : idx) {
      for (int64_t k = 0; k < inner; ++k) {
        out.push_back(x[(o * len + static_cast<int64_t>(j)) * inner + k]);
      }
    }
  }
  return out;
}

std::vector<int64_t> Taken(std::vector<int64_t> dims, int axis, size_t count) {
  dims[axis] = static_cast<int64_t>(count);
  return dims;
}

TEST(IndexAliasModel, GatherByEveryIndexAndAxisType) {
  struct Row {
    const char* alias;
    int32_t data, index, axis_type;
    std::vector<int64_t> dims;
    double wide;
    int axis;
    std::vector<double> idx;
  };
  const std::vector<Row> rows = {
      {"int64int32", mw::var_type::kInt64, mw::var_type::kInt64, mw::var_type::kInt32, {3, 4},
       k2p35, 1, {3, 0, 3, 1, 2}},
      {"int32int64", mw::var_type::kInt32, mw::var_type::kInt32, mw::var_type::kInt64, {4, 2},
       k2p16, 0, {2, 2, 0}},
  };
  for (const Row& row : rows) {
    const std::vector<double> x =
        IntValues(static_cast<size_t>(Count(row.dims, 0, 2)), 7, -9, 9, row.wide);
    KernelCase c("gather", row.alias,
                 Place(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW));
    c.In("X", row.data, row.dims, x)
        .In("Index", row.index, {static_cast<int64_t>(row.idx.size())}, row.idx)
        .Stored("Axis", row.axis_type, {1}, {static_cast<double>(row.axis)})
        .Out("Out", row.data, Taken(row.dims, row.axis, row.idx.size()),
             TakeAlong(x, row.dims, row.axis, row.idx));
    test::ExpectKernelCase(c);
  }
}

TEST(IndexAliasModel, IndexSelectOfNarrowIntegers) {
  struct Row {
    const char* alias;
    int32_t type;
    std::vector<int64_t> dims;
    std::vector<double> x;
    int dim;
    std::vector<double> idx;
  };
  const std::vector<Row> rows = {
      {"int32", mw::var_type::kInt32, {3, 2}, {1, 2, 3, 4, 5, 65537 * 6}, 0, {2, 0, 2}},
      {"int16", mw::var_type::kInt16, {2, 3, 4}, IntValues(24, 8, -30, 30, k2p8), -1, {3, 0}},
      {"int8", mw::var_type::kInt8, {4, 3}, IntValues(12, 9, -128, 127), 1, {1, 1, 0, 2}},
  };
  for (const Row& row : rows) {
    const int dim = row.dim < 0 ? row.dim + static_cast<int>(row.dims.size()) : row.dim;
    KernelCase c("index_select", row.alias,
                 Place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW));
    c.In("X", row.type, row.dims, row.x)
        .In("Index", mw::var_type::kInt64, {static_cast<int64_t>(row.idx.size())}, row.idx)
        .Out("Out", row.type, Taken(row.dims, dim, row.idx.size()),
             TakeAlong(row.x, row.dims, dim, row.idx));
    c.attrs = [row](mw::OpDef& op) { op.SetInt("dim", row.dim); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// lookup_table(_v2): row id of the stored table for every id, zeros for the
// padding id.

TEST(IndexAliasModel, LookupTablesByIntegerIds) {
  struct Row {
    const char* op;
    const char* alias;
    int32_t table, ids;
    int64_t rows, width;
    std::vector<int64_t> id_dims;
    std::vector<double> id_values;
    int64_t padding_idx;
    LoD lod;
  };
  const std::vector<Row> rows = {
      {"lookup_table", "float_int32", mw::var_type::kFP32, mw::var_type::kInt32, 5, 3, {4, 1},
       {4, 0, 2, 0}, 2, {{0, 1, 4}}},
      {"lookup_table_v2", "int8_int64", mw::var_type::kInt8, mw::var_type::kInt64, 6, 2, {2, 3},
       {5, 1, 1, 0, 3, 4}, -1, {}},
      {"lookup_table_v2", "int8_int32", mw::var_type::kInt8, mw::var_type::kInt32, 4, 5, {3},
       {0, 3, 2}, 0, {{0, 2, 3}}},
      {"lookup_table_v2", "float_int32", mw::var_type::kFP32, mw::var_type::kInt32, 4, 3, {2, 2},
       {3, 1, 2, 3}, 3, {}},
  };
  for (const Row& row : rows) {
    const std::vector<double> w = row.table == mw::var_type::kInt8
                                      ? IntValues(static_cast<size_t>(row.rows * row.width), 10,
                                                  -128, 127)
                                      : IntValues(static_cast<size_t>(row.rows * row.width), 11,
                                                  -50, 50);
    std::vector<int64_t> out_dims = row.id_dims;
    if (std::string(row.op) == "lookup_table") {
      out_dims.back() = row.width;
    } else {
      out_dims.push_back(row.width);
    }
    std::vector<double> want;
    for (double id : row.id_values) {
      for (int64_t k = 0; k < row.width; ++k) {
        want.push_back(id == row.padding_idx ? 0 : w[static_cast<size_t>(id * row.width + k)]);
      }
    }
    KernelCase c(row.op, row.alias,
                 Place(TargetType::kARM, PrecisionType::kAny, DataLayoutType::kNCHW));
    c.Stored("W", row.table, {row.rows, row.width}, w)
        .In("Ids", row.ids, row.id_dims, row.id_values, row.lod)
        .Out("Out", row.table, out_dims, want, row.lod);
    c.attrs = [row](mw::OpDef& op) { op.SetInt64("padding_idx", row.padding_idx); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// scatter by int32 ids: zeros with the update rows written or added at
// their ids.

TEST(IndexAliasModel, ScatterByInt32IdsOverwritesOrAdds) {
  const std::vector<double> x = IntValues(8, 12, -5, 5), updates = IntValues(6, 13, -5, 5);
  const std::vector<double> ids = {2, 0, 2};
  for (bool overwrite : {true, false}) {
    std::vector<double> want(8, 0.0);
    for (size_t i = 0; i < ids.size(); ++i) {
      for (size_t k = 0; k < 2; ++k) {
        double& o = want[static_cast<size_t>(ids[i]) * 2 + k];
        o = overwrite ? updates[i * 2 + k] : o + updates[i * 2 + k];
      }
    }
    KernelCase c("scatter", "ids_int32",
                 Place(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW));
    c.In("X", mw::var_type::kFP32, {4, 2}, x)
        .In("Ids", mw::var_type::kInt32, {3}, ids)
        .In("Updates", mw::var_type::kFP32, {3, 2}, updates)
        .Out("Out", mw::var_type::kFP32, {4, 2}, want);
    c.attrs = [overwrite](mw::OpDef& op) { op.SetBool("overwrite", overwrite); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// one_hot_v2 of int64 indices: a row of `depth` with a 1 at the index.

std::vector<double> OneHot(const std::vector<double>& idx, int depth) {
  std::vector<double> out;
  for (double i : idx) {
    for (int k = 0; k < depth; ++k) out.push_back(k == i ? 1 : 0);
  }
  return out;
}

TEST(IndexAliasModel, OneHotV2OfInt64Indices) {
  const Place place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  {
    // Float rows; -1 and 4 are out of range at depth 4 and give zero rows.
    const std::vector<double> idx = {1, 0, 3, -1, 2, 4};
    KernelCase c("one_hot_v2", "def", place);
    c.In("X", mw::var_type::kInt64, {2, 3}, idx)
        .Out("Out", mw::var_type::kFP32, {2, 3, 4}, OneHot(idx, 4));
    c.attrs = [](mw::OpDef& op) {
      op.SetInt("depth", 4).SetInt("dtype", 5).SetBool("allow_out_of_range", true);
    };
    test::ExpectKernelCase(c);
  }
  {
    // int64 rows, the depth tensor's 5 in place of the attribute's 3.
    const std::vector<double> idx = {4, 0, 2};
    KernelCase c("one_hot_v2", "def", place);
    c.In("X", mw::var_type::kInt64, {3}, idx)
        .Stored("depth_tensor", mw::var_type::kInt32, {1}, {5})
        .Out("Out", mw::var_type::kInt64, {3, 5}, OneHot(idx, 5));
    c.attrs = [](mw::OpDef& op) {
      op.SetInt("depth", 3).SetInt("dtype", 3).SetBool("allow_out_of_range", false);
    };
    test::ExpectKernelCase(c);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
