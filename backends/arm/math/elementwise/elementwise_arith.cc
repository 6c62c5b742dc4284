/*
 * Defines the float, int32_t and int64_t specialisations of the elementwise operations, most of
 * them a single call that pairs an operation type with a loop driver. The operation says what
 * happens to one pair of values, through Scalar and, for vector drivers, Vector; the driver
 * decides on threads, vector steps and tail. Same-shape drivers read x and y at the same index.
 * Broadcast drivers treat x as batch by channels by inner and combine each inner row with the one
 * value y[c]. Float broadcast division has its own driver, because its arithmetic changes with the
 * step width.
 */
#include "backends/arm/math/elementwise/elementwise_arith.h"

#include <cmath>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/elementwise/elementwise_steps.h"
#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using elementwise_steps::Add;
using elementwise_steps::Cascade;
using elementwise_steps::Div;
using elementwise_steps::FloorDiv;
using elementwise_steps::kTeamBlocks;
using elementwise_steps::Max;
using elementwise_steps::Min;
using elementwise_steps::Mod;
using elementwise_steps::Mul;
using elementwise_steps::Pow;
using elementwise_steps::Relu;
using elementwise_steps::Simd;
using elementwise_steps::Sub;

// Has the Scalar and Vector pair the drivers expect. T is not used in the body; it only lets the
// type be named like the other operations.
template <typename T>
struct AddTanh {
  static float Scalar(float a, float b) { return tanh_by_exp(a + b); }
  static float32x4_t Vector(float32x4_t a, float32x4_t b) {
    // The sum is taken on vectors, but tanh runs lane by lane through the same tanh_by_exp as
    // Scalar, so block and tail elements follow one formula.
    float s[4];
    vst1q_f32(s, vaddq_f32(a, b));
    for (float& v : s) v = tanh_by_exp(v);
    return vld1q_f32(s);
  }
};

// P16: a parallel loop over blocks of 16 elements, then the n mod 16 tail
// on the calling thread.
template <typename T, typename Op>
void SameParallel16(const T* x, const T* y, T* out, int n) {
  using S = Simd<T>;
  // A block of 16 is split into 16 / L vectors, so four lanes mean four loads per operand.
  constexpr int L = S::kLanes;
  // For n = 37 there are two blocks, covering elements 0 to 31, and the tail takes 32 to 36. Below
  // kTeamBlocks blocks the if clause keeps the loop on the calling thread.
  const int blocks = n / 16;
#pragma omp parallel for schedule(static) if (blocks >= kTeamBlocks)
  for (int b = 0; b < blocks; ++b) {
    const int i = 16 * b;
    // A block's results are all held here before the first store. out may be x or y itself, but a
    // shifted overlap would let one block overwrite input that another thread has yet to read.
    typename S::V r[16 / L];
    for (int j = 0; j < 16 / L; ++j)
      r[j] = Op::Vector(S::Load(x + i + j * L), S::Load(y + i + j * L));
    for (int j = 0; j < 16 / L; ++j) S::Store(out + i + j * L, r[j]);
  }
  // Runs after the loop's barrier and calls Scalar, so Scalar and Vector of an operation have to
  // agree.
  for (int i = 16 * blocks; i < n; ++i) out[i] = Op::Scalar(x[i], y[i]);
}

// P4: a parallel loop over blocks of 4 scalar operations, then the tail.
template <typename T, typename Op>
void SameParallel4(const T* x, const T* y, T* out, int n) {
  // There is no if clause, so the team is used whatever the size. With n = 10 the blocks cover 0
  // to 7 and the tail takes 8 and 9.
  const int blocks = n / 4;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < blocks; ++b) {
    for (int i = 4 * b; i < 4 * b + 4; ++i) out[i] = Op::Scalar(x[i], y[i]);
  }
  for (int i = 4 * blocks; i < n; ++i) out[i] = Op::Scalar(x[i], y[i]);
}

