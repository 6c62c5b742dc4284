// The plain and paired sparse 1x1 convolutions, through the encoder of the
// model tooling, against a dense 1x1 convolution written plainly: every
// chunk width, odd and empty runs, negative start offsets, first_ic > 0,
// every activation, guarded buffers and 1, 3 and 4 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "backends/arm/math/sparse/sparse_conv.h"
#include "backends/arm/math/sparse/sparse_encoding.h"
#include "backends/arm/math/sparse/sparse_semi_conv.h"
#include "tests/math/math_test_util.h"
#include "tools/model_writer/sparse_encoder.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using model_writer::EncodeSparse;
using model_writer::SparseEncoding;
using test::Guard;
using test::GuardedBuffer;

// Every chunk width: 48 + 4 (100), 32 + 8 + 4 + 2 + 1 (47), one 48, the
// 1-to-3 tails.
const std::vector<int> kColumns = {1, 2, 3, 4, 5, 8, 31, 47, 48, 100};

struct Shape {
  int M, K;
};
// M 1, 2, 3 and 8 (pairs, an odd channel); K 1 and around the run of 5.
const std::vector<Shape> kShapes = {{1, 1}, {2, 3}, {3, 7}, {8, 9}};

// A dense M x K filter: channel 0 skips row 0 (first_ic > 0) and channel 1
// uses it (a start offset before first_ic); channels 4, 5 and (M > 3) 2 are
// empty, so with M = 3 the odd channel of the paired form is not; channel 3
// has 5 non-zeros (a 4 + 1 read); the others are random.
template <typename T>
std::vector<T> DenseFilter(int M, int K, uint32_t seed, const std::function<T(size_t)>& value) {
  std::vector<T> f(static_cast<size_t>(M) * K, T(0));
  const std::vector<float> pick = test::RandomFloats(f.size(), seed, 0.f, 1.f);
  for (int c = 0; c < M; ++c) {
    for (int k = 0; k < K; ++k) {
      const size_t i = static_cast<size_t>(c) * K + k;
      bool nonzero = pick[i] < 0.5f;
      if (c == 0) nonzero = K == 1 || (k > 0 && (nonzero || k == K - 1));
      if (c == 1 && k == 0) nonzero = true;
      if ((c == 2 && M > 3) || c == 4 || c == 5) nonzero = false;
      if (c == 3) nonzero = k < 5;
      f[i] = nonzero ? value(i) : T(0);
    }
  }
  return f;
}

// Dense reference: y = act(bias + Σ w x) (float), act(bias + scale x Σ w x
// in int32) with one fused multiply-add (int8 input).
template <typename T>
std::vector<float> Reference(const std::vector<T>& filter, const std::vector<T>& input,
                             const float* bias, const std::vector<float>& scale, int M, int K,
                             int N, const FusedActivation& act) {
  std::vector<float> out(static_cast<size_t>(M) * N);
  for (int c = 0; c < M; ++c) {
    const float b = bias != nullptr ? bias[c] : 0.f;
    for (int n = 0; n < N; ++n) {
      double sum = 0;
      int32_t isum = 0;
      for (int k = 0; k < K; ++k) {
        const T w = filter[static_cast<size_t>(c) * K + k];
        const T x = input[static_cast<size_t>(k) * N + n];
        sum += static_cast<double>(w) * static_cast<double>(x);
        isum += int32_t(w) * int32_t(x);
      }
      const float y = std::is_same<T, float>::value ? static_cast<float>(b + sum)
                                                    : std::fma(scale[c], float(isum), b);
      out[static_cast<size_t>(c) * N + n] = test::RefActivation(y, act);
    }
  }
  return out;
}

