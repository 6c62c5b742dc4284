// The host gather_nd, scatter_nd_add and gather_tree kernels against plain
// loops: gather_nd with empty, partial and full coordinates for seven
// element types and both index widths; scatter_nd_add with repeated
// tuples, full coordinates, a 3-D index, no index rows and integer wrap for
// all six aliases; gather_tree on the worked example, one step, no steps
// and random paths for both aliases. Out-of-range coordinates and parents
// are in the table of gather_scatter_compute_test.cc.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "operators/params/gather.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// The cases flow through one Run function per kernel: it fills the operands, shapes the output,
// fetches the kernel for one of these places, launches it and compares the result exactly with a
// loop written here. The place does not tell the element type of the operands: gather_nd is
// fetched for any precision and meets its types at launch, while scatter_nd_add and gather_tree
// keep a float place even for integers and are told apart by alias. The template arguments of a
// runner must therefore agree with the alias passed to it.
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// Product of the extents in [from, to). An empty range gives 1, which the callers rely on: a 1-D
// Index has no leading extents and still counts as one tuple, and full coordinates leave a slice
// of one element. A zero extent gives 0.
int64_t Count(const std::vector<int64_t>& dims, size_t from, size_t to) {
  int64_t n = 1;
  for (size_t i = from; i < to; ++i) n *= dims[i];
  return n;
}

// The last extent of index_dims is the tuple length k, the others count tuples. The index is kept
// as int64_t and narrowed to the width under test by the runner.
struct NdCase {
  std::string label;
  std::vector<int64_t> x_dims;
  std::vector<int64_t> index_dims;
  std::vector<int64_t> index;
};

// Row-major position of the tuple's k coordinates within x's first k dims.
int64_t TupleOffset(const std::vector<int64_t>& x_dims, const int64_t* c, size_t k) {
  int64_t offset = 0;
  // Horner's scheme: {2, 4} in x_dims {3, 5, 7} gives 2, then 2 * 5 + 4 = 14. The result counts
  // slices, so callers multiply it by the slice size. With k = 0 it stays 0, the single slice that
  // is all of X.
  for (size_t j = 0; j < k; ++j) offset = offset * x_dims[j] + c[j];
  return offset;
}

// Copies one slice of X per tuple, in tuple order. For X {4, 5} and index {3, 0, 3} the slice is 5
// elements, and the output is elements 15-19, 0-4 and 15-19 again.
template <typename T>
std::vector<T> ReferenceGatherNd(const std::vector<T>& x, const NdCase& c) {
  const size_t k = static_cast<size_t>(c.index_dims.back());
  const int64_t tuples = Count(c.index_dims, 0, c.index_dims.size() - 1);
  const int64_t slice = Count(c.x_dims, k, c.x_dims.size());
  std::vector<T> out;
  for (int64_t t = 0; t < tuples; ++t) {
    const int64_t o = TupleOffset(c.x_dims, c.index.data() + t * k, k);
    for (int64_t e = 0; e < slice; ++e) out.push_back(x[static_cast<size_t>(o * slice + e)]);
  }
  return out;
}

template <typename T, typename I>
void RunGatherNd(const NdCase& c) {
  SCOPED_TRACE(c.label + " " + PrecisionToStr(PrecisionTypeTrait<T>::Type()) + "/" +
               PrecisionToStr(PrecisionTypeTrait<I>::Type()));
  TensorZent x, index, out;
  std::vector<T> xv(static_cast<size_t>(Count(c.x_dims, 0, c.x_dims.size())));
  // The remainder is cast to int before the subtraction, as i is unsigned and would wrap below
  // zero. The values run -8, -5, ... 10 and repeat; uint8_t holds -8 as 248.
  for (size_t i = 0; i < xv.size(); ++i) xv[i] = static_cast<T>(static_cast<int>(i % 7) * 3 - 8);
  test::SetTensor<T>(&x, c.x_dims, xv);
  test::SetTensor<I>(&index, c.index_dims, std::vector<I>(c.index.begin(), c.index.end()));
  // The output shape is Index without its last extent, then the extents of X that the tuple leaves
  // open. Index {2, 2, 2} on X {3, 5, 7} gives {2, 2, 7}; a 1-D Index {2} gives {7}.
  std::vector<int64_t> out_dims(c.index_dims.begin(), c.index_dims.end() - 1);
  for (size_t i = static_cast<size_t>(c.index_dims.back()); i < c.x_dims.size(); ++i) {
    out_dims.push_back(c.x_dims[i]);
  }
  out.Resize(out_dims);
  operators::GatherNdParam p;
  p.x = &x;
  p.index = &index;
  p.out = &out;
  auto k = test::HostKernelFor("gather_nd", kHostAny, p);
  ASSERT_NE(k, nullptr);
  k->Launch();
  // The runner gave out a shape but no element type, so the precision checked here has to come
  // from the launch.
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(test::Values<T>(out), ReferenceGatherNd(xv, c));
}

