/*
 * Supplies reference data for int8 matrix multiplication: operands packed in the layouts of two
 * kernel families, the plain int32 product, and that product turned into int32, float or int8
 * output. The packers write into zeroed buffers with the depth rounded up to a multiple of 4, so
 * the expected padding is zero. The int8 output is built from the float output, which is built
 * from the int32 sums.
 */
#include "tests/support/int8_reference.h"

#include <cmath>

#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace test {

std::vector<Int8Family> Int8Families() { return {{"dot", 55, true}, {"widening", 53, false}}; }

// False means the family can't be tested on this device, as when it lacks the dot product. Finding
// dot support for the family without it is a test failure as well.
bool UseFamily(ScopedDevice& dev, const Int8Family& family) {
  dev.Arch(family.arch);
  const bool dot = DeviceInfo::Global().has_int8_dot_support();
  EXPECT_TRUE(family.dot || !dot) << "an A53 device chose the dot product";
  return dot == family.dot;
}

std::string Int8FamilyName(const ::testing::TestParamInfo<Int8Family>& info) {
  return info.param.name;
}

// lo and hi must lie in [-128, 127], or the narrowing copy changes the values.
std::vector<int8_t> RandomInt8(size_t n, uint32_t seed, int lo, int hi) {
  const std::vector<int32_t> v = RandomInts(n, seed, lo, hi);
  return std::vector<int8_t>(v.begin(), v.end());
}

std::vector<int8_t> TransposedInt8(const std::vector<int8_t>& a, int rows, int cols) {
  std::vector<int8_t> t(a.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) t[static_cast<size_t>(c) * rows + r] = a[static_cast<size_t>(r) * cols + c];
  }
  return t;
}

std::vector<int8_t> RefPackAInt8(const std::vector<int8_t>& a, int lda, int m0, int mmax, int k0,
                                 int kmax, bool dot) {
  const int h = dot ? 8 : 4;
  const int m_len = mmax - m0;
  const int k_round = (kmax - k0 + 3) / 4 * 4;
  // Rounded up: a short last block keeps its missing rows at zero.
  const int blocks = (m_len + h - 1) / h;
  std::vector<int8_t> out(static_cast<size_t>(blocks) * h * k_round, 0);
  for (int m = 0; m < m_len; ++m) {
    for (int k = 0; k < kmax - k0; ++k) {
      const int b = m / h, r = m % h, g = k / 4, t = k % 4;
      size_t at;
      if (dot) {
        // A row stores 4 consecutive depth values together: m = 9, k = 5 with k_round 8 gives 64 +
        // 32 + 4 + 1 = 101.
        at = static_cast<size_t>(b) * 8 * k_round + 32 * g + 4 * r + t;
      } else {
        // pair p = k / 2 at 8 p, row r at 2 r, then the value of the pair
        const int p = k / 2;
        // m = 5, k = 6 with k_round 8 gives 32 + 24 + 2 + 0 = 58.
        at = static_cast<size_t>(b) * 4 * k_round + 8 * p + 2 * r + k % 2;
      }
      (void)t;
      out[at] = a[static_cast<size_t>(m0 + m) * lda + k0 + k];
    }
  }
  return out;
}

std::vector<int8_t> RefPanelInt8(const std::vector<int8_t>& b, int K, int N, int n0, int n1,
                                 bool dot) {
  const int len = n1 - n0;
  const int k_round = (K + 3) / 4 * 4;
  if (!dot) {
    const int blocks = (len + 15) / 16;
    std::vector<int8_t> out(static_cast<size_t>(blocks) * 16 * k_round, 0);
    for (int c = 0; c < len; ++c) {
      for (int k = 0; k < K; ++k) {
        const int t = c / 16, s = (c % 16) / 4, j = c % 4, g = k / 4, d = k % 4;
        // Blocks of 16 columns are cut into sets of 4, whose depth values are stored in pairs: c =
        // 21, k = 6 with k_round 8 gives 128 + 64 + 16 + 8 + 2 + 0 = 218.
        const size_t at = static_cast<size_t>(t) * 16 * k_round + 64 * g + 16 * s +
                          8 * (d / 2) + 2 * j + d % 2;
        out[at] = b[static_cast<size_t>(k) * N + n0 + c];
      }
    }
    return out;
  }
  // Chunk widths: 12s, then 8, 4 and a partial 4.
  std::vector<int> widths;
  // A length of 23 gives 12, 8 and 4, the last with 3 real columns. The widths add up to len
  // rounded up to a multiple of 4, which is how `out` is sized.
  int rem = len;
  while (rem >= 12) {
    widths.push_back(12);
    rem -= 12;
  }
  if (rem >= 8) {
    widths.push_back(8);
    rem -= 8;
  }
  if (rem >= 4) {
    widths.push_back(4);
    rem -= 4;
  }
  if (rem > 0) widths.push_back(4);
  std::vector<int8_t> out(static_cast<size_t>((len + 3) / 4 * 4) * k_round, 0);
  size_t base = 0;
  int first = 0;
  for (int w : widths) {
    // The second condition leaves the missing columns of a partial chunk at zero.
    for (int j = 0; j < w && first + j < len; ++j) {
      for (int k = 0; k < K; ++k) {
        // Within a chunk, w = 12, j = 2, k = 5 lands at 48 + 8 + 1 = 57.
        out[base + static_cast<size_t>(k / 4) * 4 * w + 4 * j + k % 4] =
            b[static_cast<size_t>(k) * N + n0 + first + j];
      }
    }
    base += static_cast<size_t>(w) * k_round;
    first += w;
  }
  return out;
}

