// The ARM transpose kernels against a plain index mapping: every
// permutation of ranks 2 to 6 with odd extents (and extents of 1) for each
// element type, ranks above 6, the batched matrix transpose around its 4x4
// tiles, the permutations that move no data, the re-classification when the
// shape changes, and the fatal checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "kernels/arm/transpose_compute.h"
#include "operators/params/shape.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::TransposeCompute;

// Each test runs a registry-created transpose kernel through Transposer and compares its output
// with RefTranspose, which moves one element at a time. Inputs come from Iota, whose values vary
// with position, so misplaced elements show up as wrong values. Some tests also ask the kernel
// after a launch whether it moved data or took the matrix path, which pins the choice of path as
// well as the result. The fatal cases build their tensors by hand where Run would give them
// consistent storage and precision.
const Place kArmAny(TargetType::kARM, PrecisionType::kAny, DataLayoutType::kNCHW);

// out[o] = in[i] with i[axis[k]] = o[k], walking the output in order.
template <typename T>
std::vector<T> RefTranspose(const std::vector<T>& in, const std::vector<int64_t>& dims,
                            const std::vector<int32_t>& axis) {
  const size_t rank = dims.size();
  std::vector<int64_t> in_strides(rank, 1);
  // Row-major strides, built from the last axis back: dims {3,5,7} give {35,7,1}. The rank must be
  // at least 1, because rank - 1 is unsigned.
  for (size_t j = rank - 1; j > 0; --j) in_strides[j - 1] = in_strides[j] * dims[j];
  std::vector<int64_t> out_dims(rank);
  for (size_t k = 0; k < rank; ++k) out_dims[k] = dims[axis[k]];
  std::vector<T> out;
  out.reserve(in.size());
  std::vector<int64_t> o(rank, 0);
  for (size_t n = 0; n < in.size(); ++n) {
    int64_t src = 0;
    // Output axis k steps along input axis axis[k], so it takes that axis's stride. With dims
    // {3,5} and axis {1,0}, o = {2,1} gives 2*1 + 1*5 = 7, which is input row 1, column 2.
    for (size_t k = 0; k < rank; ++k) src += o[k] * in_strides[axis[k]];
    out.push_back(in[src]);
    // Counts o up like an odometer, last axis fastest. An axis that reaches its extent returns to
    // 0 and carries into the one before it; the post-decrement test lets the unsigned k stop after
    // 0.
    for (size_t k = rank; k-- > 0;) {
      if (++o[k] < out_dims[k]) break;
      o[k] = 0;
    }
  }
  return out;
}

// One transpose kernel from the registry with its tensors.
class Transposer {
 public:
  // param_ keeps the addresses of the members x_ and out_, so a Transposer must stay at the
  // address where it was constructed.
  explicit Transposer(std::vector<int32_t> axis, const std::string& op_type = "transpose")
      : kernel_(test::CreateRegisteredKernel(op_type, kArmAny)) {
    param_.x = &x_;
    param_.output = &out_;
    param_.axis = std::move(axis);
    kernel_->SetParam(param_);
  }

  // Sets the input and the output dims the operator would infer, launches.
  template <typename T>
  std::vector<T> Run(const std::vector<int64_t>& dims, const std::vector<T>& values) {
    x_.Resize(DDim(dims));
    // std::copy checks no bounds, so values must hold exactly as many elements as dims describe.
    std::copy(values.begin(), values.end(), x_.mutable_data<T>());
    std::vector<int64_t> out_dims(dims.size());
    // Bounded by both lengths so that an axis list shorter than dims still reaches the kernel's
    // own check. Axis {0,2,1} with dims {1,2,3,4} gives {1,3,2,0}, the last extent keeping its
    // initial 0.
    for (size_t k = 0; k < dims.size() && k < param_.axis.size(); ++k) {
      out_dims[k] = dims[param_.axis[k]];
    }
    out_.Resize(DDim(out_dims));
    kernel_->Launch();
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_EQ(out_.precision(), x_.precision());
    return std::vector<T>(out_.data<T>(), out_.data<T>() + out_.numel());
  }

