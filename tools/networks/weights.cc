/*
 * Hashes a name into a starting state, mixes in the seed, then advances that state once per draw,
 * so values depend on the order of calls.
 */
#include "tools/networks/weights.h"

namespace morvik {
namespace zent {
namespace networks {

WeightStream::WeightStream(uint64_t seed, const std::string& name) {
  // FNV-1a of the name, mixed with the seed.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  state_ = h ^ (seed * 0x9E3779B97F4A7C15ull);
}

uint64_t WeightStream::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float WeightStream::Uniform(float lo, float hi) {
  // The shift leaves 24 bits, which a float holds exactly; the largest unit is 16777215/16777216,
  // below 1.
  const float unit = static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
  return lo + (hi - lo) * unit;
}

std::vector<float> WeightStream::Uniform(size_t n, float lo, float hi) {
  std::vector<float> v(n);
  for (float& x : v) x = Uniform(lo, hi);
  return v;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
