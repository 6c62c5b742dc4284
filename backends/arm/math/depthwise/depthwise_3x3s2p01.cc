// Depthwise 3x3 stride 2 for paddings 0 and 1, straight from the NCHW
// planes: eight input columns split into even and odd lanes serve four
// outputs per tap. Rows outside the image read a zero row; the ninth
// column of the last block is read only inside the row, and narrow rows
// load their columns inside the row and zero the lanes past it, so no load
// leaves the input or the zero row.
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

// A plane of 8 columns at pad 1 (four outputs a row, the left-edge block
// alone): the sums of Block's left-edge rows, each input row loaded once,
// the last row of an output row kept as the first of the next; rows
// outside the image are zero.
template <int A>
void EightColumnPlane(const float* in, float* out, const float32x4_t* k, float32x4_t b,
                      float32x4_t act_c, int ih, int oh) {
  const float32x4_t z = vdupq_n_f32(0.f);
  const Cols3 none{z, z, z};
  auto load = [&](int y) { return y < ih ? LoadLeftEdge(in + 8 * y) : none; };
  Cols3 x = none;  // input row -1
  for (int i = 0; i < oh; ++i) {
    ColumnSums s = StartSums<true>(x, k, b);
    x = load(2 * i);
    AddRow(&s, x, k, 1);
    x = load(2 * i + 1);
    AddRow(&s, x, k, 2);
    vst1q_f32(out + 4 * i, Act<A>(FinishSums<true>(s), act_c));
  }
}

// Rows of at least 8 (pad 1) or 9 (pad 0) columns: pairs of output rows
// from five input rows; a left-edge block (pad 1), steady blocks of four
// outputs and a final block ending at the last output column.
template <int P, int A>
void Normal(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  if (P == 1 && iw == 8 && ow == 4) {
    dw::ForEachPlainChannel<9>(
        din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
        [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
          EightColumnPlane<A>(in, out, k, b, act_c, ih, oh);
        });
    return;
  }
  const float* zero = dw::ZeroRow(iw + 9, ctx);
  const ColumnPlan plan = PlanColumns<P>(iw, ow);
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               NormalPlane<P, A>(in, out, k, b, act_c, ih, iw, oh, ow, plan, zero);
                             });
}

// Columns 0 .. 7 of a row of kW (1 to 8) columns as its even and odd
// columns, columns at or beyond kW reading as 0; nothing past the row is
// read.
template <int kW>
inline float32x4x2_t LoadNarrowRow(const float* row) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  float32x4_t lo, hi = zero;
  if constexpr (kW >= 4) {
    lo = vld1q_f32(row);
    if constexpr (kW == 8) {
      hi = vld1q_f32(row + 4);
    } else if constexpr (kW > 4) {
      // Columns kW - 4 .. kW - 1, shifted down to start at column 4.
      hi = vextq_f32(vld1q_f32(row + kW - 4), zero, 8 - kW);
    }
  } else {
    float lanes[4] = {0.f, 0.f, 0.f, 0.f};
    for (int c = 0; c < kW; ++c) lanes[c] = row[c];
    lo = vld1q_f32(lanes);
  }
  return {{vuzp1q_f32(lo, hi), vuzp2q_f32(lo, hi)}};
}

// The rows of a narrow plane of kW columns, read in place: one output row
// of at most four values per step from three input rows, rows outside the
// image read from `zero` (8 floats), columns past the row as 0. Output o
// reads columns 2 o - P .. 2 o - P + 2 (column -1 and column 8 read as 0).
template <int P, int A, int kW>
void NarrowPlane(const float* in, float* out, const float32x4_t* k, float32x4_t b,
                 float32x4_t act_c, int ih, int oh, int ow, const float* zero) {
  const float32x4_t z = vdupq_n_f32(0.f);
  for (int i = 0; i < oh; ++i) {
    Cols3 x[3];
    for (int q = 0; q < 3; ++q) {
      const float32x4x2_t eo = LoadNarrowRow<kW>(dw::RowOrZero(in, 2 * i - P + q, ih, kW, zero));
      x[q] = P == 0 ? Cols3{eo.val[0], eo.val[1], vextq_f32(eo.val[0], z, 1)}
                    : Cols3{vextq_f32(z, eo.val[1], 3), eo.val[0], eo.val[1]};
    }
    const float32x4_t v = P == 0 ? SumFirstOnBias(x, k, b) : SumBiasLast(x, k, b);
    dw::StoreLanes(out + static_cast<int64_t>(i) * ow, Act<A>(v, act_c), ow);
  }
}

// Rows of fewer columns (iw at most 8): NarrowPlane on every channel.
template <int P, int A, int kW>
void NarrowOf(float* dout, const float* din, const float* weights, const float* bias,
              float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int oh, int ow,
              ARMContext* ctx) {
  const float zero[8] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, kW, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               NarrowPlane<P, A, kW>(in, out, k, b, act_c, ih, oh, ow, zero);
                             });
}

// The form of the plane's width (1 to 8: the narrow class).
template <int P, int A>
void Narrow(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  using Form = void (*)(float*, const float*, const float*, const float*, float32x4_t, bool, int,
                        int, int, int, int, ARMContext*);
  static constexpr Form kForms[8] = {&NarrowOf<P, A, 1>, &NarrowOf<P, A, 2>, &NarrowOf<P, A, 3>,
                                     &NarrowOf<P, A, 4>, &NarrowOf<P, A, 5>, &NarrowOf<P, A, 6>,
                                     &NarrowOf<P, A, 7>, &NarrowOf<P, A, 8>};
  kForms[iw - 1](dout, din, weights, bias, act_c, flag_bias, num, ic, ih, oh, ow, ctx);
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