  void Launch() { kernel_->Launch(); }
  const TransposeCompute& kernel() const {
    // Relies on the registry having returned a TransposeCompute; the path queries used by the
    // tests are made through this type.
    return *dynamic_cast<const TransposeCompute*>(kernel_.get());
  }
  TensorZent& x() { return x_; }
  TensorZent& out() { return out_; }

 private:
  // Members are destroyed in reverse order, so kernel_, declared last, goes before the param and
  // the tensors the param points to.
  TensorZent x_;
  TensorZent out_;
  operators::TransposeParam param_;
  std::unique_ptr<KernelBase> kernel_;
};

template <typename T>
std::vector<T> Iota(int64_t n) {
  std::vector<T> v(static_cast<size_t>(n));
  // Keeps values in -60..59, which fits int8_t as well as the wider types. The sequence repeats
  // after 120 elements: index 119 gives 59 and index 120 gives -60 again.
  for (int64_t i = 0; i < n; ++i) v[i] = static_cast<T>(i % 120 - 60);
  return v;
}

std::vector<int64_t> DimsOfRank(int rank) {
  switch (rank) {
    case 2: return {3, 5};
    case 3: return {3, 5, 7};
    case 4: return {3, 1, 5, 7};
    case 5: return {3, 5, 1, 3, 5};
    // The default stands for rank 6 only; a larger rank would get a six-extent shape that no
    // longer matches its axis list.
    default: return {3, 1, 5, 3, 1, 3};
  }
}

template <typename T>
void ExpectEveryPermutation(int rank) {
  const std::vector<int64_t> dims = DimsOfRank(rank);
  const int64_t n = DDim(dims).Product();
  const std::vector<T> in = Iota<T>(n);
  std::vector<int32_t> axis(rank);
  // next_permutation visits the whole set only when it starts from ascending order; it returns
  // false after the descending one, which ends the loop.
  std::iota(axis.begin(), axis.end(), 0);
  do {
    // The rank's parity picks the op type, so even ranks go through transpose and odd ones through
    // transpose2.
    Transposer t(axis, axis.size() % 2 == 0 ? "transpose" : "transpose2");
    // The fatal form leaves this helper at the first mismatch, so a broken rank reports one axis
    // list instead of up to 720.
    ASSERT_EQ(t.Run(dims, in), RefTranspose(in, dims, axis))
        << "rank " << rank << " axis " << DDim(std::vector<int64_t>(axis.begin(), axis.end())).ToString();
  } while (std::next_permutation(axis.begin(), axis.end()));
}

TEST(TransposeCompute, EveryPermutationOfRanksTwoToSix) {
  test::ScopedDevice dev;
  dev.Threads(3);
  for (int rank = 2; rank <= 6; ++rank) {
    SCOPED_TRACE(rank);
    ExpectEveryPermutation<float>(rank);
    ExpectEveryPermutation<int32_t>(rank);
    // Ranks 2 to 6 make 872 permutations per type; stopping at rank 4 leaves 32 for each of these.
    if (rank <= 4) {
      ExpectEveryPermutation<int8_t>(rank);
      ExpectEveryPermutation<int64_t>(rank);
      ExpectEveryPermutation<double>(rank);
    }
  }
}

TEST(TransposeCompute, RanksAboveSix) {
  test::ScopedDevice dev;
  dev.Threads(3);
  const std::vector<std::vector<int64_t>> shapes = {{2, 3, 1, 2, 3, 1, 2},
                                                    {2, 1, 3, 2, 1, 2, 3, 2}};
  for (const std::vector<int64_t>& dims : shapes) {
    const int rank = static_cast<int>(dims.size());
    std::vector<int32_t> reversed(rank);
    // Filling through reverse iterators puts 0 last: rank 7 gives {6,5,4,3,2,1,0}.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    std::vector<int32_t> rotated(rank);
    for (int i = 0; i < rank; ++i) rotated[i] = (i + 1) % rank;
    std::vector<int32_t> swapped(rank);
    std::iota(swapped.begin(), swapped.end(), 0);
    // For rank 7 the two swaps give {3,5,2,0,4,1,6}: distant axes trade places while the last one
    // stays put.
    std::swap(swapped[1], swapped[rank - 2]);
    std::swap(swapped[0], swapped[3]);
    for (const auto& axis : {reversed, rotated, swapped}) {
      const std::vector<float> in = Iota<float>(DDim(dims).Product());
      Transposer t(axis);
      EXPECT_EQ(t.Run(dims, in), RefTranspose(in, dims, axis)) << "rank " << rank;
    }
  }
}