template <typename T>
void RunGatherNdBothWidths(const NdCase& c) {
  RunGatherNd<T, int32_t>(c);
  RunGatherNd<T, int64_t>(c);
}

TEST(GatherNdCompute, MatchesAPlainLoop) {
  // With no coordinates k is 0: Index {3, 0} still counts 3 tuples, each taking all 6 elements of
  // X, for an output of {3, 2, 3}. Index {0, 1} is the opposite, no tuples and an output of {0,
  // 5}.
  const std::vector<NdCase> cases = {
      {"rows", {4, 5}, {3, 1}, {3, 0, 3}},
      {"partial, odd extents", {3, 5, 7}, {2, 2, 2}, {2, 4, 0, 0, 1, 3, 2, 4}},
      {"full coordinates", {3, 5, 7}, {4, 3}, {2, 4, 6, 0, 0, 0, 1, 2, 3, 2, 0, 5}},
      {"1-D Index is one tuple", {3, 5, 7}, {2}, {1, 4}},
      {"no coordinates repeats X", {2, 3}, {3, 0}, {}},
      {"empty leading extent", {4, 5}, {0, 1}, {}},
      {"large slices", {3, 300}, {4, 1}, {2, 2, 0, 1}},
  };
  for (const NdCase& c : cases) {
    RunGatherNdBothWidths<float>(c);
    RunGatherNdBothWidths<double>(c);
    RunGatherNdBothWidths<int64_t>(c);
    RunGatherNdBothWidths<int32_t>(c);
    RunGatherNdBothWidths<int8_t>(c);
    RunGatherNdBothWidths<uint8_t>(c);
    RunGatherNdBothWidths<bool>(c);
  }
}

// The param holds pointers, so each step changes a tensor in place and the next kernel sees it.
// Kernel creation and launch both sit inside EXPECT_DEATH and run in the child process.
TEST(GatherNdComputeDeathTest, UnsupportedTypesAndShapes) {
  TensorZent x, index, out;
  test::SetTensor<int16_t>(&x, {2}, {1, 2});
  test::SetTensor<int32_t>(&index, {1, 1}, {0});
  out.Resize({1});
  operators::GatherNdParam p;
  p.x = &x;
  p.index = &index;
  p.out = &out;
  EXPECT_DEATH(test::HostKernelFor("gather_nd", kHostAny, p)->Launch(),
               "unsupported input\\(x\\) type: int16_t");
  // X is still int16_t here, yet the index type is the one reported: it is checked before the type
  // of X.
  test::SetTensor<float>(&index, {1, 1}, {0.f});
  EXPECT_DEATH(test::HostKernelFor("gather_nd", kHostAny, p)->Launch(),
               "unsupported index type: float");
  // Both types are supported from here on, leaving only the shapes to fail: a tuple of 3
  // coordinates cannot address an X of rank 2.
  test::SetTensor<float>(&x, {2, 2}, {1, 2, 3, 4});
  test::SetTensor<int32_t>(&index, {1, 3}, {0, 0, 0});
  EXPECT_DEATH(test::HostKernelFor("gather_nd", kHostAny, p)->Launch(),
               "gather_nd Index \\{1,3\\} does not fit X \\{2,2\\}");
  test::SetTensor<int32_t>(&index, {1, 1}, {0});
  // One coordinate into X {2, 2} selects one slice of 2 elements, so an output of 3 does not fit.
  out.Resize({3});
  EXPECT_DEATH(test::HostKernelFor("gather_nd", kHostAny, p)->Launch(),
               "does not hold one slice of X per coordinate");
}

