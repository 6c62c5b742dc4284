// The host shuffle_channel kernel against a naive channel transpose over a
// table of shapes and groups, with its fatal checks; the host
// flatten_contiguous_range kernel keeps X's bytes and precision under the
// operator's shape and LoD.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/shape.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
// Flatten is looked up under any precision and layout, so the same lookup serves all three element
// types tested below.
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

std::vector<float> RunShuffle(const std::vector<int64_t>& dims, int group,
                              const std::vector<float>& in) {
  TensorZent x, out;
  test::SetTensor(&x, dims, in);
  // Shuffling only reorders channels, so Out has X's shape.
  test::PrepareOutput(&out, dims);
  operators::ShuffleChannelParam p;
  p.X = &x;
  p.Out = &out;
  p.group = group;
  test::HostKernelFor("shuffle_channel", kHostFloat, p)->Launch();
  return test::Values<float>(out);
}

TEST(ShuffleChannelCompute, TransposesTheChannelGroups) {
  struct Case {
    std::vector<int64_t> dims;
    int group;
  };
  // Group 1 and a group equal to the channel count (5 of 5) both leave the order as it was. The
  // last case has batch size 0, so input and expected output are empty.
  const std::vector<Case> cases = {{{1, 6, 1, 1}, 2}, {{2, 6, 3, 5}, 3},  {{1, 4, 2, 2}, 1},
                                   {{3, 5, 1, 7}, 5}, {{2, 12, 4, 3}, 4}, {{0, 4, 2, 2}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dims[1]) + " channels, group " + std::to_string(c.group));
    const int64_t n = c.dims[0], ch = c.dims[1], plane = c.dims[2] * c.dims[3];
    const std::vector<float> in = test::SmallInts(n * ch * plane, 9, -100, 100);
    std::vector<float> want(in.size());
    const int64_t per = ch / c.group;
    for (int64_t b = 0; b < n; ++b) {
      for (int64_t src = 0; src < ch; ++src) {
        // Channel src is number src % per of group src / per, and the two trade places. With 6
        // channels in 2 groups per is 3, so src 1 goes to 1 * 2 + 0 = 2 and src 4 to 1 * 2 + 1 =
        // 3.
        const int64_t dst = (src % per) * c.group + src / per;
        for (int64_t k = 0; k < plane; ++k) {
          want[(b * ch + dst) * plane + k] = in[(b * ch + src) * plane + k];
        }
      }
    }
    EXPECT_EQ(want, RunShuffle(c.dims, c.group, in));
  }
  // A result written out by hand, so the kernel is also held to something other than the formula
  // above.
  EXPECT_EQ(RunShuffle({1, 6, 1, 1}, 2, {0, 1, 2, 3, 4, 5}),
            (std::vector<float>{0, 3, 1, 4, 2, 5}));
}

TEST(ShuffleChannelComputeDeathTest, ChecksRankAndGroup) {
  // Both shapes used below hold 24 elements, so the data always fits and only the rank or the
  // group is wrong.
  const std::vector<float> in(24, 1.f);
  EXPECT_DEATH(RunShuffle({2, 6, 2}, 2, in), "shuffle_channel needs a 4-D input, got \\{2,6,2\\}");
  EXPECT_DEATH(RunShuffle({1, 6, 2, 2}, 0, in), "shuffle_channel group");
  EXPECT_DEATH(RunShuffle({1, 6, 2, 2}, 4, in), "group 4 does not divide the channels");
}

template <typename T>
void ExpectFlattenKeeps(PrecisionType precision) {
  TensorZent x, out;
  std::vector<T> values(24);
  // The values reach 23000062, using several bytes of an element, so a copy that moved too few
  // bytes per element would show.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<T>(i * 1000003 - 7);
  test::SetTensor(&x, {2, 3, 4}, values);
  x.set_lod({{0, 1, 2}});
  out.Resize({2, 12});
  // This LoD differs from X's {0, 1, 2}, so a kernel that copied X's LoD to Out would fail below.
  out.set_lod({{0, 2}});
  operators::FlattenContiguousRangeParam p;
  p.x = &x;
  p.out = &out;
  test::HostKernelFor("flatten_contiguous_range", kHostAny, p)->Launch();
  // Out was given only a shape and a LoD, so its precision has to come from the launch.
  EXPECT_EQ(out.precision(), precision);
  EXPECT_EQ(out.dims(), DDim({2, 12}));
  EXPECT_EQ(out.lod(), LoD({{0, 2}}));
  EXPECT_EQ(test::Values<T>(out), values);
}

TEST(FlattenContiguousRangeCompute, KeepsBytesAndPrecisionUnderTheOperatorsShape) {
  ExpectFlattenKeeps<int32_t>(PrecisionType::kInt32);
  ExpectFlattenKeeps<int64_t>(PrecisionType::kInt64);
  ExpectFlattenKeeps<float>(PrecisionType::kFloat);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