TEST(TransposeCompute, MatrixTransposeAroundItsTiles) {
  test::ScopedDevice dev;
  struct Case {
    std::vector<int64_t> dims;
    std::vector<int32_t> axis;
  };
  // The extents leave different remainders around 4x4 tiles: 4x4 fits exactly, 5x7 leaves one row
  // and three columns, and 17x3 and 2x9 are too narrow on one side for a full tile. The rank 4
  // cases reduce to matrices by merging neighbouring axes: {2,6,3,5} with {0,2,3,1} is two 6x15
  // matrices, and {3,4,2,5} with {1,2,3,0} is one 3x40.
  const std::vector<Case> cases = {
      {{1, 4, 4}, {0, 2, 1}},     {{2, 5, 7}, {0, 2, 1}},     {{3, 8, 13}, {0, 2, 1}},
      {{1, 17, 3}, {0, 2, 1}},    {{2, 3, 17}, {0, 2, 1}},    {{1, 2, 9}, {0, 2, 1}},
      {{37, 33}, {1, 0}},         {{2, 6, 3, 5}, {0, 2, 3, 1}},  // NCHW to NHWC
      {{3, 4, 2, 5}, {1, 2, 3, 0}}, {{2, 3, 9, 4}, {0, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<float> in = Iota<float>(DDim(c.dims).Product());
    const std::vector<float> want = RefTranspose(in, c.dims, c.axis);
    Transposer t(c.axis);
    const std::vector<float> got =
        test::RunAtThreadCounts<float>(dev, [&] { return t.Run(c.dims, in); });
    EXPECT_TRUE(t.kernel().uses_matrix_transpose()) << DDim(c.dims).ToString();
    EXPECT_EQ(got, want) << DDim(c.dims).ToString();
  }
}

TEST(TransposeCompute, PermutationsThatMoveNoDataCopy) {
  struct Case {
    std::vector<int64_t> dims;
    std::vector<int32_t> axis;
  };
  // The second and third cases reorder only extents of 1, so the element order stays that of the
  // input although the axis list is not the identity.
  const std::vector<Case> cases = {
      {{2, 3, 4, 5}, {0, 1, 2, 3}},
      {{3, 1, 1, 1}, {0, 2, 3, 1}},
      {{2, 5, 1, 1}, {0, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    Transposer t(c.axis);
    t.x().set_lod({{0, 1, 2}});
    const std::vector<int64_t> in = Iota<int64_t>(DDim(c.dims).Product());
    EXPECT_EQ(t.Run(c.dims, in), in) << DDim(c.dims).ToString();
    EXPECT_FALSE(t.kernel().moves_data()) << DDim(c.dims).ToString();
    EXPECT_EQ(t.out().dims(), DDim(c.dims));
    EXPECT_EQ(t.out().lod(), (LoD{{0, 1, 2}}));
    // Equal values alone would also pass if the output aliased the input, hence the comparison of
    // buffers.
    EXPECT_NE(t.out().buffer(), t.x().buffer()) << "a copy, not a share";
  }
}

TEST(TransposeCompute, GeneralPermutationsAndIntegerMatrices) {
  // NHWC to NCHW moves two axes: the general walk.
  Transposer nchw({0, 3, 1, 2});
  const std::vector<float> f = Iota<float>(2 * 3 * 4 * 5);
  EXPECT_EQ(nchw.Run<float>({2, 3, 4, 5}, f), RefTranspose<float>(f, {2, 3, 4, 5}, {0, 3, 1, 2}));
  EXPECT_TRUE(nchw.kernel().moves_data());
  // Seen as plain index arithmetic this is also a batch of 12x5 matrix transposes, so the
  // expectation pins the kernel's choice of path, not a property of the permutation.
  EXPECT_FALSE(nchw.kernel().uses_matrix_transpose());

  // int32 takes the general walk even where float takes the matrix one, and
  // lands in the same layout.
  Transposer i32({1, 0});
  Transposer f32({1, 0});
  const std::vector<int32_t> v = Iota<int32_t>(15);
  const std::vector<int32_t> got = i32.Run<int32_t>({3, 5}, v);
  const std::vector<float> fgot = f32.Run<float>({3, 5}, std::vector<float>(v.begin(), v.end()));
  EXPECT_EQ(std::vector<float>(got.begin(), got.end()), fgot);
  EXPECT_EQ(got, RefTranspose<int32_t>(v, {3, 5}, {1, 0}));
}

TEST(TransposeCompute, ReclassifiesWhenTheShapeChanges) {
  // One kernel serves every shape below, going from matrix path to plain copy and back, so a
  // classification kept from an earlier launch would fail the checks.
  Transposer t({0, 2, 1});
  const std::vector<float> a = Iota<float>(24);
  EXPECT_EQ(t.Run<float>({2, 3, 4}, a), RefTranspose<float>(a, {2, 3, 4}, {0, 2, 1}));
  EXPECT_TRUE(t.kernel().uses_matrix_transpose());
  const std::vector<float> b = Iota<float>(4);
  EXPECT_EQ(t.Run<float>({4, 1, 1}, b), b);
  EXPECT_FALSE(t.kernel().moves_data());
  const std::vector<float> c = Iota<float>(30);
  EXPECT_EQ(t.Run<float>({1, 5, 6}, c), RefTranspose<float>(c, {1, 5, 6}, {0, 2, 1}));
  EXPECT_TRUE(t.kernel().uses_matrix_transpose());
  // Zero elements: nothing to move.
  EXPECT_TRUE(t.Run<float>({2, 0, 3}, {}).empty());
  EXPECT_EQ(t.out().dims(), DDim({2, 3, 0}));
}

TEST(TransposeComputeDeathTest, UnsupportedElementTypeShortStorageAndAxisLength) {
  const auto fp16 = [] {
    Transposer t({1, 0});
    t.x().Resize({2, 3});
    t.x().mutable_data<int16_t>();
    // Relabelled after the allocation, so kFP16 is the precision in force at launch, over storage
    // with elements of the same two-byte width.
    t.x().set_precision(PrecisionType::kFP16);
    t.out().Resize({3, 2});
    t.Launch();
  };
  EXPECT_DEATH(fp16(), test::LiteralPattern("Not support the dtype: 5"));
  // A float input holding bytes for int8 elements only.
  const auto short_storage = [] {
    Transposer t({1, 0});
    t.x().Resize({2, 3});
    // Six int8 elements take 6 bytes, while the float label set next calls for 24.
    t.x().mutable_data<int8_t>();
    t.x().set_precision(PrecisionType::kFloat);
    t.out().Resize({3, 2});
    t.Launch();
  };
  EXPECT_DEATH(short_storage(),
               test::LiteralPattern("transpose X {2,3} holds fewer bytes than its elements of 4 "
                                    "bytes"));
  const auto short_axis = [] {
    Transposer t({0, 2, 1});
    t.Run<float>({1, 2, 3, 4}, Iota<float>(24));
  };
  EXPECT_DEATH(short_axis(),
               test::LiteralPattern("Check failed: _num_axes == param.axis.size(): axis size is "
                                    "not match to input dims"));
  const auto rank_changes = [] {
    // The first Run is valid; only the second, with three dims against two axes, must die. This
    // shows that the axis length is checked again when the rank changes.
    Transposer t({1, 0});
    t.Run<float>({2, 3}, Iota<float>(6));
    t.Run<float>({2, 3, 1}, Iota<float>(6));
  };
  EXPECT_DEATH(rank_changes(), test::LiteralPattern("axis size is not match to input dims"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