struct NdAddCase {
  std::string label;
  std::vector<int64_t> x_dims;
  std::vector<int64_t> index_dims;
  std::vector<int64_t> index;
};

template <typename T, typename I>
void RunScatterNdAdd(const NdAddCase& c, const std::string& alias) {
  SCOPED_TRACE(c.label + " " + alias);
  const size_t k = static_cast<size_t>(c.index_dims.back());
  const int64_t m = Count(c.index_dims, 0, c.index_dims.size() - 1);
  const int64_t slice = Count(c.x_dims, k, c.x_dims.size());
  std::vector<T> xv(static_cast<size_t>(Count(c.x_dims, 0, c.x_dims.size())));
  // Small whole numbers, -2 to 2 here and -3 to 5 in the updates, keep the float sums exact, so
  // the comparison below needs no tolerance.
  for (size_t i = 0; i < xv.size(); ++i) xv[i] = static_cast<T>(static_cast<int>(i % 5) - 2);
  std::vector<T> uv(static_cast<size_t>(m * slice));
  for (size_t i = 0; i < uv.size(); ++i) uv[i] = static_cast<T>(static_cast<int>(i % 9) - 3);
  // Starting from X and adding in place makes repeated tuples accumulate. For index {1, 1, 0} on X
  // {3, 2}, row 1 becomes {0, 1} + {-3, -2} + {-1, 0} = {-4, -1}, and row 2, which no tuple names,
  // keeps {2, -2}.
  std::vector<T> want = xv;
  for (int64_t t = 0; t < m; ++t) {
    const int64_t o = TupleOffset(c.x_dims, c.index.data() + t * k, k);
    for (int64_t e = 0; e < slice; ++e) {
      want[static_cast<size_t>(o * slice + e)] += uv[static_cast<size_t>(t * slice + e)];
    }
  }
  TensorZent x, index, updates, out;
  test::SetTensor<T>(&x, c.x_dims, xv);
  test::SetTensor<I>(&index, c.index_dims, std::vector<I>(c.index.begin(), c.index.end()));
  // Updates has the shape gather_nd would give its output for the same Index: one slice of X per
  // tuple.
  std::vector<int64_t> u_dims(c.index_dims.begin(), c.index_dims.end() - 1);
  for (size_t i = k; i < c.x_dims.size(); ++i) u_dims.push_back(c.x_dims[i]);
  test::SetTensor<T>(&updates, u_dims, uv);
  out.Resize(c.x_dims);
  operators::ScatterNdAddParam p;
  p.x = &x;
  p.indexs = &index;
  p.updates = &updates;
  p.output = &out;
  auto kernel = test::HostKernelFor("scatter_nd_add", kHostFloat, p, alias);
  ASSERT_NE(kernel, nullptr);
  kernel->Launch();
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(out.dims(), DDim(c.x_dims));
  EXPECT_EQ(test::Values<T>(out), want);
  EXPECT_EQ(test::Values<T>(x), xv) << "X is left as it was";
}

TEST(ScatterNdAddCompute, MatchesAPlainLoop) {
  // Without index rows the output must still be a full copy of X. With Index {2, 0} both tuples
  // are empty and each adds 6 updates over the whole of X: element 1 becomes -1 - 2 + 4 = 1.
  const std::vector<NdAddCase> cases = {
      {"repeated rows", {3, 2}, {3, 1}, {1, 1, 0}},
      {"full coordinates", {3, 2}, {2, 2}, {0, 1, 2, 0}},
      {"3-D Index", {4, 3}, {2, 2, 1}, {3, 0, 3, 1}},
      {"partial, odd extents", {3, 5, 7}, {3, 2}, {2, 4, 0, 1, 2, 4}},
      {"no index rows", {4, 3}, {0, 1}, {}},
      {"empty coordinates add everywhere", {2, 3}, {2, 0}, {}},
  };
  for (const NdAddCase& c : cases) {
    RunScatterNdAdd<float, int32_t>(c, "def");
    RunScatterNdAdd<float, int64_t>(c, "float32_int64");
    RunScatterNdAdd<int32_t, int32_t>(c, "int32_int32");
    RunScatterNdAdd<int32_t, int64_t>(c, "int32_int64");
    RunScatterNdAdd<int64_t, int32_t>(c, "int64_int32");
    RunScatterNdAdd<int64_t, int64_t>(c, "int64_int64");
  }
}

