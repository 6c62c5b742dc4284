/*
 * Computes a float matrix-vector product with optional bias, activation and scaled old y, on
 * OpenMP threads. sgemv is the dispatcher: a transposed A goes to sgemv_trans, otherwise the
 * activation picks one of the plain entries. Those entries differ just in the functor and load
 * schedules they hand to RunPlain, which sums rows through Block8 and OneRow and writes y row by
 * row. sgemv_trans instead accumulates whole rows of A into partial vectors, reduces them to one,
 * then applies the activation in its own switch. Old y[i], if used, is read before its result is
 * stored.
 */
#include "backends/arm/math/gemm/sgemv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backends/arm/math/neon.h"
#include "core/device_info.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Activations of the plain form, applied to one row's sum.
struct NoAct {
  float operator()(float s) const { return s; }
};
struct ReluAct {
  float operator()(float s) const { return ArmMaxZero(s); }
};
struct Relu6Act {
  float clip;
  float operator()(float s) const { return ArmMin(ArmMaxZero(s), clip); }
};
struct LeakyReluAct {
  float alpha;
  float operator()(float s) const { return s >= 0.f ? s : s * alpha; }
};
struct HardSwishAct {
  float inv_scale;
  float offset;
  float threshold;
  float operator()(float s) const {
    return (s * inv_scale) * ArmMin(ArmMaxZero(s + offset), threshold);
  }
};

// Load schedules of the plain form.
enum class Sched { kGeneric, kA53, kA35 };

// Distance of the prefetch hints, in floats (two cache lines).
constexpr int kAhead = 32;

inline void Prefetch(const float* p) { __builtin_prefetch(p + kAhead); }

// A 128-bit load as a 64-bit vector load and a 64-bit general-register load
// put into the upper half.
inline float32x4_t LoadSplit(const float* p) {
  uint64_t hi;
  // memcpy fetches p[2] and p[3] as raw bits without assuming alignment or breaking aliasing
  // rules; they land in lanes 2 and 3.
  std::memcpy(&hi, p + 2, sizeof(hi));
  return vcombine_f32(vld1_f32(p), vcreate_f32(hi));
}

inline float RowTail(const float* a, const float* x, int from, int N, float s) {
  for (int j = from; j < N; ++j) s = std::fma(a[j], x[j], s);
  return s;
}

// (lane 0 + lane 1) + (lane 2 + lane 3) of four accumulators at once.
inline void HorizontalSums4(const float32x4_t* acc, float* out) {
  // The inner adds leave two half sums per accumulator and the outer one joins them, so out[k]
  // belongs to acc[k]: lanes 1, 2, 3, 4 become 3 and 7, then 10.
  vst1q_f32(out, vpaddq_f32(vpaddq_f32(acc[0], acc[1]), vpaddq_f32(acc[2], acc[3])));
}

// Sums of 8 consecutive rows of N floats at a; init holds each row's
// starting lane-0 value.
void Block8(Sched sched, const float* a, int N, const float* x, const float* init,
            float* out) {
  const float* rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = a + static_cast<int64_t>(r) * N;
  if (sched == Sched::kA35) {
    float32x2_t acc[8];
    // The start value goes into one lane only; in both lanes the pairwise add below would count it
    // twice.
    for (int r = 0; r < 8; ++r) acc[r] = vset_lane_f32(init[r], vdup_n_f32(0.f), 0);
    const int full = N / 4 * 4;
    for (int c = 0; c < full; c += 4) {
      const float32x2_t x0 = vld1_f32(x + c);
      const float32x2_t x1 = vld1_f32(x + c + 2);
      for (int r = 0; r < 8; ++r) {
        Prefetch(rows[r] + c);
        acc[r] = vfma_f32(acc[r], vld1_f32(rows[r] + c), x0);
        acc[r] = vfma_f32(acc[r], vld1_f32(rows[r] + c + 2), x1);
      }
    }
    for (int r = 0; r < 8; r += 2) vst1_f32(out + r, vpadd_f32(acc[r], acc[r + 1]));
    for (int r = 0; r < 8; ++r) out[r] = RowTail(rows[r], x, full, N, out[r]);
    return;
  }
  float32x4_t acc[8];
  for (int r = 0; r < 8; ++r) acc[r] = vsetq_lane_f32(init[r], vdupq_n_f32(0.f), 0);
  // N = 21 gives full = 16 and leaves columns 16 to 20 to RowTail; N below 8 gives 0, and the sums
  // are then just init plus the tail.
  const int full = N / 8 * 8;
  if (sched == Sched::kA53) {
    // Every load on its own, next to the multiply-add that uses it.
    for (int c = 0; c < full; c += 8) {
      const float32x4_t x0 = vld1q_f32(x + c);
      for (int r = 0; r < 8; ++r) {
        const float32x4_t v = vld1q_f32(rows[r] + c);
        acc[r] = vfmaq_f32(acc[r], v, x0);
        Prefetch(rows[r] + c);
      }
      const float32x4_t x1 = vld1q_f32(x + c + 4);
      for (int r = 0; r < 8; ++r) {
        const float32x4_t v = vld1q_f32(rows[r] + c + 4);
        acc[r] = vfmaq_f32(acc[r], v, x1);
      }
    }
  } else {
    for (int c = 0; c < full; c += 8) {
      // Both halves of the x chunk are loaded once and reused by all eight rows. Each row adds lo
      // before hi, the same order as in the A53 loop, so the two loops round alike.
      const float32x4_t x0 = vld1q_f32(x + c);
      const float32x4_t x1 = vld1q_f32(x + c + 4);
      for (int r = 0; r < 8; ++r) {
        Prefetch(rows[r] + c);
        const float32x4_t lo = vld1q_f32(rows[r] + c);
        const float32x4_t hi = vld1q_f32(rows[r] + c + 4);
        acc[r] = vfmaq_f32(acc[r], lo, x0);
        acc[r] = vfmaq_f32(acc[r], hi, x1);
      }
    }
  }
  HorizontalSums4(acc, out);
  HorizontalSums4(acc + 4, out + 4);
  for (int r = 0; r < 8; ++r) out[r] = RowTail(rows[r], x, full, N, out[r]);
}