// C16 / C8 on the calling thread.
template <typename T, typename Op>
void SameCascade(const T* x, const T* y, T* out, int n) {
  // Cascade asks for the second operand through two callables, one returning a vector from index i
  // and one a single value. Here both read y at that index; the broadcast driver passes callables
  // that ignore it.
  Cascade<T, Op>(
      x, out, n, [y](int64_t i) { return Simd<T>::Load(y + i); },
      [y](int64_t i) { return y[i]; });
}

// U4 / S: scalars on the calling thread.
template <typename T, typename Op>
void SameSerial(const T* x, const T* y, T* out, int n) {
  // i is shared by both loops, so the second carries on where the first stops: n = 7 does 0 to 3
  // unrolled, then 4 to 6 singly. Only Op::Scalar is needed, which suits operations without a
  // vector form.
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    out[i] = Op::Scalar(x[i], y[i]);
    out[i + 1] = Op::Scalar(x[i + 1], y[i + 1]);
    out[i + 2] = Op::Scalar(x[i + 2], y[i + 2]);
    out[i + 3] = Op::Scalar(x[i + 3], y[i + 3]);
  }
  for (; i < n; ++i) out[i] = Op::Scalar(x[i], y[i]);
}

// Offset of the first element of row (b, c). Casting b first makes the whole expression 64-bit.
// With 3 channels and inner 4, row (1, 2) starts at (1 * 3 + 2) * 4 = 20.
inline int64_t RowOffset(int b, int channels, int c, int inner) {
  return (static_cast<int64_t>(b) * channels + c) * inner;
}

// PB16: a parallel loop over the batch; each row of inner elements in vector
// steps of 16, 8 and 4 with y[c] splatted, then scalars.
template <typename T, typename Op>
void BroadcastVector(const T* x, const T* y, T* out, int batch, int channels, int inner) {
#pragma omp parallel for schedule(static)
  // Only the batch dimension is shared out, so with a batch of 1 a single thread handles all
  // channels.
  for (int b = 0; b < batch; ++b) {
    for (int c = 0; c < channels; ++c) {
      const int64_t offset = RowOffset(b, channels, c, inner);
      // y[c] is read once per row, before anything in that row is written, and feeds both the
      // vector and the scalar steps.
      const T v = y[c];
      const typename Simd<T>::V vv = Simd<T>::Dup(v);
      Cascade<T, Op>(
          x + offset, out + offset, inner, [vv](int64_t) { return vv; },
          [v](int64_t) { return v; });
    }
  }
}

// v arrives by value, so writes to out cannot change the operand halfway through a row. Both
// broadcast drivers with scalar rows use this.
template <typename T, typename Op>
void BroadcastRow(const T* x, T v, T* out, int inner) {
  int k = 0;
  for (; k + 4 <= inner; k += 4) {
    out[k] = Op::Scalar(x[k], v);
    out[k + 1] = Op::Scalar(x[k + 1], v);
    out[k + 2] = Op::Scalar(x[k + 2], v);
    out[k + 3] = Op::Scalar(x[k + 3], v);
  }
  for (; k < inner; ++k) out[k] = Op::Scalar(x[k], v);
}

// PB4 / PBS: a parallel loop over the batch, scalar rows.
template <typename T, typename Op>
void BroadcastParallel(const T* x, const T* y, T* out, int batch, int channels, int inner) {
#pragma omp parallel for schedule(static)
  // Threads work on separate batches and therefore on disjoint output rows; y is shared but only
  // read.
  for (int b = 0; b < batch; ++b) {
    for (int c = 0; c < channels; ++c) {
      const int64_t offset = RowOffset(b, channels, c, inner);
      BroadcastRow<T, Op>(x + offset, y[c], out + offset, inner);
    }
  }
}