// One routine call on guarded copies of the encoding and the input; the
// output is guarded too and must be written in full.
template <typename T, typename OutT>
std::vector<OutT> RunRoutine(bool paired, const SparseEncoding<T>& e,
                      const std::vector<T>& input, const std::vector<float>& bias,
                      bool with_bias, const std::vector<float>& scale, int M, int K, int N,
                      const FusedActivation& act, Guard guard) {
  SparseEncodingView view;
  view.M = M;
  view.K = K;
  view.N = N;
  view.first_ic = e.first_ic;
  view.paired = paired;
  view.element_bytes = sizeof(T);
  std::vector<uint32_t> ocnz(e.oc_nonzeros.begin(), e.oc_nonzeros.end());
  view.oc_nonzeros = ocnz.data();
  view.oc_nonzeros_count = static_cast<int64_t>(ocnz.size());
  view.diffs = e.diffs.data();
  view.diffs_count = static_cast<int64_t>(e.diffs.size());
  view.weights_count = static_cast<int64_t>(e.nonzero_weights.size());
  CheckSparseEncoding(view);  // every encoding the encoder writes passes

  GuardedBuffer<T> w(e.nonzero_weights, guard);
  GuardedBuffer<int32_t> d(e.diffs, guard);
  GuardedBuffer<uint32_t> o(ocnz, guard);
  GuardedBuffer<T> in(input, guard);
  GuardedBuffer<OutT> out(static_cast<size_t>(M) * N, guard);
  test::FillCanary(out.data(), out.size());
  const T* x = in.data() + static_cast<int64_t>(e.first_ic) * N;
  const float* b = with_bias ? bias.data() : nullptr;
  if constexpr (std::is_same<T, float>::value) {
    (paired ? sparse_semi_conv_fp32 : sparse_conv_fp32)(w.data(), x, d.data(), o.data(), b,
                                                        out.data(), M, K, N, act);
  } else if constexpr (std::is_same<OutT, float>::value) {
    (paired ? sparse_semi_conv_int8_fp32 : sparse_conv_int8_fp32)(
        w.data(), x, d.data(), o.data(), b, scale.data(), out.data(), M, K, N, act);
  } else {
    (paired ? sparse_semi_conv_int8_int8 : sparse_conv_int8_int8)(
        w.data(), x, d.data(), o.data(), b, scale.data(), out.data(), M, K, N, act);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (test::IsCanary(out[i])) {
      ADD_FAILURE() << "output " << i << " not written";
      break;
    }
  }
  return out.ToVector();
}

std::vector<FusedActivation> Activations() {
  std::vector<FusedActivation> acts;
  auto add = [&](bool has, ActivationType type) {
    FusedActivation a;
    a.has_active = has;
    a.active_type = type;
    a.relu_clipped_coef = 5.f;
    a.leaky_relu_alpha = 0.25f;
    a.hard_swish_threshold = 6.f;
    a.hard_swish_scale = 4.f;
    a.hard_swish_offset = 3.f;
    acts.push_back(a);
  };
  add(false, ActivationType::kRelu);  // not active: none
  add(true, ActivationType::kRelu);
  add(true, ActivationType::kRelu6);
  add(true, ActivationType::kLeakyRelu);
  add(true, ActivationType::kHardSwish);
  add(true, ActivationType::kPRelu);  // not fused by these routines: none
  return acts;
}

TEST(SparseConv, Fp32AgainstDenseLoop) {
  test::ScopedDevice dev;
  const std::vector<FusedActivation> acts = Activations();
  int case_no = 0;
  for (bool paired : {false, true}) {
    for (const Shape& s : kShapes) {
      for (int N : kColumns) {
        for (bool random : {false, true}) {
          ++case_no;
          const FusedActivation& act = acts[case_no % acts.size()];
          const bool with_bias = case_no % 3 != 0;
          const std::vector<float> vals = test::SmallIntsOrRandom(size_t(s.M) * s.K, 5, random);
          const std::vector<float> filter = DenseFilter<float>(
              s.M, s.K, 7 + N, [&](size_t i) { return vals[i] == 0.f ? 1.f : vals[i]; });
          const std::vector<float> input = test::SmallIntsOrRandom(size_t(s.K) * N, 11, random);
          const std::vector<float> bias = test::SmallIntsOrRandom(s.M, 13, random);
          const SparseEncoding<float> e = EncodeSparse(filter, s.M, s.K, N, paired);
          const std::vector<float> want =
              Reference(filter, input, with_bias ? bias.data() : nullptr, {}, s.M, s.K, N, act);
          for (Guard g : {Guard::kAfter, Guard::kBefore}) {
            auto run = [&] {
              return RunRoutine<float, float>(paired, e, input, bias, with_bias, {}, s.M, s.K, N,
                                              act, g);
            };
            // Thread counts once per case: the second placement at one thread.
            const std::vector<float> got =
                g == Guard::kAfter ? test::RunAtThreadCounts<float>(dev, run) : run();
            EXPECT_TRUE(test::ExpectNear(want, got, random ? 1e-5 : 0.0, random ? 1e-5 : 0.0))
                << "paired " << paired << " M " << s.M << " K " << s.K << " N " << N;
          }
        }
      }
    }
  }
}

