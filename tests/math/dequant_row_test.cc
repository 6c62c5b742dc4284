// dequant_row_u8: out = fma(code, step, min), sixteen codes at a time and
// the remainder one by one, on guarded buffers with the guard after and
// before the row; a plain loop of single-rounded multiply-adds gives the
// expected values. Exact on small-integer steps, within a relative
// tolerance on random ones. The routine runs on the calling thread only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/arm/math/lookup/dequant_row.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

TEST(DequantRow, MatchesAPlainLoop) {
  for (int64_t n : {1, 4, 15, 16, 17, 33, 1000}) {
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      for (bool random : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "n " << n << " random " << random);
        const size_t count = static_cast<size_t>(n);
        const std::vector<int> ints = test::RandomInts<int>(count, 5, 0, 255);
        const std::vector<uint8_t> codes(ints.begin(), ints.end());
        const float min = random ? -0.73f : -3.f;
        const float step = random ? 0.0061f : 0.5f;
        std::vector<float> want(count);
        for (size_t j = 0; j < count; ++j) want[j] = std::fma(float(codes[j]), step, min);
        GuardedBuffer<uint8_t> in(codes, guard);
        GuardedBuffer<float> out(count, guard);
        test::FillCanary(out.data(), count);
        zent::arm::math::dequant_row_u8(in.data(), n, min, step, out.data());
        EXPECT_TRUE(random ? test::ExpectNear(want, out.ToVector(), 1e-6)
                           : test::BitEqual(want, out.ToVector()));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