// The index tensor is int64_t, so only aliases with a 64-bit index fit.
template <typename T>
void ExpectWrappingSum(const std::string& alias) {
  SCOPED_TRACE(alias);
  TensorZent x, index, updates, out;
  const T max = std::numeric_limits<T>::max();
  test::SetTensor<T>(&x, {2, 1}, {max, std::numeric_limits<T>::min()});
  // Row 0 takes 1 and then 2: max + 1 wraps to min, and 2 more gives min + 2. Row 1 takes -1, and
  // min - 1 wraps to max. The expected values are built without overflowing in the test itself.
  test::SetTensor<int64_t>(&index, {3, 1}, {0, 0, 1});
  test::SetTensor<T>(&updates, {3, 1}, {1, 2, -1});
  out.Resize({2, 1});
  operators::ScatterNdAddParam p;
  p.x = &x;
  p.indexs = &index;
  p.updates = &updates;
  p.output = &out;
  test::HostKernelFor("scatter_nd_add", kHostFloat, p, alias)->Launch();
  EXPECT_EQ(test::Values<T>(out), (std::vector<T>{static_cast<T>(std::numeric_limits<T>::min() + 2), max}));
}

TEST(ScatterNdAddCompute, IntegerSumsWrap) {
  ExpectWrappingSum<int32_t>("int32_int64");
  ExpectWrappingSum<int64_t>("int64_int64");
}

TEST(ScatterNdAddComputeDeathTest, OperandsOfTheAliasType) {
  TensorZent x, index, updates, out;
  test::SetTensor<float>(&x, {2, 1}, {1, 2});
  test::SetTensor<int32_t>(&index, {1, 1}, {0});
  test::SetTensor<float>(&updates, {1, 1}, {1});
  out.Resize({2, 1});
  operators::ScatterNdAddParam p;
  p.x = &x;
  p.indexs = &index;
  p.updates = &updates;
  p.output = &out;
  // Operands are measured in bytes against the alias: two floats are 8 bytes where two int64_t
  // need 16. The next check passes X as float and fails on Index, 4 bytes where 8 are needed.
  EXPECT_DEATH(test::HostKernelFor("scatter_nd_add", kHostFloat, p, "int64_int32")->Launch(),
               "scatter_nd_add X \\{2,1\\} holds fewer bytes than its elements of 8 bytes");
  EXPECT_DEATH(test::HostKernelFor("scatter_nd_add", kHostFloat, p, "float32_int64")->Launch(),
               "scatter_nd_add Index \\{1,1\\} holds fewer bytes than its elements of 8 bytes");
  // The "def" alias matches the float and int32_t operands, so only the shape is left to fail: two
  // update rows for a single index row.
  test::SetTensor<float>(&updates, {2, 1}, {1, 1});
  EXPECT_DEATH(test::HostKernelFor("scatter_nd_add", kHostFloat, p, "def")->Launch(),
               "must hold one slice of X per index");
}

// Beam j's path, traced back through the parents from the last step.
template <typename T>
std::vector<T> ReferenceGatherTree(const std::vector<T>& ids, const std::vector<T>& parents,
                                   int64_t steps, int64_t batch, int64_t beam) {
  std::vector<T> out(ids.size());
  for (int64_t b = 0; b < batch; ++b) {
    for (int64_t j = 0; j < beam; ++j) {
      int64_t from = j;
      // Runs backwards because a parent names the beam in the step before. In the worked example
      // beam 0 ends at id 5 with parent 1, moves to id 4 with parent 0 and reaches id 1, giving
      // the path 1, 4, 5.
      for (int64_t t = steps - 1; t >= 0; --t) {
        const size_t at = static_cast<size_t>((t * batch + b) * beam + from);
        out[static_cast<size_t>((t * batch + b) * beam + j)] = ids[at];
        // The parent found at step 0 is stored but never used as an index, so parents of the first
        // step may hold anything.
        from = parents[at];
      }
    }
  }
  return out;
}