TEST(SparseConv, Int8AgainstDenseLoop) {
  test::ScopedDevice dev;
  const std::vector<FusedActivation> acts = Activations();
  int case_no = 0;
  for (bool paired : {false, true}) {
    for (const Shape& s : kShapes) {
      for (int N : kColumns) {
        ++case_no;
        const FusedActivation& act = acts[case_no % acts.size()];
        const bool with_bias = case_no % 3 != 0;
        const std::vector<int32_t> wv = test::RandomInts<int32_t>(size_t(s.M) * s.K, 3, -127, 127);
        const std::vector<int8_t> filter = DenseFilter<int8_t>(s.M, s.K, 17 + N, [&](size_t i) {
          return static_cast<int8_t>(wv[i] == 0 ? 1 : wv[i]);
        });
        const std::vector<int32_t> xv = test::RandomInts<int32_t>(size_t(s.K) * N, 19, -127, 127);
        const std::vector<int8_t> input(xv.begin(), xv.end());
        const std::vector<float> bias = test::RandomFloats(s.M, 23, -20.f, 20.f);
        const std::vector<float> scale = test::RandomFloats(s.M, 29, 0.001f, 0.01f);
        const SparseEncoding<int8_t> e = EncodeSparse(filter, s.M, s.K, N, paired);
        const std::vector<float> want =
            Reference(filter, input, with_bias ? bias.data() : nullptr, scale, s.M, s.K, N, act);
        std::vector<int8_t> want8;
        for (float v : want) want8.push_back(test::RefInt8(v));
        for (Guard g : {Guard::kAfter, Guard::kBefore}) {
          auto run = [&] {
            return RunRoutine<int8_t, float>(paired, e, input, bias, with_bias, scale, s.M, s.K,
                                             N, act, g);
          };
          const std::vector<float> got =
              g == Guard::kAfter ? test::RunAtThreadCounts<float>(dev, run) : run();
          EXPECT_TRUE(test::BitEqual(want, got))
              << "fp32 out, paired " << paired << " M " << s.M << " N " << N;
          auto run8 = [&] {
            return RunRoutine<int8_t, int8_t>(paired, e, input, bias, with_bias, scale, s.M, s.K,
                                              N, act, g);
          };
          const std::vector<int8_t> got8 =
              g == Guard::kAfter ? test::RunAtThreadCounts<int8_t>(dev, run8) : run8();
          EXPECT_TRUE(test::BitEqual(want8, got8))
              << "int8 out, paired " << paired << " M " << s.M << " N " << N;
        }
      }
    }
  }
}

// y = 2.5, -2.5, -200, 300 and the float just below one half, in a 4-column
// chunk and in the last column alike.
TEST(SparseConv, Int8OutputRounding) {
  const int M = 5, K = 1, N = 5;
  const std::vector<int8_t> filter(M, 1);
  const std::vector<int8_t> input(N, 1);
  const std::vector<float> bias = {1.5f, -3.5f, -201.f, 299.f, 0.f};
  const std::vector<float> scale = {1.f, 1.f, 1.f, 1.f, 0.49999997f};
  const std::vector<int8_t> per_channel = {3, -3, -127, 127, 0};
  std::vector<int8_t> want;
  for (int8_t v : per_channel) want.insert(want.end(), N, v);
  for (bool paired : {false, true}) {
    const SparseEncoding<int8_t> e = EncodeSparse(filter, M, K, N, paired);
    EXPECT_TRUE(test::BitEqual(want, RunRoutine<int8_t, int8_t>(paired, e, input, bias,
                                                         true, scale, M, K, N, FusedActivation(),
                                                         Guard::kAfter)))
        << "paired " << paired;
  }
}

// A pair whose channels use different rows carries 0 weights; on finite
// input it gives what the unpaired encoding without those entries gives.
TEST(SparseConv, PairWithZeroWeightEqualsPlain) {
  const int M = 8, K = 9;
  for (int N : {1, 47, 100}) {
    const std::vector<float> vals = test::SmallInts(size_t(M) * K, 31);
    const std::vector<float> filter = DenseFilter<float>(
        M, K, 37, [&](size_t i) { return vals[i] == 0.f ? 2.f : vals[i]; });
    const std::vector<float> input = test::SmallInts(size_t(K) * N, 41);
    const std::vector<float> bias = test::SmallInts(M, 43);
    const FusedActivation act = Activations()[3];
    const auto plain = EncodeSparse(filter, M, K, N, false);
    const auto pairs = EncodeSparse(filter, M, K, N, true);
    EXPECT_TRUE(test::BitEqual(
        RunRoutine<float, float>(false, plain, input, bias, true, {}, M, K, N, act,
                          Guard::kAfter),
        RunRoutine<float, float>(true, pairs, input, bias, true, {}, M, K, N, act,
                          Guard::kAfter)))
        << "N " << N;
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
