/*
 * Supplies the memory, data, comparison and reference half of the ARM math tests. A test takes
 * operands from the seeded generators, places them in page-guarded memory, runs a routine, and
 * compares its output with a plain loop computed here. The references share their scalar rules:
 * the matrix product ends each element in the same activation function that other references can
 * call. Nothing is kept between calls, so equal seeds and arguments give equal data.
 */
#include "tests/support/arm_math_harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace morvik {
namespace zent {
namespace test {

// Reserves everything inaccessible first, then opens only the middle pages, so a guard page
// remains on each side. With 4096-byte pages, 100 bytes need 1 data page and a 3-page mapping;
// kAfter puts the data 3996 bytes into the middle page, kBefore at its start. The slack on the
// other side is accessible, so one placement checks one edge to the byte.
GuardedRegion::GuardedRegion(size_t bytes, Guard guard) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = (bytes + page - 1) / page;
  map_bytes_ = (pages + 2) * page;
  map_ = mmap(nullptr, map_bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure with MAP_FAILED, which is not null. Aborting keeps a test from running on
  // without its memory.
  if (map_ == MAP_FAILED) {
    ADD_FAILURE() << "mmap of " << map_bytes_ << " bytes failed";
    std::abort();
  }
  char* first = static_cast<char*>(map_) + page;
  // Zero bytes give zero data pages: nothing is opened, and data_ points at a guard page, so even
  // one access faults.
  if (pages > 0 && mprotect(first, pages * page, PROT_READ | PROT_WRITE) != 0) {
    ADD_FAILURE() << "mprotect failed";
    std::abort();
  }
  data_ = guard == Guard::kBefore ? first : first + pages * page - bytes;
}

GuardedRegion::~GuardedRegion() {
  if (map_ != nullptr) munmap(map_, map_bytes_);
}

// Both ends are included. Small integers convert to float without rounding, which keeps later sums
// independent of their order.
std::vector<float> SmallInts(size_t n, uint32_t seed, int lo, int hi) {
  const std::vector<int> v = RandomInts<int>(n, seed, lo, hi);
  return std::vector<float>(v.begin(), v.end());
}

std::vector<float> RandomFloats(size_t n, uint32_t seed, float lo, float hi) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(lo, hi);
  std::vector<float> v(n);
  for (auto& x : v) x = dist(gen);
  return v;
}

template <typename E>
::testing::AssertionResult ExpectNear(const std::vector<E>& expected,
                                      const std::vector<float>& actual, double rel, double abs) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << expected.size() << " vs " << actual.size();
  }
  // Counts every mismatch, while only the first five are written to the message.
  int bad = 0;
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (size_t i = 0; i < expected.size(); ++i) {
    const double e = expected[i], a = actual[i];
    bool ok;
    // NaN and infinity are settled before the tolerance: inf - inf is NaN and would reject equal
    // infinities, and an infinite expected value would make the tolerance infinite and accept any
    // finite result.
    if (std::isnan(e) || std::isnan(a)) {
      ok = std::isnan(e) && std::isnan(a);
    } else if (std::isinf(e) || std::isinf(a)) {
      ok = e == a;
    } else {
      // With rel and abs both 1e-5, an expected 100 allows 1e-3, while an expected 0.01 still
      // allows 1e-5.
      ok = std::fabs(a - e) <= std::fmax(rel * std::fabs(e), abs);
    }
    if (!ok && bad++ < 5) result << "[" << i << "] expected " << e << " got " << a << "; ";
  }
  if (bad == 0) return ::testing::AssertionSuccess();
  return result << bad << " of " << expected.size() << " differ";
}
// The template body lives in this source file, so other sources can link only against the expected
// types instantiated here, float and double.
template ::testing::AssertionResult ExpectNear(const std::vector<float>&, const std::vector<float>&,
                                               double, double);
template ::testing::AssertionResult ExpectNear(const std::vector<double>&,
                                               const std::vector<float>&, double, double);