// Without want the expectation comes from the reference loop; the worked example passes its own so
// that the loop is checked too.
template <typename T>
void RunGatherTree(const std::vector<int64_t>& dims, const std::vector<T>& ids,
                   const std::vector<T>& parents, const std::vector<T>* want = nullptr) {
  const std::string alias = sizeof(T) == 8 ? "int64" : "int32";
  SCOPED_TRACE(alias + " " + DDim(dims).ToString());
  TensorZent i, par, out;
  test::SetTensor<T>(&i, dims, ids);
  test::SetTensor<T>(&par, dims, parents);
  out.Resize(dims);
  operators::GatherTreeParam p;
  p.ids = &i;
  p.parents = &par;
  p.out = &out;
  auto k = test::HostKernelFor("gather_tree", kHostFloatAny, p, alias);
  ASSERT_NE(k, nullptr);
  k->Launch();
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  const std::vector<T> expected =
      want != nullptr ? *want : ReferenceGatherTree(ids, parents, dims[0], dims[1], dims[2]);
  EXPECT_EQ(test::Values<T>(out), expected);
}

template <typename T>
void GatherTreeCases() {
  const std::vector<T> example_want = {1, 2, 4, 3, 5, 6};
  RunGatherTree<T>({3, 1, 2}, {1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 1, 0}, &example_want);
  RunGatherTree<T>({1, 2, 3}, {1, 2, 3, 4, 5, 6}, {9, 9, 9, 9, 9, 9});  // parents unread
  RunGatherTree<T>({0, 2, 3}, {}, {});
  RunGatherTree<T>({2, 0, 3}, {}, {});
  for (const std::vector<int64_t>& dims : {std::vector<int64_t>{5, 3, 4}, {7, 1, 5}, {4, 2, 1}}) {
    const size_t n = static_cast<size_t>(dims[0] * dims[1] * dims[2]);
    std::vector<T> ids(n), parents(n);
    for (size_t i = 0; i < n; ++i) {
      // 7 and 31 share no factor, so the ids differ within any 31 successive positions and a wrong
      // beam or step shows.
      ids[i] = static_cast<T>(i * 7 % 31);
      // The remainder keeps each parent inside [0, beam). With 5 beams it is always 3, so all
      // paths merge into beam 3 before the last step; with 1 beam it is 0 and the output equals
      // the ids.
      parents[i] = static_cast<T>((i * 5 + 3) % static_cast<size_t>(dims[2]));
    }
    RunGatherTree<T>(dims, ids, parents);
  }
}

TEST(GatherTreeCompute, MatchesAPlainLoop) {
  GatherTreeCases<int32_t>();
  GatherTreeCases<int64_t>();
}

TEST(GatherTreeComputeDeathTest, RankAndOperandTypes) {
  TensorZent i, par, out;
  test::SetTensor<int64_t>(&i, {2, 2}, {1, 2, 3, 4});
  test::SetTensor<int64_t>(&par, {2, 2}, {0, 0, 0, 0});
  out.Resize({2, 2});
  operators::GatherTreeParam p;
  p.ids = &i;
  p.parents = &par;
  p.out = &out;
  EXPECT_DEATH(test::HostKernelFor("gather_tree", kHostFloatAny, p, "int64")->Launch(),
               "gather_tree needs Ids of shape \\[max_time, batch, beam\\], not \\{2,2\\}");
  // The same 4 elements now have a valid rank of 3, so the launch gets past the shape check and
  // fails on int64_t data under the int32 alias.
  i.Resize({2, 1, 2});
  par.Resize({2, 1, 2});
  out.Resize({2, 1, 2});
  EXPECT_DEATH(test::HostKernelFor("gather_tree", kHostFloatAny, p, "int32")->Launch(),
               "gather_tree Ids holds int64_t elements where the kernel reads int32_t");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