// B4 / BS: scalar rows on the calling thread.
template <typename T, typename Op>
void BroadcastSerial(const T* x, const T* y, T* out, int batch, int channels, int inner) {
  // Visits the rows in the same order as memory, on one thread.
  for (int b = 0; b < batch; ++b) {
    for (int c = 0; c < channels; ++c) {
      const int64_t offset = RowOffset(b, channels, c, inner);
      BroadcastRow<T, Op>(x + offset, y[c], out + offset, inner);
    }
  }
}

// Float broadcast division: x * (1 / y[c]) in the 16-element steps and the
// scalar tail, x / y[c] in the 8- and 4-element steps.
template <bool kRelu>
void DivBroadcastFloat(const float* x, const float* y, float* out, int batch, int channels,
                       int inner) {
  const float32x4_t zero = vdupq_n_f32(0.0f);
#pragma omp parallel for schedule(static)
  // An inner of 30 is split into 16 elements by reciprocal, then 8 and 4 by true division, then 2
  // by reciprocal. The two forms can round differently, so the last bit of a result may depend on
  // its position in the row.
  for (int b = 0; b < batch; ++b) {
    for (int c = 0; c < channels; ++c) {
      const int64_t offset = RowOffset(b, channels, c, inner);
      const float* xr = x + offset;
      float* outr = out + offset;
      const float32x4_t vy = vdupq_n_f32(y[c]);
      // One division per row replaces a division per vector in the 16-element steps.
      const float32x4_t vr = vdivq_f32(vdupq_n_f32(1.0f), vy);
      // kRelu is fixed at compile time, so the plain version does no clamping. With it on,
      // vmaxq_f32 raises negative lanes to 0 and keeps NaN lanes as NaN.
      auto finish = [zero](float32x4_t v) { return kRelu ? vmaxq_f32(v, zero) : v; };
      int k = 0;
      for (; inner - k >= 16; k += 16) {
        float32x4_t r[4];
        // All four quotients are computed before any is stored, so dividing in place works within
        // the step.
        for (int j = 0; j < 4; ++j) r[j] = finish(vmulq_f32(vld1q_f32(xr + k + 4 * j), vr));
        for (int j = 0; j < 4; ++j) vst1q_f32(outr + k + 4 * j, r[j]);
      }
      // At most 15 elements remain here, so a step of 8 and a step of 4 are each taken at most
      // once. A remainder of 14 uses both and leaves 2.
      for (int step = 8; step >= 4; step -= 4) {
        if (inner - k < step) continue;
        // Two slots suffice, since step / 4 is 2 or 1.
        float32x4_t r[2];
        for (int j = 0; j < step / 4; ++j) r[j] = finish(vdivq_f32(vld1q_f32(xr + k + 4 * j), vy));
        for (int j = 0; j < step / 4; ++j) vst1q_f32(outr + k + 4 * j, r[j]);
        k += step;
      }
      // Scalar twin of vr, used for the last three elements at most.
      const float rs = 1.0f / y[c];
      for (; k < inner; ++k) {
        const float v = xr[k] * rs;
        // A NaN fails the comparison and so becomes 0 when kRelu is on.
        outr[k] = kRelu ? (v > 0.0f ? v : 0.0f) : v;
      }
    }
  }
}

}  // namespace

// Twenty elements make one vector block and four scalar additions; larger inputs may be spread
// over the team.
template <>
void elementwise_add<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Add<float>>(x, y, out, n);
}

// Vector steps on the calling thread only, unlike the float version, which can use the team.
template <>
void elementwise_add<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameCascade<int32_t, Add<int32_t>>(x, y, out, n);
}

template <>
void elementwise_add<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameCascade<int64_t, Add<int64_t>>(x, y, out, n);
}

// y needs only `channels` values, and y[c] is added to row c of every batch.
template <>
void elementwise_add_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastVector<float, Add<float>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_add_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastVector<int32_t, Add<int32_t>>(x, y, out, batch, channels, inner);
}