// Sum of one row: one accumulator per half chunk, added lane-wise.
float OneRow(Sched sched, const float* a, int N, const float* x, float init) {
  if (sched == Sched::kA35) {
    float32x2_t acc0 = vset_lane_f32(init, vdup_n_f32(0.f), 0);
    float32x2_t acc1 = vdup_n_f32(0.f);
    const int full = N / 4 * 4;
    for (int c = 0; c < full; c += 4) {
      Prefetch(a + c);
      acc0 = vfma_f32(acc0, vld1_f32(a + c), vld1_f32(x + c));
      acc1 = vfma_f32(acc1, vld1_f32(a + c + 2), vld1_f32(x + c + 2));
    }
    const float32x2_t s = vadd_f32(acc0, acc1);
    return RowTail(a, x, full, N, vget_lane_f32(s, 0) + vget_lane_f32(s, 1));
  }
  // The start value sits in acc0 alone. The two accumulators don't depend on each other, so a
  // chunk's two multiply-adds need not wait for one another; rounding can therefore differ from
  // Block8, which chains both halves in one accumulator.
  float32x4_t acc0 = vsetq_lane_f32(init, vdupq_n_f32(0.f), 0);
  float32x4_t acc1 = vdupq_n_f32(0.f);
  const int full = N / 8 * 8;
  if (sched == Sched::kA53) {
    for (int c = 0; c < full; c += 8) {
      Prefetch(a + c);
      acc0 = vfmaq_f32(acc0, LoadSplit(a + c), LoadSplit(x + c));
      acc1 = vfmaq_f32(acc1, LoadSplit(a + c + 4), LoadSplit(x + c + 4));
    }
  } else {
    for (int c = 0; c < full; c += 8) {
      Prefetch(a + c);
      acc0 = vfmaq_f32(acc0, vld1q_f32(a + c), vld1q_f32(x + c));
      acc1 = vfmaq_f32(acc1, vld1q_f32(a + c + 4), vld1q_f32(x + c + 4));
    }
  }
  const float32x4_t s = vaddq_f32(acc0, acc1);
  const float h = (vgetq_lane_f32(s, 0) + vgetq_lane_f32(s, 1)) +
                  (vgetq_lane_f32(s, 2) + vgetq_lane_f32(s, 3));
  return RowTail(a, x, full, N, h);
}

// One call's arguments, shared read-only by the whole team. The pointers are borrowed; threads
// write y without locks because each row belongs to one loop iteration.
struct PlainArgs {
  int M;
  int N;
  const float* A;
  const float* x;
  float* y;
  bool is_bias;
  const float* bias;
  float beta;
};