float RefActivation(float x, const FusedActivation& act) {
  // FMAX and FMIN keep a NaN, so every fused activation does.
  if (!act.has_active || std::isnan(x)) return x;
  switch (act.active_type) {
    case ActivationType::kRelu:
      return x > 0.f ? x : 0.f;
    case ActivationType::kRelu6: {
      const float y = x > 0.f ? x : 0.f;
      return y < act.relu_clipped_coef ? y : act.relu_clipped_coef;
    }
    case ActivationType::kLeakyRelu:
      return x >= 0.f ? x : x * act.leaky_relu_alpha;
    // With offset 3, threshold 6 and scale 6, x = 1 gives g = 4 and a result of about 0.667.
    // Multiplying x by the reciprocal before g fixes the rounding; dividing by the scale instead
    // could change the last bit.
    case ActivationType::kHardSwish: {
      float g = x + act.hard_swish_offset;
      g = g > 0.f ? g : 0.f;
      g = g < act.hard_swish_threshold ? g : act.hard_swish_threshold;
      return g * (x * (1.f / act.hard_swish_scale));
    }
    default:
      return x;
  }
}

int8_t RefInt8(float v) {
  // The negated test also catches NaN, which becomes -127, so the final cast never sees a value
  // outside int8.
  if (!(v >= -127.f)) v = -127.f;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The upper limit comes after
  // rounding, since 127.6 first becomes 128.
  float r = std::round(v);
  if (r > 127.f) r = 127.f;
  return static_cast<int8_t>(r);
}

std::vector<float> RefPackA(const std::vector<float>& a, int lda, int m0, int mmax, int k0,
                            int kmax, float alpha) {
  // The block height follows mmax, not the number of rows packed: rows 8 to 10 alone still use
  // blocks of 8.
  const int h = mmax <= 4 ? 4 : 8;
  const int K = kmax - k0;
  const int blocks = (mmax - m0 + h - 1) / h;
  const bool scale = std::fabs(alpha - 1.f) > 1e-8f;
  std::vector<float> out(static_cast<size_t>(blocks) * h * K);
  for (int b = 0; b < blocks; ++b) {
    for (int k = 0; k < K; ++k) {
      for (int r = 0; r < h; ++r) {
        const int m = m0 + b * h + r;
        float v = 0.f;
        // For m0 = 0 and mmax = 10 there are two blocks of 8, and rows 10 to 15 are filled. The
        // fill skips alpha, so a negative alpha cannot turn it into -0.
        if (m < mmax) {
          v = a[static_cast<size_t>(m) * lda + k0 + k];
          if (scale) v *= alpha;
        }
        out[static_cast<size_t>(b) * h * K + h * k + r] = v;
      }
    }
  }
  return out;
}

void RefGemm(int M, int N, int K, const float* A, const float* B, bool trans_b, int ldb,
             float beta, float* C, int ldc, const float* bias, const FusedActivation& act) {
  const bool has_beta = std::fabs(beta) > 1e-8f;
  for (int m = 0; m < M; ++m) {
    for (int n = 0; n < N; ++n) {
      float acc = bias != nullptr ? bias[m] : 0.f;
      float& c = C[static_cast<int64_t>(m) * ldc + n];
      // C is read only when beta counts, so an output prefilled with NaN does not leak into the
      // sum otherwise.
      if (has_beta) acc = std::fma(beta, c, acc);
      for (int k = 0; k < K; ++k) {
        const float b = trans_b ? B[static_cast<int64_t>(n) * ldb + k]
                                : B[static_cast<int64_t>(k) * ldb + n];
        acc = std::fma(A[static_cast<int64_t>(m) * K + k], b, acc);
      }
      // Written once per element after its sum is complete; columns from N up to ldc are left
      // untouched.
      c = RefActivation(acc, act);
    }
  }
}

namespace {

// The input index a padded position i reads along an extent of n, or -1
// for the pad value.
int64_t PadSource(int64_t i, int64_t n, int mode) {
  if (i >= 0 && i < n) return i;
  if (mode == 0) return -1;
  if (mode == 2) return std::min(std::max<int64_t>(i, 0), n - 1);
  // Mirrors without repeating the edge: for n = 5, position -1 reads 1 and position 5 reads 3. It
  // folds once only, so a reflecting pad must be at most n - 1.
  return i < 0 ? -i : 2 * (n - 1) - i;
}

}  // namespace

