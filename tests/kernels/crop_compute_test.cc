// The host crop and crop_tensor kernels: the box at the offsets with Out's
// shape, offsets from the attribute, the Offsets tensor or the OffsetsTensor
// array, crop_tensor's -1 extents, the int32 instances bit for bit, and the
// fatal checks of the box.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/slice.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

using operators::CropParam;
using operators::CropTensorParam;

// The element type is not always read from this place: crop's int32 kernel is found by the place's
// precision, but crop_tensor's int32 instance is registered under the float place and told apart
// by the alias "int32_precision".
const Place kHostFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);
const Place kHostInt32Any(TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kAny);

// The kernel lives only for the duration of the call, so results are read from the tensors that p
// points to, which the caller owns. ASSERT_NE needs a function returning void, and on a null
// kernel it ends Launch alone, not the test that called it.
template <typename P>
void Launch(const std::string& op, const Place& place, const P& p,
            const std::string& alias = "def") {
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(op, place, alias);
  ASSERT_NE(k, nullptr);
  k->SetParam(p);
  k->Launch();
}

std::vector<float> Iota(int n) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<float>(i);
  return v;
}

TEST(CropCompute, OffsetsFromTheAttributeOrTheTensor) {
  TensorZent x, out, offsets;
  // Each element holds its own flat index, so element (a, b, c) is (a * 4 + b) * 5 + c and a wrong
  // box shows up in the values.
  test::SetTensor<float>(&x, {3, 4, 5}, Iota(60));
  out.Resize({2, 2, 5});
  CropParam p;
  p.X = &x;
  p.Out = &out;
  // Two offsets for rank 3 leave axis 2 uncropped, so Out must keep X's extent of 5 there. The box
  // covers a in [1, 3) and b in [2, 4), and its first value is (1 * 4 + 2) * 5 = 30.
  p.offsets = {1, 2};
  Launch("crop", kHostFloatAny, p);
  std::vector<float> want;
  for (int a = 1; a < 3; ++a)
    for (int b = 2; b < 4; ++b)
      for (int c = 0; c < 5; ++c) want.push_back(static_cast<float>((a * 4 + b) * 5 + c));
  EXPECT_EQ(test::Values<float>(out), want);
  // The tensor wins over an attribute of any length.
  test::SetTensor<int64_t>(&offsets, {3}, {0, 1, 3});
  p.Offsets = &offsets;
  // Five offsets of 9 would be too many for rank 3 and also out of range, so the launch can pass
  // only if the attribute is ignored.
  p.offsets = {9, 9, 9, 9, 9};
  // From offsets {0, 1, 3} the box ends at {3, 4, 5}, exactly X's extents: the ends are exclusive,
  // and touching them is allowed.
  out.Resize({3, 3, 2});
  Launch("crop", kHostFloatAny, p);
  want.clear();
  for (int a = 0; a < 3; ++a)
    for (int b = 1; b < 4; ++b)
      for (int c = 3; c < 5; ++c) want.push_back(static_cast<float>((a * 4 + b) * 5 + c));
  EXPECT_EQ(test::Values<float>(out), want);
  // No offsets: X copied whole.
  CropParam whole;
  whole.X = &x;
  whole.Out = &out;
  out.Resize({3, 4, 5});
  Launch("crop", kHostFloatAny, whole);
  EXPECT_EQ(test::Values<float>(out), Iota(60));
}

TEST(CropCompute, Int32InstancesCopyBitForBit) {
  TensorZent x, out;
  // A trip through float would change some of these: INT32_MAX and 0x12345678 need more than
  // float's 24 significant bits, and 0x7f800001 read as a float is a signalling NaN whose bits may
  // not survive.
  std::vector<int32_t> values = {INT32_MIN, -1, 0x7f800001, 5, INT32_MAX, 0x12345678};
  test::SetTensor<int32_t>(&x, {2, 3}, values);
  out.Resize({2, 2});
  CropParam p;
  p.X = &x;
  p.Out = &out;
  // Columns 1 and 2 of both rows are kept, which drops INT32_MIN and 5.
  p.offsets = {0, 1};
  Launch("crop", kHostInt32Any, p);
  EXPECT_EQ(out.precision(), PrecisionType::kInt32);
  EXPECT_EQ(test::Values<int32_t>(out),
            std::vector<int32_t>({-1, 0x7f800001, INT32_MAX, 0x12345678}));

  TensorZent out2;
  // The -1 is resolved during the launch: axis 0 has offset 0 and extent 2 in X, so Out becomes
  // {2, 1}.
  out2.Resize({-1, 1});
  CropTensorParam t;
  t.X = &x;
  t.Out = &out2;
  t.offsets = {0, 2};
  Launch("crop_tensor", kHostFloatAny, t, "int32_precision");
  EXPECT_EQ(out2.dims(), DDim({2, 1}));
  EXPECT_EQ(out2.precision(), PrecisionType::kInt32);
  EXPECT_EQ(test::Values<int32_t>(out2), std::vector<int32_t>({0x7f800001, 0x12345678}));
}