// The plain form: 8-row blocks, then the remaining rows; block_sched and
// row_sched are the load schedules of the two loops.
template <typename Act>
void RunPlain(const PlainArgs& p, Sched block_sched, Sched row_sched, const Act& act) {
  // A beta this close to zero counts as zero: y is then never read and may start uninitialized.
  const bool has_beta = std::fabs(p.beta) > 1e-8f;
  // M = 21 gives 2 blocks for rows 0 to 15 and leaves rows 16 to 20 to the second loop; M below 8
  // skips the first loop.
  const int blocks = p.M / 8;
  // One team: the 8-row blocks, then (after the loop's barrier) the other
  // rows, one per iteration.
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int b = 0; b < blocks; ++b) {
      const int row0 = b * 8;
      float init[8];
      float sums[8];
      for (int r = 0; r < 8; ++r) init[r] = p.is_bias ? p.bias[row0 + r] : 0.f;
      Block8(block_sched, p.A + static_cast<int64_t>(row0) * p.N, p.N, p.x, init, sums);
      float* y = p.y + row0;
      for (int r = 0; r < 8; ++r) {
        float v = act(sums[r]);
        if (has_beta) v = std::fma(p.beta, y[r], v);
        y[r] = v;
      }
    }
#pragma omp for schedule(static)
    for (int row = blocks * 8; row < p.M; ++row) {
      const float s = OneRow(row_sched, p.A + static_cast<int64_t>(row) * p.N, p.N, p.x,
                             p.is_bias ? p.bias[row] : 0.f);
      float v = act(s);
      if (has_beta) v = v + p.beta * p.y[row];
      p.y[row] = v;
    }
  }
}

// The schedule of the calling thread's core tuning among those an entry
// has (the A53 one only where the device allows it); the generic one
// otherwise. Every schedule gives the same results.
Sched ChooseSched(bool has_a53, bool has_a35) {
  // The entries call this before their parallel region starts, so one answer, taken on the calling
  // thread, holds for the whole team.
  switch (DeviceInfo::tuning()) {
    case CoreTuning::kA53:
      // The device is asked only when the entry has an A53 variant; a refusal falls back to the
      // generic schedule.
      return has_a53 && DeviceInfo::Global().a53_variant_allowed() ? Sched::kA53 : Sched::kGeneric;
    case CoreTuning::kA35:
      return has_a35 ? Sched::kA35 : Sched::kGeneric;
    default:
      return Sched::kGeneric;
  }
}

// Transposed form, band pass: partial += sum over the four rows a[q] of
// a[q][c] * xv[q], the rows' products fused in in order.
void TransGroup(const float* const* a, const float* xv, float* p, int M) {
  const float32x4_t x0 = vdupq_n_f32(xv[0]);
  const float32x4_t x1 = vdupq_n_f32(xv[1]);
  const float32x4_t x2 = vdupq_n_f32(xv[2]);
  const float32x4_t x3 = vdupq_n_f32(xv[3]);
  auto run4 = [&](int c) {
    float32x4_t s = vld1q_f32(p + c);
    s = vfmaq_f32(s, vld1q_f32(a[0] + c), x0);
    s = vfmaq_f32(s, vld1q_f32(a[1] + c), x1);
    s = vfmaq_f32(s, vld1q_f32(a[2] + c), x2);
    s = vfmaq_f32(s, vld1q_f32(a[3] + c), x3);
    vst1q_f32(p + c, s);
  };
  int c = 0;
  for (; c + 16 <= M; c += 16) {
    for (int q = 0; q < 4; ++q) __builtin_prefetch(a[q] + c + kAhead);
    run4(c);
    run4(c + 4);
    run4(c + 8);
    run4(c + 12);
  }
  // After the 16-column loop at most one group of 8 and one of 4 remain: M = 30 runs 16, 8 and 4
  // columns in vectors, then 2 in the scalar loop.
  if (M - c >= 8) {
    run4(c);
    run4(c + 4);
    c += 8;
  }
  if (M - c >= 4) {
    run4(c);
    c += 4;
  }
  for (; c < M; ++c) {
    // The tail forms the four-row sum first and adds p[c] last, whereas run4 starts from p, so
    // tail columns can round differently from vector columns.
    float s = a[0][c] * xv[0];
    s = std::fma(a[1][c], xv[1], s);
    s = std::fma(a[2][c], xv[2], s);
    s = std::fma(a[3][c], xv[3], s);
    p[c] = p[c] + s;
  }
}

// A type accepted here also needs a case in both switches of sgemv_trans, whose default stores the
// sum unactivated.
bool Fusable(ActivationType t) {
  return t == ActivationType::kRelu || t == ActivationType::kRelu6 ||
         t == ActivationType::kLeakyRelu || t == ActivationType::kHardSwish;
}

}  // namespace