// Scalar rows over a parallel batch loop, whereas the same-shape int64_t addition uses vector
// steps on one thread.
template <>
void elementwise_add_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner) {
  BroadcastParallel<int64_t, Add<int64_t>>(x, y, out, batch, channels, inner);
}

// Wrapping the operation in Relu applies the activation in the same pass, with no second walk over
// out.
template <>
void elementwise_add_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Add<float>>>(x, y, out, n);
}

template <>
void elementwise_add_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  BroadcastVector<float, Relu<Add<float>>>(x, y, out, batch, channels, inner);
}

// Threads share out the blocks as for plain addition; the cost per element is dominated by the
// lane-by-lane tanh.
template <>
void elementwise_add_tanh<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, AddTanh<float>>(x, y, out, n);
}

template <>
void elementwise_sub<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Sub<float>>(x, y, out, n);
}

template <>
void elementwise_sub<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameCascade<int32_t, Sub<int32_t>>(x, y, out, n);
}

// Uses the scalar driver, so only Sub<int64_t>::Scalar is called here, while int64_t addition goes
// through Cascade.
template <>
void elementwise_sub<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameSerial<int64_t, Sub<int64_t>>(x, y, out, n);
}

// x is always passed as the first operand, which matters for subtraction: the driver computes x
// minus y[c], not the reverse.
template <>
void elementwise_sub_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastVector<float, Sub<float>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_sub_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastVector<int32_t, Sub<int32_t>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_sub_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner) {
  BroadcastParallel<int64_t, Sub<int64_t>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_sub_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Sub<float>>>(x, y, out, n);
}

template <>
void elementwise_sub_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  BroadcastVector<float, Relu<Sub<float>>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_mul<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Mul<float>>(x, y, out, n);
}

// Takes the parallel block driver, so large int32_t products can use the team, which int32_t sums
// and differences of the same shape do not.
template <>
void elementwise_mul<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameParallel16<int32_t, Mul<int32_t>>(x, y, out, n);
}

// NEON has no multiply for 64-bit integer lanes, so the product is taken one element at a time.
template <>
void elementwise_mul<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameSerial<int64_t, Mul<int64_t>>(x, y, out, n);
}

template <>
void elementwise_mul_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastVector<float, Mul<float>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_mul_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastVector<int32_t, Mul<int32_t>>(x, y, out, batch, channels, inner);
}

// Scalar rows again, but the batches are shared among threads.
template <>
void elementwise_mul_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner) {
  BroadcastParallel<int64_t, Mul<int64_t>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_mul_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Mul<float>>>(x, y, out, n);
}

// Relu wraps the scalar multiplication, so product and clamp happen together for each element.
template <>
void elementwise_mul_relu<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameSerial<int64_t, Relu<Mul<int64_t>>>(x, y, out, n);
}

template <>
void elementwise_mul_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  BroadcastVector<float, Relu<Mul<float>>>(x, y, out, batch, channels, inner);
}

// Same operation as the same-shape version, with y[c] as second factor and the batches run in
// parallel.
template <>
void elementwise_mul_relu_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out,
                                             int batch, int channels, int inner) {
  BroadcastParallel<int64_t, Relu<Mul<int64_t>>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_max<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Max<float>>(x, y, out, n);
}

template <>
void elementwise_max_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastVector<float, Max<float>>(x, y, out, batch, channels, inner);
}

// The clamp matters only when both inputs are negative: -2 and -5 have maximum -2, which becomes
// 0.
template <>
void elementwise_max_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Max<float>>>(x, y, out, n);
}

template <>
void elementwise_max_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  BroadcastVector<float, Relu<Max<float>>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_min<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Min<float>>(x, y, out, n);
}

template <>
void elementwise_min_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastVector<float, Min<float>>(x, y, out, batch, channels, inner);
}

// One negative input is enough to give 0: 3 and -1 have minimum -1, which is then clamped.
template <>
void elementwise_min_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Min<float>>>(x, y, out, n);
}