std::vector<int32_t> RefProductInt8(const std::vector<int8_t>& a, const std::vector<int8_t>& b,
                                    int M, int N, int K) {
  std::vector<int32_t> c(static_cast<size_t>(M) * N, 0);
  for (int m = 0; m < M; ++m) {
    for (int n = 0; n < N; ++n) {
      // The total must fit int32 for the cast below; K up to 131071 ensures that, as a product is
      // at most 16384.
      int64_t s = 0;
      for (int k = 0; k < K; ++k) {
        s += static_cast<int32_t>(a[static_cast<size_t>(m) * K + k]) * b[static_cast<size_t>(k) * N + n];
      }
      c[static_cast<size_t>(m) * N + n] = static_cast<int32_t>(s);
    }
  }
  return c;
}

// The raw sums are the output; scale, bias and activation are ignored.
template <>
std::vector<int32_t> RefOutInt8<int32_t>(const std::vector<int32_t>& acc, int, int, const float*,
                                         const float*, const FusedActivation&) {
  return acc;
}
// `scale` needs M entries, one per row; a null bias counts as zero.
template <>
std::vector<float> RefOutInt8<float>(const std::vector<int32_t>& acc, int M, int N,
                                     const float* scale, const float* bias,
                                     const FusedActivation& act) {
  std::vector<float> out(acc.size());
  for (int m = 0; m < M; ++m) {
    for (int n = 0; n < N; ++n) {
      const size_t i = static_cast<size_t>(m) * N + n;
      out[i] = RefActivation(std::fma(static_cast<float>(acc[i]), scale[m], bias ? bias[m] : 0.f),
                             act);
    }
  }
  return out;
}
template <>
std::vector<int8_t> RefOutInt8<int8_t>(const std::vector<int32_t>& acc, int M, int N,
                                       const float* scale, const float* bias,
                                       const FusedActivation& act) {
  const std::vector<float> f = RefOutInt8<float>(acc, M, N, scale, bias, act);
  std::vector<int8_t> out(f.size());
  for (size_t i = 0; i < f.size(); ++i) out[i] = RefInt8(f[i]);
  return out;
}

// Small integer sums times multiples of 0.25, plus an integer bias, are exact in float, so halves
// come out exactly: 5 * 0.5 - 2 = 0.5.
TieOperands MakeTieOperands(int M, int N, int K, uint32_t seed) {
  TieOperands o;
  o.a = RandomInt8(static_cast<size_t>(M) * K, seed, -3, 3);
  o.b = RandomInt8(static_cast<size_t>(K) * N, seed + 1, -3, 3);
  const float scales[] = {0.5f, 1.5f, 0.25f};
  const std::vector<int32_t> bias = RandomInts(M, seed + 2, -9, 9);
  for (int m = 0; m < M; ++m) {
    o.scale.push_back(scales[m % 3]);
    o.bias.push_back(static_cast<float>(bias[m]));
  }
  return o;
}

// Counts the values on which rounding half to even and half away from zero disagree: 2.5 gives 2
// and 3 and counts, 3.5 gives 4 both ways and doesn't. This relies on the default rounding mode of
// nearbyint.
int EvenTies(const std::vector<float>& v) {
  int n = 0;
  // From 127.5 up both rules give at least 128, beyond int8, so such values can't tell them apart.
  for (float x : v) n += x >= -127.f && x < 127.5f && std::nearbyint(x) != std::round(x);
  return n;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