// N must be at least 1, since N = 0 would make nt zero and then divide by it. A thread count of
// zero or less counts as one. N = 10 with 4 threads gives nt = 3, blk = 4 and nb = 3, the last
// band holding rows 8 and 9 plus two padding rows.
SgemvBands sgemv_trans_bands(int N, int threads) {
  const int t = threads > 0 ? threads : 1;
  const int nt = std::min(t, (N + 3) / 4);
  int blk = (N / nt + 3) / 4 * 4;
  if (blk < 4) blk = 4;
  return {blk, (N + blk - 1) / blk};
}

void sgemv_none(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                const float* bias, float beta, Context<TargetType::kARM>* /*ctx*/) {
  const PlainArgs p{M, N, A, x, y, is_bias, bias, beta};
  const Sched s = ChooseSched(true, true);
  RunPlain(p, s, s, NoAct());
}

void sgemv_relu(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                const float* bias, float beta, Context<TargetType::kARM>* /*ctx*/) {
  const PlainArgs p{M, N, A, x, y, is_bias, bias, beta};
  const Sched s = ChooseSched(false, true);
  RunPlain(p, s, s, ReluAct());
}

void sgemv_relu6(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                 const float* bias, float beta, float clip) {
  const PlainArgs p{M, N, A, x, y, is_bias, bias, beta};
  RunPlain(p, Sched::kGeneric, Sched::kGeneric, Relu6Act{clip});
}

void sgemv_leaky_relu(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                      const float* bias, float beta, float alpha) {
  const PlainArgs p{M, N, A, x, y, is_bias, bias, beta};
  RunPlain(p, Sched::kGeneric, Sched::kGeneric, LeakyReluAct{alpha});
}

void sgemv_hard_swish(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                      const float* bias, float beta, float scale, float offset, float threshold,
                      Context<TargetType::kARM>* /*ctx*/) {
  const PlainArgs p{M, N, A, x, y, is_bias, bias, beta};
  // The reciprocal is taken once so that each row multiplies instead of dividing; scale must not
  // be zero.
  const HardSwishAct act{1.f / scale, offset, threshold};
  // The A53 variant keeps the generic single-row loop.
  RunPlain(p, ChooseSched(true, false), Sched::kGeneric, act);
}