TEST(CropTensorCompute, MinusOneExtentsAndOffsetSources) {
  TensorZent x, out;
  test::SetTensor<float>(&x, {3, 5}, Iota(15));
  // With offset 0 on axis 0 the -1 becomes all 3 rows; columns 1 and 2 of rows of 5 then give 1,
  // 2, then 6, 7, then 11, 12.
  out.Resize({-1, 2});
  CropTensorParam p;
  p.X = &x;
  p.Out = &out;
  p.offsets = {0, 1};
  Launch("crop_tensor", kHostFloatAny, p);
  EXPECT_EQ(out.dims(), DDim({3, 2}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 6, 7, 11, 12}));

  TensorZent x3;
  test::SetTensor<float>(&x3, {2, 3, 4}, Iota(24));
  // One tensor of one element per axis, with int32 and int64 mixed on purpose: each entry's type
  // has to be read separately.
  TensorArray offsets(3);
  test::SetTensor<int32_t>(&offsets[0], {1}, {0});
  test::SetTensor<int64_t>(&offsets[1], {1}, {1});
  test::SetTensor<int32_t>(&offsets[2], {1}, {2});
  CropTensorParam q;
  q.X = &x3;
  q.Out = &out;
  q.OffsetsTensor = &offsets;
  // If the attribute won, the box on axis 0 would be [1, 3), past X's extent 2. The array's {0, 1,
  // 2} starts at (0 * 3 + 1) * 4 + 2 = 6.
  q.offsets = {1, 1, 1};
  out.Resize({2, 2, 2});
  Launch("crop_tensor", kHostFloatAny, q);
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({6, 7, 10, 11, 18, 19, 22, 23}));
}

TEST(CropComputeDeathTest, BoxesOutsideX) {
  TensorZent x, out, neg;
  test::SetTensor<float>(&x, {3, 5}, Iota(15));
  struct Row {
    std::string label;
    std::vector<int64_t> out_dims;
    std::vector<int> offsets;
    std::string fatal;
  };
  // The box of an axis is [offset, offset + Out's extent): offset 3 with extent 3 gives [3, 6)
  // against 5. The -1 extent that crop_tensor fills in is fatal for crop.
  const std::vector<Row> rows = {
      {"ranks differ", {3}, {0}, "crop: X and Out differ in rank"},
      {"more offsets than the rank", {3, 5}, {0, 0, 0}, "crop: more offsets than the rank of X"},
      {"negative offset",
       {2, 5},
       {-1, 0},
       "crop: the box [-1, 1) of axis 0 lies outside X's extent 3"},
      {"past the extent",
       {2, 3},
       {0, 3},
       "crop: the box [3, 6) of axis 1 lies outside X's extent 5"},
      {"uncropped axis differs", {2, 4}, {1}, "crop: Out and X differ on uncropped axis 1"},
      {"negative Out extent", {2, -1}, {0, 0}, "crop: negative extent of Out on axis 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    out.Resize(r.out_dims);
    CropParam p;
    p.X = &x;
    p.Out = &out;
    p.offsets = r.offsets;
    EXPECT_DEATH(Launch("crop", kHostFloatAny, p), test::LiteralPattern(r.fatal));
  }
  // X must hold its elements as the kernel's type.
  TensorZent small;
  small.Resize({3, 5});
  // 15 elements of int8 take 15 bytes where int32 needs 60. No offsets are set, so the box is
  // valid and only the storage can stop the launch.
  small.mutable_data<int8_t>();
  out.Resize({3, 5});
  CropParam p;
  p.X = &small;
  p.Out = &out;
  EXPECT_DEATH(Launch("crop", kHostInt32Any, p),
               test::LiteralPattern("crop X {3,5} holds fewer bytes than its elements of 4 bytes"));
  // Offsets tensors go through the checked readers.
  test::SetTensor<float>(&neg, {2}, {0, 1});
  // X goes back to the well-formed tensor, so that the float Offsets are the operand that fails.
  p.X = &x;
  p.Offsets = &neg;
  EXPECT_DEATH(Launch("crop", kHostFloatAny, p), "must hold int32 or int64 values, not float");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
