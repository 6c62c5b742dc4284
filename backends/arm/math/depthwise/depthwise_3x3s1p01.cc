// Depthwise 3x3 stride 1 for paddings 0 and 1, straight from the NCHW
// planes: rows outside the image read a zero row and the padding columns
// are zero lanes of the blocks at the edges, so no load leaves the input
// or the zero row. Planes under 5 (padding 1) or 6 (padding 0) columns
// are copied into a zero-bordered band first.
#include <omp.h>

#include <algorithm>
#include <type_traits>

#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace {

using dw::Act;

// The three tap vectors of four outputs: columns c .. c + 3, c + 1 .. c + 4
// and c + 2 .. c + 5 of an input row.
struct RowTaps {
  float32x4_t x0, x1, x2;
};

// Where a block of 4 outputs finds its taps in a row read in place, c
// being the block's first input column (output column - P): kLeft at
// c = -1 (the padding column, as a zero lane), kInside with columns
// c .. c + 5 in the row, kRight at c = iw - 5 (column iw is the padding).
// kLeft adds the middle tap of a kernel row first, kLeftInOrder (the same
// columns) and the others in tap order.
enum BlockKind { kLeft, kLeftInOrder, kInside, kRight };

template <int Kind>
inline RowTaps TapsInPlace(const float* row, int c, float32x4_t zero) {
  if (Kind == kLeft || Kind == kLeftInOrder) {
    const float32x4_t v = vld1q_f32(row);
    return {vextq_f32(zero, v, 3), v, vld1q_f32(row + 1)};
  }
  if (Kind == kRight) {
    const float32x4_t v = vld1q_f32(row + c + 1);
    return {vld1q_f32(row + c), v, vextq_f32(v, zero, 1)};
  }
  return {vld1q_f32(row + c), vld1q_f32(row + c + 1), vld1q_f32(row + c + 2)};
}

// Adds one kernel row's three taps to acc, the middle one first for kLeft.
template <int Kind>
inline float32x4_t KernelRow(float32x4_t acc, const RowTaps& x, const float32x4_t* kr) {
  if (Kind == kLeft) {
    acc = vfmaq_f32(acc, x.x1, kr[1]);
    acc = vfmaq_f32(acc, x.x0, kr[0]);
  } else {
    acc = vfmaq_f32(acc, x.x0, kr[0]);
    acc = vfmaq_f32(acc, x.x1, kr[1]);
  }
  return vfmaq_f32(acc, x.x2, kr[2]);
}

// The output columns ja .. ja + 3 (block kind KA) and, when kTwo, jb .. jb
// + 3 (kind KB) down the whole plane. Every output starts at the bias and
// takes kernel rows 0, 1 and 2 from input rows r - P, r + 1 - P and
// r + 2 - P; the input rows are read once each, in order: at step q
// (0 .. oh + 1), input row q - P ends output row q - 2, continues q - 1
// and starts q. Row by row the block at ja is stored before the one at jb.
template <int P, int A, int KA, int KB, bool kTwo>
void Strip(const float* in, float* out, int ja, int jb, const float32x4_t* k, float32x4_t b,
           float32x4_t act_c, int ih, int iw, int oh, int ow, const float* zero) {
  const float32x4_t z = vdupq_n_f32(0.f);
  // Output rows q - 2, q - 1 and q of the two blocks.
  float32x4_t l0 = b, l1 = b, l2 = b, r0 = b, r1 = b, r2 = b;
  // Step q: ends output row q - 2 (end), continues q - 1 (mid) and starts
  // q (start), as far as those rows exist.
  auto step = [&](int q, auto end, auto mid, auto start) {
    const float* row = dw::RowOrZero(in, q - P, ih, iw, zero);
    const RowTaps x = TapsInPlace<KA>(row, ja - P, z);
    RowTaps y = x;
    if (kTwo) y = TapsInPlace<KB>(row, jb - P, z);
    if (decltype(end)::value) {
      l0 = KernelRow<KA>(l0, x, k + 6);
      float* orow = out + static_cast<int64_t>(q - 2) * ow;
      vst1q_f32(orow + ja, Act<A>(l0, act_c));
      if (kTwo) {
        r0 = KernelRow<KB>(r0, y, k + 6);
        vst1q_f32(orow + jb, Act<A>(r0, act_c));
      }
    }
    if (decltype(mid)::value) {
      l1 = KernelRow<KA>(l1, x, k + 3);
      if (kTwo) r1 = KernelRow<KB>(r1, y, k + 3);
    }
    if (decltype(start)::value) {
      l2 = KernelRow<KA>(b, x, k);
      if (kTwo) r2 = KernelRow<KB>(b, y, k);
    }
    l0 = l1;
    l1 = l2;
    r0 = r1;
    r1 = r2;
  };
  const std::true_type yes;
  const std::false_type no;
  step(0, no, no, yes);
  if (oh == 1) {
    step(1, no, yes, no);
  } else {
    step(1, no, yes, yes);
    for (int q = 2; q < oh; ++q) step(q, yes, yes, yes);
    step(oh, yes, yes, no);
  }
  step(oh + 1, yes, no, no);
}

