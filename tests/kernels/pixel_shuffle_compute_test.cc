// pixel_shuffle on ARM and on the host against the element formula over
// the factors 1 to 5, and the fatal factor; dequantize_log on its table
// (negative zero included) and a short Dict.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/pixel_shuffle.h"
#include "operators/params/quantize.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// The host kernel is looked up by this place, while ArmKernel needs just the precision.
const Place kHostPlace(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Keeps the input as a vector beside the tensor, so Formula can compute the expected values from
// in and the extents alone, whether it is evaluated before or after Run.
struct ShuffleRun {
  ShuffleRun(std::vector<int64_t> x_dims, int r) {
    int64_t n = 1;
    for (int64_t d : x_dims) n *= d;
    in = test::RandomFloats(size_t(n), 12);
    test::SetTensor(&x, x_dims, in);
    // {2, 8, 2, 3} with factor 2 becomes {2, 2, 4, 6}. A factor of 0 would divide by zero and a
    // negative one would give negative extents, so in those cases the test sets the output shape
    // itself.
    if (r > 0) out.Resize({x_dims[0], x_dims[1] / (r * r), x_dims[2] * r, x_dims[3] * r});
    p.x = &x;
    p.output = &out;
    p.upscale_factor = r;
  }
  std::vector<float> Run(bool host) {
    std::unique_ptr<KernelBase> k =
        host ? test::HostKernelFor("pixel_shuffle", kHostPlace, p)
             : test::ArmKernel("pixel_shuffle", PrecisionType::kFloat, p);
    k->Launch();
    return test::Values<float>(out);
  }
  std::vector<float> Formula() const {
    const DDim& o = out.dims();
    const int64_t r = p.upscale_factor, h = x.dims()[2], w = x.dims()[3];
    std::vector<float> want(in.size());
    for (int64_t n = 0; n < o[0]; ++n)
      for (int64_t c = 0; c < o[1]; ++c)
        for (int64_t oy = 0; oy < o[2]; ++oy)
          for (int64_t ox = 0; ox < o[3]; ++ox) {
            // The position inside an r by r block selects the input channel. With r = 2, output
            // channel 1, row 3, column 2 reads channel 4 + 1 * 2 + 0 = 6 at row 1, column 1.
            const int64_t ic = c * r * r + (oy % r) * r + ox % r;
            want[((n * o[1] + c) * o[2] + oy) * o[3] + ox] =
                in[((n * x.dims()[1] + ic) * h + oy / r) * w + ox / r];
          }
    return want;
  }
  std::vector<float> in;
  TensorZent x, out;
  operators::PixelShuffleParam p;
};

TEST(PixelShuffleCompute, ArmAndHostAgainstTheFormula) {
  test::ScopedDevice dev;
  dev.Threads(3);
  for (int r = 1; r <= 5; ++r) {
    for (const std::vector<int64_t>& spatial :
         {std::vector<int64_t>{1, 1}, {2, 3}, {3, 9}, {1, 17}}) {
      for (bool host : {false, true}) {
        // 2 * r * r channels leave two output channels, so the stride between channel groups is
        // exercised as well as the block order.
        ShuffleRun s({2, 2 * r * r, spatial[0], spatial[1]}, r);
        EXPECT_TRUE(test::BitEqual(s.Formula(), s.Run(host)))
            << (host ? "host" : "arm") << " r " << r << " " << spatial[0] << "x" << spatial[1];
      }
    }
  }
  // {1, 4, 1, 1} holding 1, 2, 3, 4: rows (1, 2) and (3, 4).
  for (bool host : {false, true}) {
    ShuffleRun s({1, 4, 1, 1}, 2);
    // Only the tensor is replaced and in keeps the random data, so the expected values are written
    // out instead of taken from Formula.
    test::SetTensor<float>(&s.x, {1, 4, 1, 1}, {1, 2, 3, 4});
    EXPECT_EQ(s.Run(host), (std::vector<float>{1, 2, 3, 4}));
  }
}

TEST(PixelShuffleComputeDeathTest, FactorBelowOne) {
  test::ScopedDevice dev;
  for (bool host : {false, true}) {
    ShuffleRun s({1, 4, 2, 2}, -2);
    // These are the extents a factor of 2 would give, which leaves the sign of the factor as the
    // only thing wrong.
    s.out.Resize({1, 1, 4, 4});
    EXPECT_DEATH(s.Run(host), "upscale_factor -2 gives no extents");
  }
}

// Output extents follow the codes, not the table: each code yields one float looked up in Dict.
struct DequantRun {
  DequantRun(const std::vector<int8_t>& codes, std::vector<float> dict) {
    test::SetTensor(&x, {static_cast<int64_t>(codes.size())}, codes);
    test::SetTensor(&table, {static_cast<int64_t>(dict.size())}, dict);
    out.Resize(x.dims());
    p.X = &x;
    p.Dict = &table;
    p.Out = &out;
  }
  std::vector<float> Run() {
    test::ArmKernel("dequantize_log", PrecisionType::kInt8, p)->Launch();
    return test::Values<float>(out);
  }
  TensorZent x, table, out;
  operators::QuantizeLogParam p;
};

TEST(DequantizeLogCompute, SignedCodesThroughTheDictionary) {
  test::ScopedDevice dev;
  std::vector<float> dict(128);
  // Entries rise from 0.5 in equal steps, so neighbours differ and an index that is off by one
  // shows. The last entry is then set to 8 so that it can be compared exactly.
  for (int i = 0; i < 128; ++i) dict[i] = 0.5f + i * (7.5f / 127.f);
  dict[127] = 8.f;
  std::vector<int8_t> codes;
  // The counter is an int because an int8_t cannot go past 127 to end the loop.
  for (int q = -128; q <= 127; ++q) codes.push_back(static_cast<int8_t>(q));
  DequantRun r(codes, dict);
  const std::vector<float> got = r.Run();
  for (int q = -128; q <= 127; ++q) {
    // Negative codes index from the bottom of their range and flip the sign: -128 gives -dict[0]
    // and -1 gives -dict[127].
    const float want = q >= 0 ? dict[q] : -dict[q + 128];
    EXPECT_EQ(got[q + 128], want) << q;
  }
  EXPECT_EQ(got[128], 0.5f);   // 0
  EXPECT_EQ(got[0], -0.5f);    // -128
  EXPECT_EQ(got[255], 8.f);    // 127
  EXPECT_EQ(got[127], -8.f);   // -1
  // Dict[0] = 0: code -128 gives negative zero.
  dict[0] = 0.f;
  DequantRun zero({-128, 0}, dict);
  const std::vector<float> z = zero.Run();
  // Negative zero compares equal to zero, so the sign bit has to be tested apart from the value.
  EXPECT_TRUE(std::signbit(z[0]) && z[0] == 0.f);
  EXPECT_FALSE(std::signbit(z[1]));
}

TEST(DequantizeLogComputeDeathTest, DictOfFewerThan128) {
  test::ScopedDevice dev;
  // One entry short of the 128 required.
  DequantRun r({1, 2}, std::vector<float>(127, 1.f));
  EXPECT_DEATH(r.Run(), "holds fewer than the 128 entries");
  DequantRun empty({1}, {});
  // Either message is accepted for an empty table, since it may be refused before its entries are
  // counted.
  EXPECT_DEATH(empty.Run(), "holds fewer than the 128 entries|dequantize_log Dict");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
