// Depthwise 3x3 stride 2 for paddings 0 and 1, straight from the NCHW
// planes: eight input columns split into even and odd lanes serve four
// outputs per tap. Rows outside the image read a zero row; the ninth
// column of the last block is read only inside the row, and narrow rows
// work on a zero-bordered copy of the plane, so no load leaves the input,
// the zero row or the copy.
#include <omp.h>

#include <algorithm>

#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace {

using dw::Act;

// The first, middle and third input column of four outputs.
struct Cols3 {
  float32x4_t first, middle, third;
};

// Columns p[0] .. p[8]; the ninth reads as 0 unless ninth_inside.
inline Cols3 LoadBlock(const float* p, bool ninth_inside) {
  const float32x4x2_t eo = vld2q_f32(p);
  const float32x4_t ninth = vdupq_n_f32(ninth_inside ? p[8] : 0.f);
  return {eo.val[0], eo.val[1], vextq_f32(eo.val[0], ninth, 1)};
}

// Columns -1 .. 7 from p (column 0): column -1 reads as 0.
inline Cols3 LoadLeftEdge(const float* p) {
  const float32x4x2_t eo = vld2q_f32(p);
  return {vextq_f32(vdupq_n_f32(0.f), eo.val[1], 3), eo.val[0], eo.val[1]};
}

// A column sum over the three kernel rows: w[0], w[3], w[6] times the
// column of rows 0 to 2, starting at `start` (or at a plain product).
inline float32x4_t ColumnSum(const Cols3* x, float32x4_t Cols3::*col, const float32x4_t* k, int s) {
  float32x4_t acc = vmulq_f32(x[0].*col, k[s]);
  acc = vfmaq_f32(acc, x[1].*col, k[3 + s]);
  return vfmaq_f32(acc, x[2].*col, k[6 + s]);
}
inline float32x4_t ColumnSumFrom(float32x4_t start, const Cols3* x, float32x4_t Cols3::*col,
                                 const float32x4_t* k, int s) {
  float32x4_t acc = vfmaq_f32(start, x[0].*col, k[s]);
  acc = vfmaq_f32(acc, x[1].*col, k[3 + s]);
  return vfmaq_f32(acc, x[2].*col, k[6 + s]);
}

// Left-edge block and narrow pad-0 rows: ((bias + first) + middle) + third.
inline float32x4_t SumFirstOnBias(const Cols3* x, const float32x4_t* k, float32x4_t b) {
  const float32x4_t f = ColumnSumFrom(b, x, &Cols3::first, k, 0);
  return vaddq_f32(vaddq_f32(f, ColumnSum(x, &Cols3::middle, k, 1)),
                   ColumnSum(x, &Cols3::third, k, 2));
}

// Narrow pad-1 rows: ((middle + third) + first) + bias.
inline float32x4_t SumBiasLast(const Cols3* x, const float32x4_t* k, float32x4_t b) {
  const float32x4_t mt =
      vaddq_f32(ColumnSum(x, &Cols3::middle, k, 1), ColumnSum(x, &Cols3::third, k, 2));
  return vaddq_f32(vaddq_f32(mt, ColumnSum(x, &Cols3::first, k, 0)), b);
}

enum class BlockKind { kSteady, kLeftEdge, kFinal };

// The three column sums of one output row, added kernel row by kernel row.
// Steady and final blocks: ((bias + third) + first) + middle; the left-edge
// block (kFirstOnBias): ((bias + first) + middle) + third, as
// SumFirstOnBias.
struct ColumnSums {
  float32x4_t first, middle, third;
};

template <bool kFirstOnBias>
inline ColumnSums StartSums(const Cols3& x, const float32x4_t* k, float32x4_t b) {
  if (kFirstOnBias)
    return {vfmaq_f32(b, x.first, k[0]), vmulq_f32(x.middle, k[1]), vmulq_f32(x.third, k[2])};
  return {vmulq_f32(x.first, k[0]), vmulq_f32(x.middle, k[1]), vfmaq_f32(b, x.third, k[2])};
}

inline void AddRow(ColumnSums* s, const Cols3& x, const float32x4_t* k, int R) {
  s->first = vfmaq_f32(s->first, x.first, k[3 * R]);
  s->middle = vfmaq_f32(s->middle, x.middle, k[3 * R + 1]);
  s->third = vfmaq_f32(s->third, x.third, k[3 * R + 2]);
}

template <bool kFirstOnBias>
inline float32x4_t FinishSums(const ColumnSums& s) {
  return kFirstOnBias ? vaddq_f32(vaddq_f32(s.first, s.middle), s.third)
                      : vaddq_f32(vaddq_f32(s.third, s.first), s.middle);
}

// Output rows i (input rows 0-2 of `rows`) and, when two, i + 1 (rows 2-4)
// for the block at input column col, stored at out and out + ow; the
// ninth column (col + 8) is read for steady blocks and when ninth_inside.
// Each input row is added to the sums as it is loaded, so that few values
// stay live.
template <int A, BlockKind kKind>
inline void Block(const float* const* rows, int col, bool ninth_inside, const float32x4_t* k,
                  float32x4_t b, float32x4_t act_c, float* out, int ow, bool two) {
  constexpr bool kFirstOnBias = kKind == BlockKind::kLeftEdge;
  auto load = [&](int q) {
    return kKind == BlockKind::kLeftEdge
               ? LoadLeftEdge(rows[q])
               : LoadBlock(rows[q] + col, kKind == BlockKind::kSteady || ninth_inside);
  };
  Cols3 x = load(0);
  ColumnSums s0 = StartSums<kFirstOnBias>(x, k, b);
  x = load(1);
  AddRow(&s0, x, k, 1);
  x = load(2);
  AddRow(&s0, x, k, 2);
  vst1q_f32(out, Act<A>(FinishSums<kFirstOnBias>(s0), act_c));
  if (!two) return;
  ColumnSums s1 = StartSums<kFirstOnBias>(x, k, b);
  x = load(3);
  AddRow(&s1, x, k, 1);
  x = load(4);
  AddRow(&s1, x, k, 2);
  vst1q_f32(out + ow, Act<A>(FinishSums<kFirstOnBias>(s1), act_c));
}