// A plane read in place (rows outside the image from the zero row, the
// padding columns as zero lanes) in blocks of 4 output columns: the first
// block (P = 1: kLeft), the blocks at 4, 8, .. below ow - 4 and the final
// block at ow - 4 (KF: kRight when it reaches the right padding, kInside
// otherwise), two at a time, each pair down the whole plane. Blocks
// overlap only where they give the same values, except the kLeft block
// and the final one (ow < 8), which one strip stores in order.
template <int P, int A, int KF>
void Plane(const float* in, float* out, const float32x4_t* k, float32x4_t b, float32x4_t act_c,
           int ih, int iw, int oh, int ow, const float* zero) {
  constexpr int kFirst = P == 1 ? kLeft : kInside;
  const int last = ow - 4;
  auto strip = [&](auto ka, auto kb, auto two, int ja, int jb) {
    Strip<P, A, decltype(ka)::value, decltype(kb)::value, decltype(two)::value>(
        in, out, ja, jb, k, b, act_c, ih, iw, oh, ow, zero);
  };
  using First = std::integral_constant<int, kFirst>;
  using Inside = std::integral_constant<int, kInside>;
  using Final = std::integral_constant<int, KF>;
  if (last == 0) {
    // The final block alone (P = 1: the left one, in tap order, as ow = 4
    // < iw).
    using Only = std::integral_constant<int, P == 1 ? kLeftInOrder : KF>;
    strip(Only(), Only(), std::false_type(), 0, 0);
    return;
  }
  if (last <= 4) {
    strip(First(), Final(), std::true_type(), 0, last);
    return;
  }
  strip(First(), Inside(), std::true_type(), 0, 4);
  int j = 8;
  for (; j + 4 < last; j += 8) strip(Inside(), Inside(), std::true_type(), j, j + 4);
  if (j < last) {
    strip(Inside(), Final(), std::true_type(), j, last);
  } else {
    strip(Final(), Final(), std::false_type(), last, last);
  }
}

// Rows of at least 4 outputs (Plane on every channel); the zero row holds
// iw floats, all a block reads of it.
template <int P, int A>
void Normal(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  const float* zero = dw::ZeroRow(iw, ctx);
  // The final block's last column is the right padding when ow + 1 - P
  // reaches iw.
  const auto plane = ow + 1 - P >= iw ? &Plane<P, A, kRight> : &Plane<P, A, kInside>;
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               plane(in, out, k, b, act_c, ih, iw, oh, ow, zero);
                             });
}

// Rows of at most 4 outputs: pairs of output rows, each row one block of
// four values. The plane is first copied into a zero-bordered band of the
// thread's workspace: round_up(oh, 2) + 2 rows (input rows from -P) of 8
// floats (input columns -P .. 7 - P).
template <int P, int A>
void Narrow(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  constexpr int kBandW = 8;
  const int band_h = (oh + 1) / 2 * 2 + 2;
  const int64_t band_stride = dw::SliceStride<float>(static_cast<int64_t>(kBandW) * band_h);
  const int64_t bands_size = dw::Threads(ctx) * band_stride;
  float* bands = dw::ZeroRow(bands_size, ctx);
  dw::ForEachPlainChannel<9>(
      din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
      [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
        float* band = bands + omp_get_thread_num() * band_stride;
        dw::CopyPlane(in, std::min(ih, band_h - P), std::min(iw, kBandW - P), iw,
                      band + P * kBandW + P, kBandW);
        for (int i = 0; i < oh; i += 2) {
          for (int rr = 0; rr < 2 && i + rr < oh; ++rr) {
            auto x = [&](int R, int S) {
              return vld1q_f32(band + static_cast<int64_t>(i + rr + R) * kBandW + S);
            };
            float32x4_t v;
            if (P == 0) {
              // By kernel column: (c2 + c0) + c1, c2 starting at the bias.
              float32x4_t c0 = vmulq_f32(x(0, 0), k[0]);
              c0 = vfmaq_f32(c0, x(1, 0), k[3]);
              c0 = vfmaq_f32(c0, x(2, 0), k[6]);
              float32x4_t c1 = vmulq_f32(x(0, 1), k[1]);
              c1 = vfmaq_f32(c1, x(1, 1), k[4]);
              c1 = vfmaq_f32(c1, x(2, 1), k[7]);
              float32x4_t c2 = vfmaq_f32(b, x(0, 2), k[2]);
              c2 = vfmaq_f32(c2, x(1, 2), k[5]);
              c2 = vfmaq_f32(c2, x(2, 2), k[8]);
              v = vaddq_f32(vaddq_f32(c2, c0), c1);
            } else {
              // By kernel row, the middle tap first: ((q0 + q1) + q2) + b.
              float32x4_t q[3];
              for (int R = 0; R < 3; ++R) {
                q[R] = vmulq_f32(x(R, 1), k[3 * R + 1]);
                q[R] = vfmaq_f32(q[R], x(R, 0), k[3 * R]);
                q[R] = vfmaq_f32(q[R], x(R, 2), k[3 * R + 2]);
              }
              v = vaddq_f32(vaddq_f32(vaddq_f32(q[0], q[1]), q[2]), b);
            }
            dw::StoreLanes(out + static_cast<int64_t>(i + rr) * ow, Act<A>(v, act_c), ow);
          }
        }
      });
}

}  // namespace

void conv_depthwise_3x3s1_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  (void)oc;
  const int pad = geom.pad_top;
  const bool flag_bias = geom.flag_bias;
  const FusedActivation& act_param = geom.act;
  const int narrow_below[2] = {6, 5};
  dw::RunSmallPadForm(
      [](auto p, auto n, auto a) -> dw::SmallPadForm {
        return n ? &Narrow<decltype(p)::value, decltype(a)::value>
                 : &Normal<decltype(p)::value, decltype(a)::value>;
      },
      pad, narrow_below, act_param, dout, din, weights, bias, flag_bias, num, ic, ih, iw, oh, ow,
      ctx);
}

}  // namespace zent
}  // namespace morvik
