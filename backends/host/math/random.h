// The random numbers of the host kernels: the MT19937-64 engine (the
// standard library's std::mt19937_64, whose algorithm the standard fixes),
// 32-bit draws from /dev/urandom, the mapping of a 64-bit draw onto an
// interval, and the polar method for normal variates. The distributions of
// the standard library are not used: their algorithms are not fixed.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace morvik {
namespace zent {
namespace host {
namespace math {

using RandomEngine = std::mt19937_64;

// 2^-64, exact in float and double.
constexpr double kTwoPowMinus64 = 5.421010862427522e-20;

// Reads /dev/urandom 4 bytes per draw; interrupted reads are retried, and
// an open, read or end-of-file failure is fatal.
class UrandomReader {
 public:
  UrandomReader();
  ~UrandomReader();
  UrandomReader(const UrandomReader&) = delete;
  UrandomReader& operator=(const UrandomReader&) = delete;

  uint32_t Next();

 private:
  int fd_;
};

// A draw y mapped to [lo, hi]: fma((hi - lo) * 2^-64, T(y), lo) in T (float
// or double), T(y) rounded to nearest; the result may equal hi.
template <typename T>
T MapToInterval(uint64_t y, T lo, T hi) {
  const T scale = (hi - lo) * static_cast<T>(kTwoPowMinus64);
  return std::fma(scale, static_cast<T>(y), lo);
}

// Normal variates of the polar method in float, two per accepted pair:
// u = float(x1) * 2^-63 - 1, v likewise from the next draw, until
// 0 < s = u*u + v*v <= 1; f = sqrt(-2 ln(s) / s); u*f is returned and v*f
// kept for the next call.
class PolarNormal {
 public:
  float Next(RandomEngine* engine);

 private:
  float saved_{0.f};
  bool has_saved_{false};
};

// An engine seeded with `seed` (std::mt19937_64's own seeding).
inline RandomEngine SeededEngine(uint64_t seed) { return RandomEngine(seed); }

// A 32-bit seed widened as the kernels need it.
inline uint64_t ZeroExtended(int32_t seed) {
  return static_cast<uint64_t>(static_cast<uint32_t>(seed));
}
inline uint64_t SignExtended(int32_t seed) {
  return static_cast<uint64_t>(static_cast<int64_t>(seed));
}

// A 53-bit seed from two draws a, b: the low 21 bits of a above b.
uint64_t Urandom53BitSeed();

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
