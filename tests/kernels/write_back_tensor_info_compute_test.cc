// The host write_back kernel (a deep copy of a tensor; array elements
// shared into empty positions, filled ones kept) and the kernels that
// describe a tensor or an array: shape, is_empty and lod_array_length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "operators/params/framework.h"
#include "operators/params/tensor_info.h"

namespace morvik {
namespace zent {
namespace {

const Place kAnyPlace(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

TEST(WriteBackCompute, TheTensorFormCopies) {
  TensorZent x, y;
  test::SetTensor<float>(&x, {3, 4}, std::vector<float>(12, 2.f));
  x.set_lod({{0, 1, 3}});
  x.set_persistable(true);
  operators::WriteBackParam p;
  p.x = &x;
  p.y = &y;
  test::HostKernelFor("write_back", kAnyPlace, p, "write_back")->Launch();
  EXPECT_EQ(y.dims(), DDim({3, 4}));
  EXPECT_EQ(y.lod(), x.lod());
  EXPECT_EQ(y.precision(), PrecisionType::kFloat);
  EXPECT_TRUE(y.persistable());
  EXPECT_NE(y.data<float>(), x.data<float>());
  x.mutable_data<float>()[0] = 9.f;
  EXPECT_EQ(test::Values<float>(y), std::vector<float>(12, 2.f));
}

// An array of tensors holding one float each, the marker, or no data where
// the marker is negative.
TensorArray Array(const std::vector<float>& markers) {
  TensorArray a(markers.size());
  for (size_t i = 0; i < markers.size(); ++i) {
    if (markers[i] >= 0) test::SetTensor<float>(&a[i], {1}, {markers[i]});
  }
  return a;
}

TEST(WriteBackCompute, TheArrayFormSharesIntoEmptyPositions) {
  struct ArrayCase {
    std::string label;
    std::vector<float> src, dst;
    // After the run: the marker of every destination element; the source's
    // elements (the position below the old destination length is filled
    // back from the destination when the source holds nothing there).
    std::vector<float> want_dst, want_src;
  };
  const std::vector<ArrayCase> cases = {
      {"shorter source", {1, 2}, {-1, 7, -1}, {1, 7}, {1, 2}},
      {"filled kept, empty shared", {1, 2, 3}, {-1, 8, -1}, {1, 8, 3}, {1, 2, 3}},
      {"empty destination", {4, 5}, {}, {4, 5}, {4, 5}},
      {"last position filled back", {1, -1, 3}, {-1, 6}, {1, 6, 3}, {1, 6, 3}},
      {"source shorter than the filled-back position", {1}, {-1, -1, 9}, {1}, {1}},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.label);
    TensorArray src = Array(c.src);
    TensorArray dst = Array(c.dst);
    operators::WriteBackParam p;
    p.tensor_array_copy = true;
    p.array_x = &src;
    p.array_y = &dst;
    test::HostKernelFor("write_back", kAnyPlace, p, "write_back")->Launch();
    ASSERT_EQ(dst.size(), c.want_dst.size());
    for (size_t i = 0; i < dst.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(dst[i].IsInitialized());
      EXPECT_EQ(dst[i].data<float>()[0], c.want_dst[i]);
      if (c.src[i] >= 0 && (i >= c.dst.size() || c.dst[i] < 0)) {
        EXPECT_EQ(dst[i].data<float>(), src[i].data<float>()) << "shared";
      }
    }
    for (size_t i = 0; i < src.size(); ++i) {
      ASSERT_TRUE(src[i].IsInitialized()) << i;
      EXPECT_EQ(src[i].data<float>()[0], c.want_src[i]);
    }
  }
}

TEST(TensorInfoCompute, ShapeIsEmptyAndArrayLength) {
  struct Dims {
    std::vector<int64_t> dims;
    std::vector<int32_t> shape;
    bool empty;
  };
  const std::vector<Dims> cases = {
      {{2, 3, 4}, {2, 3, 4}, false},
      {{}, {}, false},
      {{5, 0, 2}, {5, 0, 2}, true},
      {{4294967298LL, 0}, {2, 0}, true},  // extents truncated to 32 bits
  };
  for (const Dims& c : cases) {
    SCOPED_TRACE(DDim(c.dims).ToString());
    TensorZent x, shape, empty;
    x.Resize(c.dims);
    x.set_precision(PrecisionType::kInt8);
    shape.Resize({static_cast<int64_t>(c.dims.size())});
    empty.Resize({1});
    operators::ShapeParam sp;
    sp.X = &x;
    sp.Out = &shape;
    test::HostKernelFor("shape", kAnyPlace, sp)->Launch();
    EXPECT_EQ(shape.precision(), PrecisionType::kInt32);
    EXPECT_EQ(test::Values<int32_t>(shape), c.shape);
    operators::IsEmptyParam ep;
    ep.X = &x;
    ep.Out = &empty;
    test::HostKernelFor("is_empty", kAnyPlace, ep)->Launch();
    EXPECT_EQ(empty.precision(), PrecisionType::kBool);
    EXPECT_EQ(empty.data<bool>()[0], c.empty);
  }
  for (size_t n : {0, 5}) {
    TensorArray a(n);
    if (n > 0) test::SetTensor<float>(&a[1], {2}, {1.f, 2.f});
    TensorZent out;
    out.Resize({1});
    operators::LoDArrayLengthParam lp;
    lp.x = &a;
    lp.out = &out;
    test::HostKernelFor("lod_array_length", kAnyPlace, lp)->Launch();
    EXPECT_EQ(out.precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::Values<int64_t>(out), std::vector<int64_t>({static_cast<int64_t>(n)}));
  }
}

TEST(TensorInfoComputeDeathTest, AnOutputWithoutRoomIsFatal) {
  TensorZent x, out;
  x.Resize({2, 3});
  out.Resize({1});
  operators::ShapeParam p;
  p.X = &x;
  p.Out = &out;
  EXPECT_DEATH(test::HostKernelFor("shape", kAnyPlace, p)->Launch(),
               "shape: Out \\{1\\} has no room for 2 elements");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