// Where the blocks of a row start: B steady blocks after the left edge
// (pad 1), then a final block over [ow - 4, ow) when outputs remain.
struct ColumnPlan {
  int steady, first;
  bool final_block, final_ninth;
  int final_col;
};

template <int P>
ColumnPlan PlanColumns(int iw, int ow) {
  const int T = ow / 4;
  int B = P == 0 ? T - 1 : T - 2;
  const int S = P == 0 ? iw - 8 * B : iw - 7 - 8 * B;
  if (S > 8) B += 1;
  const int first = P == 0 ? 0 : 4;
  B = std::max(0, std::min(B, (ow - first) / 4));
  const int final_col = 2 * (ow - 4) - P;
  return {B, first, first + 4 * B < ow, final_col + 8 < iw, final_col};
}

// One channel's plane; the arguments by value, so that the stores leave
// them in registers.
template <int P, int A>
void NormalPlane(const float* in, float* out, const float32x4_t* k, float32x4_t b,
                 float32x4_t act_c, int ih, int iw, int oh, int ow, ColumnPlan plan,
                 const float* zero) {
  for (int i = 0; i < oh; i += 2) {
    const float* rows[5];
    for (int q = 0; q < 5; ++q) rows[q] = dw::RowOrZero(in, 2 * i - P + q, ih, iw, zero);
    const bool two = i + 1 < oh;
    float* orow = out + static_cast<int64_t>(i) * ow;
    if (P == 1) Block<A, BlockKind::kLeftEdge>(rows, 0, true, k, b, act_c, orow, ow, two);
    for (int s = 0; s < plan.steady; ++s) {
      Block<A, BlockKind::kSteady>(rows, 8 * s + 7 * P, true, k, b, act_c,
                                   orow + plan.first + 4 * s, ow, two);
    }
    if (plan.final_block) {
      Block<A, BlockKind::kFinal>(rows, plan.final_col, plan.final_ninth, k, b, act_c,
                                  orow + ow - 4, ow, two);
    }
  }
}

// Rows of at least 8 (pad 1) or 9 (pad 0) columns: pairs of output rows
// from five input rows; a left-edge block (pad 1), steady blocks of four
// outputs and a final block ending at the last output column.
template <int P, int A>
void Normal(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  const float* zero = dw::ZeroRow(iw + 9, ctx);
  const ColumnPlan plan = PlanColumns<P>(iw, ow);
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               NormalPlane<P, A>(in, out, k, b, act_c, ih, iw, oh, ow, plan, zero);
                             });
}

// The rows of a narrow plane from its band (arguments by value, so that
// the stores leave them in registers).
template <int P, int A, int kBandW>
void NarrowPlane(const float* band, float* out, const float32x4_t* k, float32x4_t b,
                 float32x4_t act_c, int oh, int ow) {
  for (int i = 0; i < oh; ++i) {
    Cols3 x[3];
    for (int q = 0; q < 3; ++q) {
      // Output o reads columns 2 o - P .. 2 o - P + 2.
      const float* row = band + static_cast<int64_t>(2 * i + q) * kBandW;
      const float32x4x2_t eo = vld2q_f32(row + 1 - P);
      x[q] = {eo.val[0], eo.val[1], vld2q_f32(row + 3 - P).val[0]};
    }
    const float32x4_t v = P == 0 ? SumFirstOnBias(x, k, b) : SumBiasLast(x, k, b);
    dw::StoreLanes(out + static_cast<int64_t>(i) * ow, Act<A>(v, act_c), ow);
  }
}

// Rows of fewer columns: one output row of at most four values per step
// from three input rows. The plane is first copied into a zero-bordered
// band of the thread's workspace: 2 oh + 1 rows (input rows -P ..
// 2 oh - P) of 12 floats (input columns -1 .. 10).
template <int P, int A>
void Narrow(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  constexpr int kBandW = 12;
  const int band_h = 2 * oh + 1;
  const int64_t band_size = static_cast<int64_t>(kBandW) * band_h;
  float* bands = dw::ZeroRow(dw::Threads(ctx) * band_size, ctx);
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               float* band = bands + omp_get_thread_num() * band_size;
                               dw::CopyPlane(in, std::min(ih, band_h - P), iw, iw,
                                             band + P * kBandW + 1, kBandW);
                               NarrowPlane<P, A, kBandW>(band, out, k, b, act_c, oh, ow);
                             });
}

}  // namespace

void conv_depthwise_3x3s2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  (void)oc;
  const int pad = geom.pad_top;
  const bool flag_bias = geom.flag_bias;
  const FusedActivation& act = geom.act;
  const int narrow_below[2] = {9, 8};
  dw::RunSmallPadForm(
      [](auto p, auto n, auto a) -> dw::SmallPadForm {
        return n ? &Narrow<decltype(p)::value, decltype(a)::value>
                 : &Normal<decltype(p)::value, decltype(a)::value>;
      },
      pad, narrow_below, act, dout, din, weights, bias, flag_bias, num, ic, ih, iw, oh, ow, ctx);
}

}  // namespace zent
}  // namespace morvik