std::vector<float> RefPad2d(const std::vector<float>& in, const std::vector<int64_t>& nchw,
                            bool nhwc, const std::vector<int>& pads, int mode, float value) {
  const int64_t n = nchw[0], c = nchw[1], h = nchw[2], w = nchw[3];
  const int64_t ho = h + pads[0] + pads[1], wo = w + pads[2] + pads[3];
  auto in_at = [&](int64_t b, int64_t ch, int64_t y, int64_t x) {
    return nhwc ? ((b * h + y) * w + x) * c + ch : ((b * c + ch) * h + y) * w + x;
  };
  auto out_at = [&](int64_t b, int64_t ch, int64_t y, int64_t x) {
    return nhwc ? ((b * ho + y) * wo + x) * c + ch : ((b * c + ch) * ho + y) * wo + x;
  };
  std::vector<float> out(static_cast<size_t>(n * c * ho * wo));
  for (int64_t b = 0; b < n; ++b) {
    for (int64_t ch = 0; ch < c; ++ch) {
      for (int64_t y = 0; y < ho; ++y) {
        for (int64_t x = 0; x < wo; ++x) {
          const int64_t sy = PadSource(y - pads[0], h, mode);
          const int64_t sx = PadSource(x - pads[2], w, mode);
          // A position outside in either direction takes the pad value, corners included. Testing
          // the sources first keeps -1 out of the input index.
          out[out_at(b, ch, y, x)] = (sy < 0 || sx < 0) ? value : in[in_at(b, ch, sy, sx)];
        }
      }
    }
  }
  return out;
}

std::vector<double> RefSoftmax(const std::vector<float>& x, int64_t outer, int64_t n,
                               int64_t inner) {
  std::vector<double> out(x.size());
  std::vector<double> e(n);
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t i = 0; i < inner; ++i) {
      // Elements of one softmax line lie inner apart. For n = 3 and inner = 4, o = 1 and i = 2
      // visit 14, 18 and 22. The extent n must be at least 1, because the first element is read
      // unconditionally.
      const int64_t first = o * n * inner + i;
      float mx = x[first];
      for (int64_t k = 1; k < n; ++k) {
        if (x[first + k * inner] > mx) mx = x[first + k * inner];
      }
      double sum = 0;
      for (int64_t k = 0; k < n; ++k) {
        // Subtracting the maximum makes the largest exponent 0 for finite input, so exp cannot
        // overflow and the sum is at least 1.
        e[k] = std::exp(static_cast<double>(x[first + k * inner]) - mx);
        sum += e[k];
      }
      for (int64_t k = 0; k < n; ++k) out[first + k * inner] = e[k] / sum;
    }
  }
  return out;
}

// All entries carry the same parameters, whether or not their type uses them. "none" keeps the
// relu type with has_active off, so a routine that ignores the flag gives different results for
// negative values.
std::vector<NamedActivation> ActivationTable() {
  std::vector<NamedActivation> t;
  auto add = [&](const char* name, bool on, ActivationType type) {
    NamedActivation a;
    a.name = name;
    a.act.has_active = on;
    a.act.active_type = type;
    a.act.relu_clipped_coef = 6.f;
    a.act.leaky_relu_alpha = 0.1f;
    a.act.hard_swish_threshold = 6.f;
    a.act.hard_swish_scale = 6.f;
    a.act.hard_swish_offset = 3.f;
    t.push_back(a);
  };
  add("none", false, ActivationType::kRelu);
  add("relu", true, ActivationType::kRelu);
  add("relu6", true, ActivationType::kRelu6);
  add("leaky_relu", true, ActivationType::kLeakyRelu);
  add("hard_swish", true, ActivationType::kHardSwish);
  add("sigmoid", true, ActivationType::kSigmoid);
  return t;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