template <>
void elementwise_min_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  BroadcastVector<float, Relu<Min<float>>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_div<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Div<float>>(x, y, out, n);
}

// NEON offers no integer vector division, hence the scalar driver. The driver does not look at the
// divisor, so the handling of 0 rests with Div<int32_t>::Scalar.
template <>
void elementwise_div<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameSerial<int32_t, Div<int32_t>>(x, y, out, n);
}

template <>
void elementwise_div<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameSerial<int64_t, Div<int64_t>>(x, y, out, n);
}

// Does not go through Div<float>. Moving this to BroadcastVector could change the last bit of
// results that now come from the reciprocal.
template <>
void elementwise_div_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  DivBroadcastFloat<false>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_div_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastSerial<int32_t, Div<int32_t>>(x, y, out, batch, channels, inner);
}

// Runs wholly on the calling thread, unlike the int64_t broadcasts of addition, subtraction and
// multiplication.
template <>
void elementwise_div_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner) {
  BroadcastSerial<int64_t, Div<int64_t>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_div_relu<float>(const float* x, const float* y, float* out, int n) {
  SameParallel16<float, Relu<Div<float>>>(x, y, out, n);
}

// Shares its arithmetic with the plain broadcast division, so the two differ only in the clamp.
template <>
void elementwise_div_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner) {
  DivBroadcastFloat<true>(x, y, out, batch, channels, inner);
}

// Takes the same one-thread scalar path as integer division; only the operation type differs.
template <>
void elementwise_floordiv<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameSerial<int32_t, FloorDiv<int32_t>>(x, y, out, n);
}

template <>
void elementwise_floordiv<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameSerial<int64_t, FloorDiv<int64_t>>(x, y, out, n);
}

template <>
void elementwise_floordiv_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out,
                                             int batch, int channels, int inner) {
  BroadcastSerial<int32_t, FloorDiv<int32_t>>(x, y, out, batch, channels, inner);
}

// Each y[c] divides a whole row of inner elements, one batch after another.
template <>
void elementwise_floordiv_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out,
                                             int batch, int channels, int inner) {
  BroadcastSerial<int64_t, FloorDiv<int64_t>>(x, y, out, batch, channels, inner);
}

// Unlike integer division, the remainder runs on the team for any n of at least 4; n = 6 gives one
// block and two tail elements.
template <>
void elementwise_mod<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameParallel4<int32_t, Mod<int32_t>>(x, y, out, n);
}

template <>
void elementwise_mod<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n) {
  SameParallel4<int64_t, Mod<int64_t>>(x, y, out, n);
}

// The thread count that helps is bounded by batch, since the rows of one batch stay on one thread.
template <>
void elementwise_mod_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastParallel<int32_t, Mod<int32_t>>(x, y, out, batch, channels, inner);
}

template <>
void elementwise_mod_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner) {
  BroadcastParallel<int64_t, Mod<int64_t>>(x, y, out, batch, channels, inner);
}

// Operand order is base, then exponent, as x and y are handed to Pow in that order. Every element
// is computed on the calling thread.
template <>
void elementwise_pow<float>(const float* x, const float* y, float* out, int n) {
  SameSerial<float, Pow<float>>(x, y, out, n);
}

template <>
void elementwise_pow<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n) {
  SameSerial<int32_t, Pow<int32_t>>(x, y, out, n);
}

// y[c] is the exponent for the whole row, so y holds one exponent per channel.
template <>
void elementwise_pow_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner) {
  BroadcastSerial<float, Pow<float>>(x, y, out, batch, channels, inner);
}

// Uses the int32_t form of Pow in the same serial rows as float, so no conversion of x or y takes
// place in the driver.
template <>
void elementwise_pow_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner) {
  BroadcastSerial<int32_t, Pow<int32_t>>(x, y, out, batch, channels, inner);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