void sgemv_trans(int M, int N, const float* A, const float* x, float* y, bool is_bias,
                 const float* bias, bool has_act, float beta, const FusedActivation& act,
                 Context<TargetType::kARM>* ctx) {
  const int rows = M > 0 ? M : 0;
  std::vector<float> partial;
  const float* sums = nullptr;  // partial row 0 once the passes are done
  if (N >= 1) {
    const SgemvBands bands = sgemv_trans_bands(N, ctx->threads());
    const int blk = bands.blk;
    const int nb = bands.nb;
    // Partial rows start on their own cache lines.
    const int64_t ldp = (static_cast<int64_t>(rows) + 15) / 16 * 16;
    // Every partial row starts at zero; the 15 extra floats leave room to move the start to an
    // aligned address.
    partial.assign(static_cast<size_t>(nb * ldp + 15), 0.f);
    const std::vector<float> zero_row(rows, 0.f);
    // x is copied into a zero-filled buffer covering whole bands, so TransGroup can read four x
    // values even where rows run past N.
    std::vector<float> xpad(static_cast<size_t>(nb) * blk, 0.f);
    std::memcpy(xpad.data(), x, sizeof(float) * N);

    // misalign counts floats past a 64-byte boundary: a start 16 bytes past one gives 4, so part
    // skips 12 floats, within the 15 spare.
    const size_t misalign = reinterpret_cast<uintptr_t>(partial.data()) % 64 / sizeof(float);
    float* part = partial.data() + (misalign ? 16 - misalign : 0);
    sums = part;
    // The bias goes into partial row 0 only, so the reduction counts it once.
    if (is_bias && rows > 0) std::memcpy(part, bias, sizeof(float) * rows);
    const float* zero = zero_row.data();
    const float* xp = xpad.data();
    // One team for the band pass and every pass of the reduction tree; the
    // barrier at the end of each loop orders the passes.
#pragma omp parallel
    {
#pragma omp for schedule(static)
      for (int b = 0; b < nb; ++b) {
        float* p = part + b * ldp;
        for (int r = b * blk; r < (b + 1) * blk; r += 4) {
          const float* a[4];
          for (int q = 0; q < 4; ++q) {
            // A padding row pairs the zero row with a zero x, so it adds nothing to the band's
            // sums.
            a[q] = r + q < N ? A + static_cast<int64_t>(r + q) * M : zero;
          }
          TransGroup(a, xp + r, p, rows);
        }
      }
      // Each thread runs this loop with its own count, and all of them meet the same sequence of
      // shared loops, as OpenMP requires.
      for (int count = nb; count > 1; count /= 2) {
        const int half = count / 2;
#pragma omp for schedule(static)
        for (int i = 0; i < half; ++i) {
          float* dst = part + i * ldp;
          // Row i takes in the rows that lie a multiple of half further on, odd leftovers
          // included. With 5 rows, half is 2: row 0 takes 2 and 4, row 1 takes 3; then half is 1
          // and row 0 takes 1. Targets lie below half and sources at or above it, so iterations
          // never touch each other's target rows.
          for (int k = i + half; k < count; k += half) {
            const float* src = part + k * ldp;
            for (int c = 0; c < rows; ++c) dst[c] += src[c];
          }
        }
      }
    }
  } else {
    // No rows to sum: the bias alone.
    partial.assign(rows, 0.f);
    if (is_bias && rows > 0) std::memcpy(partial.data(), bias, sizeof(float) * rows);
    sums = partial.data();
  }

  if (has_act && !Fusable(act.active_type)) {
    LOG(FATAL) << "This act : " << static_cast<int>(act.active_type) << " doesn't support";
  }
  const ActCode code = MakeActCode(act);
  const int flag = has_act ? code.flag_act : kActNone;
  const ActVectors vact = MakeActVectors(code);
  const bool has_beta = std::fabs(beta) > 1e-8f;
  const float32x4_t vbeta = vdupq_n_f32(beta);
  const float32x4_t zero = vdupq_n_f32(0.f);
  const float* s = sums;
  int i = 0;
  for (; i + 4 <= rows; i += 4) {
    float32x4_t v = vld1q_f32(s + i);
    switch (flag) {
      case kActRelu:
        v = vmaxq_f32(v, zero);
        break;
      case kActRelu6:
        v = vminq_f32(vmaxq_f32(v, zero), vact.clip);
        break;
      case kActLeakyRelu:
        v = vbslq_f32(vcgeq_f32(v, zero), v, vmulq_f32(v, vact.alpha));
        break;
      case kActHardSwish:
        // With inv_scale 0.5, offset 3 and threshold 6, v = 1 gives 0.5 * min(4, 6) = 2, and a v
        // of -3 or less gives zero.
        v = vmulq_f32(vmulq_f32(v, vact.inv_scale),
                      vminq_f32(vmaxq_f32(vaddq_f32(v, vact.offset), zero), vact.threshold));
        break;
      default:
        break;
    }
    if (has_beta) v = vaddq_f32(v, vmulq_f32(vbeta, vld1q_f32(y + i)));
    vst1q_f32(y + i, v);
  }
  for (; i < rows; ++i) {
    float v = s[i];
    switch (flag) {
      case kActRelu:
        v = ArmMaxZero(v);
        break;
      case kActRelu6:
        v = ArmMin(ArmMaxZero(v), code.clip);
        break;
      case kActLeakyRelu:
        v = v >= 0.f ? v : v * code.alpha;
        break;
      case kActHardSwish:
        v = v * ArmMin(ArmMaxZero(v + code.offset), code.threshold) / act.hard_swish_scale;
        break;
      default:
        break;
    }
    if (has_beta) v = v + beta * y[i];
    y[i] = v;
  }
}

bool sgemv(const float* A, const float* x, float* y, bool transA, int M, int N, bool is_bias,
           const float* bias, float beta, const FusedActivation& act,
           Context<TargetType::kARM>* ctx) {
  if (transA) {
    sgemv_trans(M, N, A, x, y, is_bias, bias, act.has_active, beta, act, ctx);
    return true;
  }
  // has_active is tested before the switch because active_type is ignored when it is false.
  if (!act.has_active) {
    sgemv_none(M, N, A, x, y, is_bias, bias, beta, ctx);
    return true;
  }
  switch (act.active_type) {
    case ActivationType::kRelu:
      sgemv_relu(M, N, A, x, y, is_bias, bias, beta, ctx);
      break;
    case ActivationType::kRelu6:
      sgemv_relu6(M, N, A, x, y, is_bias, bias, beta, act.relu_clipped_coef);
      break;
    case ActivationType::kLeakyRelu:
      sgemv_leaky_relu(M, N, A, x, y, is_bias, bias, beta, act.leaky_relu_alpha);
      break;
    case ActivationType::kHardSwish:
      sgemv_hard_swish(M, N, A, x, y, is_bias, bias, beta, act.hard_swish_scale,
                       act.hard_swish_offset, act.hard_swish_threshold, ctx);
      break;
    default:
      LOG(FATAL) << "sgemv only support relu, relu6, leakey relu and hard_swish fusion, act: "
                 << static_cast<int>(act.active_type) << " doesn't support now";
  }
  return true;
}

}  // namespace zent
}  // namespace morvik
