// The random numbers of the host kernels: MT19937-64's known outputs and
// the two seed widenings, the interval mapping in float and double, the
// polar method against a plain re-implementation, and the /dev/urandom
// reader.
#include "backends/host/math/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace morvik {
namespace zent {
namespace {

namespace rnd = host::math;

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof(b));
  return b;
}

TEST(RandomEngine, KnownOutputs) {
  rnd::RandomEngine fresh;
  for (int i = 0; i < 9999; ++i) fresh();
  EXPECT_EQ(fresh(), 9981545732273789042ull);
  EXPECT_EQ(rnd::SeededEngine(1)(), 2469588189546311528ull);
  EXPECT_EQ(rnd::SeededEngine(rnd::SignExtended(-1))(), 478026398904862820ull);
  EXPECT_EQ(rnd::SeededEngine(rnd::ZeroExtended(-1))(), 3814183646661098318ull);
  EXPECT_EQ(rnd::SignExtended(-1), ~uint64_t{0});
  EXPECT_EQ(rnd::ZeroExtended(-1), uint64_t{0xffffffff});
}

TEST(RandomEngine, IntervalMapping) {
  const uint64_t y = 2469588189546311528ull;
  const float f = rnd::MapToInterval<float>(y, -1.f, 1.f);
  EXPECT_EQ(Bits(f), 0xbf3b7486u) << f;
  EXPECT_EQ(rnd::MapToInterval<double>(y, -1.0, 1.0), -0.73224671197493452);
  // The ends: 0 gives lo, the largest draw rounds to 2^64 and gives hi.
  EXPECT_EQ(rnd::MapToInterval<float>(0, 2.f, 5.f), 2.f);
  EXPECT_EQ(rnd::MapToInterval<float>(~uint64_t{0}, 2.f, 5.f), 5.f);
  EXPECT_EQ(rnd::MapToInterval<double>(~uint64_t{0}, 2.0, 5.0), 5.0);
}

// The polar method written out plainly.
float ReferenceNormal(rnd::RandomEngine* e, bool* has, float* saved) {
  if (*has) {
    *has = false;
    return *saved;
  }
  for (;;) {
    const float u = static_cast<float>((*e)()) * std::ldexp(1.f, -63) - 1.f;
    const float v = static_cast<float>((*e)()) * std::ldexp(1.f, -63) - 1.f;
    const float s = u * u + v * v;
    if (s > 1.f || s == 0.f) continue;
    const float f = std::sqrt(-2.f * std::log(s) / s);
    *saved = v * f;
    *has = true;
    return u * f;
  }
}

TEST(RandomEngine, PolarNormal) {
  rnd::RandomEngine e = rnd::SeededEngine(5);
  rnd::PolarNormal normal;
  const float known[] = {0.0840528384f, -0.224140421f, -1.10060835f, 0.704857528f};
  for (float k : known) EXPECT_EQ(Bits(normal.Next(&e)), Bits(k));

  rnd::RandomEngine a = rnd::SeededEngine(12345);
  rnd::RandomEngine b = rnd::SeededEngine(12345);
  rnd::PolarNormal n;
  bool has = false;
  float saved = 0.f;
  double sum = 0;
  for (int i = 0; i < 2001; ++i) {
    const float got = n.Next(&a);
    ASSERT_EQ(Bits(got), Bits(ReferenceNormal(&b, &has, &saved))) << i;
    sum += got;
  }
  EXPECT_LT(std::fabs(sum / 2001), 0.1);
}

TEST(RandomEngine, UrandomDraws) {
  std::set<uint32_t> seen;
  {
    rnd::UrandomReader reader;
    for (int i = 0; i < 8; ++i) seen.insert(reader.Next());
  }
  EXPECT_GT(seen.size(), 1u);
  std::set<uint64_t> seeds;
  for (int i = 0; i < 4; ++i) {
    const uint64_t s = rnd::Urandom53BitSeed();
    EXPECT_LT(s, uint64_t{1} << 53);
    seeds.insert(s);
  }
  EXPECT_GT(seeds.size(), 1u);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
