// Depthwise 5x5 stride 1, any padding, in row blocks of c4 bands.
//
// Workspace, in floats from its start: a zero row of W + 4 floats, a
// discard row of W floats (lanes of channels past ic; only the thread of
// the last, partial channel block writes it), then one slice per thread:
// the packed input band, (H + 4) rows of W + 4 pixels, and the c4 results
// of one row pair, 2 rows of W pixels (W = ow rounded up to 4, H the
// row-block height), the slices SliceStride apart. The routine reserves
// exactly that, whatever H the cache budget gives.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/depthwise/depthwise_5x5.h"
#include "backends/arm/math/depthwise/depthwise_band_pack.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"
#include "core/device_info.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Rows per block: the threads' slices within a quarter of the cache
// budget, rounded up to even, at least 2.
int RowBlock(int llc, int threads, int W, int oh) {
  const int64_t quarter = llc / 4;
  const int64_t num = quarter - 64 * static_cast<int64_t>(threads) * (W + 4);
  const int64_t den = static_cast<int64_t>(threads) * (32 * static_cast<int64_t>(W) + 64);
  int64_t h = std::min<int64_t>(num / den, oh);
  h = (h + 1) / 2 * 2;
  return static_cast<int>(std::max<int64_t>(h, 2));
}

// kCols pixels from x of output rows i .. i + kRows - 1 (kRows 1 or 2):
// rows[q] is band row i + q, o output row i.
template <int kRows, int kCols>
inline void PixelStep(const float* const* rows, float* o, int64_t o_stride, const float* w,
                      float32x4_t b, int x) {
  float32x4_t v[2][4];
  dw::PixelsC4<5, 1, false, kRows, kCols>(rows, x, w, b, v);
  MORVIK_UNROLL(2)
  for (int r = 0; r < kRows; ++r) {
    MORVIK_UNROLL(4)
    for (int c = 0; c < kCols; ++c) vst1q_f32(o + r * o_stride + 4 * (x + c), v[r][c]);
  }
}

// Output rows i .. i + kRows - 1 of a block, ow pixels each, 4 a step and
// the ow % 4 left in one step of their own, called through a table so that
// the row loop holds only the steps of 4 (the block's columns from ow to W
// are not written; the writer reads none of them).
template <int kRows>
void RowStep(const float* const* rows, float* o, int64_t o_stride, const float* w, float32x4_t b,
             int ow) {
  using Step = void (*)(const float* const*, float*, int64_t, const float*, float32x4_t, int);
  static constexpr Step kLast[4] = {nullptr, &PixelStep<kRows, 1>, &PixelStep<kRows, 2>,
                                    &PixelStep<kRows, 3>};
  int x = 0;
  for (; x + 4 <= ow; x += 4) PixelStep<kRows, 4>(rows, o, o_stride, w, b, x);
  if (x < ow) kLast[ow - x](rows, o, o_stride, w, b, x);
}

// The writer's forms of the activations: A a code of FusedActivation or
// kRelu6Generic. Relu and relu6 go without the + 0 of the other codes: the
// sums are results of arithmetic, never signalling NaNs, and the max with 0
// turns -0 into +0 as the add does. kActRelu6 takes MinWithClip of
// neon.h, whose result is FMIN's unless the clip is NaN or -0;
// kRelu6Generic is relu6 for those two clips.
constexpr int kRelu6Generic = -1;

template <int A>
inline float32x4_t ActOf(float32x4_t x, const ActVectors& c) {
  if constexpr (A == kActRelu || A == kActRelu6) return dw::Act<A>(x, c.clip);
  ActVectors a = c;
  a.flag_act = A == kRelu6Generic ? kActRelu6 : A;
  return ActVector(vaddq_f32(x, vdupq_n_f32(0.f)), a);
}

// kCols (1 to 4) c4 pixels at src to the planes' rows dst[l] from x,
// through the activation (and the + 0 the block writers add for the
// missing bias). Four pixels load as one deinterleaving load on AArch64.
template <int A, int kCols>
inline void WritePixels(const float* src, float* const* dst, int x, const ActVectors& c) {
  float32x4_t v[4];
  if (MORVIK_NEON_NATIVE && kCols == 4) {
    const float32x4x4_t q = vld4q_f32(src);
    for (int l = 0; l < 4; ++l) v[l] = q.val[l];
  } else {
    for (int k = 0; k < 4; ++k) v[k] = k < kCols ? vld1q_f32(src + 4 * k) : vdupq_n_f32(0.f);
    Transpose4x4(v);
  }
  for (int l = 0; l < 4; ++l) {
    const float32x4_t r = ActOf<A>(v[l], c);
    if (kCols == 4) {
      vst1q_f32(dst[l] + x, r);
    } else {
      dw::StoreLanes(dst[l] + x, r, kCols);
    }
  }
}

// One output row of ow c4 pixels at src to the four planes' rows dst[l].
template <int A>
void WriteRow(const float* src, float* const* dst, int ow, const ActVectors& c) {
  int x = 0;
  for (; x + 4 <= ow; x += 4) WritePixels<A, 4>(src + 4 * x, dst, x, c);
  switch (ow - x) {
    case 3:
      return WritePixels<A, 3>(src + 4 * x, dst, x, c);
    case 2:
      return WritePixels<A, 2>(src + 4 * x, dst, x, c);
    case 1:
      return WritePixels<A, 1>(src + 4 * x, dst, x, c);
    default:
      return;
  }
}

using RowWriter = void (*)(const float*, float* const*, int, const ActVectors&);

RowWriter WriterFor(const ActCode& code) {
  switch (code.flag_act) {
    case kActRelu:
      return &WriteRow<kActRelu>;
    case kActRelu6:
      if (std::isnan(code.clip) || (code.clip == 0.f && std::signbit(code.clip))) {
        return &WriteRow<kRelu6Generic>;
      }
      return &WriteRow<kActRelu6>;
    case kActLeakyRelu:
      return &WriteRow<kActLeakyRelu>;
    case kActHardSwish:
      return &WriteRow<kActHardSwish>;
    default:
      return &WriteRow<kActNone>;
  }
}

// The hk output rows of a block from its band: rows in pairs (the last
// alone when hk is odd), each output the bias and then the 25 taps in
// row-major order; each pair through `pair` (2 rows of W c4 pixels) and
// `write` to the planes (planes[l] row 0 of the block in lane l's plane,
// row stride ow; every row of a null plane to the discard row).
void BlockRows(const float* band, float* pair, float* const* planes, float* discard, const float* w,
               float32x4_t b, RowWriter write, const ActVectors& act, int hk, int ow, int W) {
  const int64_t row_stride = 4 * static_cast<int64_t>(W + 4);
  const int64_t o_stride = 4 * static_cast<int64_t>(W);
  for (int i = 0; i < hk; i += 2) {
    const float* rows[6];
    const int nrows = i + 1 < hk ? 2 : 1;
    for (int q = 0; q < nrows + 4; ++q) rows[q] = band + (i + q) * row_stride;
    if (nrows == 2) {
      RowStep<2>(rows, pair, o_stride, w, b, ow);
    } else {
      RowStep<1>(rows, pair, o_stride, w, b, ow);
    }
    for (int r = 0; r < nrows; ++r) {
      float* dst[4];
      for (int l = 0; l < 4; ++l) {
        dst[l] = planes[l] != nullptr ? planes[l] + static_cast<int64_t>(i + r) * ow : discard;
      }
      write(pair + r * o_stride, dst, ow, act);
    }
  }
}

}  // namespace

void conv_depthwise_5x5s1_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  (void)oc;
  const bool flag_bias = geom.flag_bias;
  const int pad_left = geom.pad_left, pad_top = geom.pad_top;
  const FusedActivation act(geom.act);
  // The writer's activations, refused here before any thread starts.
  if (!float_writers_fuse(&act)) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act.active_type) << " fuse not support";
  }
  const ActCode code = MakeActCode(act);
  const ActVectors vact = MakeActVectors(code);
  const RowWriter write = WriterFor(code);
  const int threads = dw::Threads(ctx);
  const int W = dw::RoundUp4(ow);
  const int H = RowBlock(DeviceInfo::Global().llc_size(), threads, W, oh);
  const int64_t in_size = 4 * static_cast<int64_t>(W + 4) * (H + 4);
  const int64_t slice = dw::SliceStride<float>(in_size + 8 * static_cast<int64_t>(W));
  float* zero = dw::ReserveFloats(W + 4 + W + threads * slice, ctx);
  std::memset(zero, 0, sizeof(float) * (W + 4));
  float* discard = zero + W + 4;
  float* slices = discard + W;
  const int64_t in_plane = static_cast<int64_t>(ih) * iw;
  const int64_t out_plane = static_cast<int64_t>(oh) * ow;
  const int blocks = (ic + 3) / 4;
  for (int n = 0; n < num; ++n) {
    const float* din_n = din + static_cast<int64_t>(n) * ic * in_plane;
    float* dout_n = dout + static_cast<int64_t>(n) * ic * out_plane;
    for (int h = 0; h < oh; h += H) {
      const int hk = std::min(H, oh - h);
      const int hs = h - pad_top;
      // Rows hs .. hs + hk + 3 and columns -pad_left .. W + 3 - pad_left.
      const dw::BandShape shape{W + 4, hk + 4, -hs, pad_left};
      const dw::BandInterior interior(shape, ih, iw);
#pragma omp parallel num_threads(threads)
      {
        // The band border: zeroed by a thread's first block of the row block.
        bool border = true;
#pragma omp for schedule(static)
        for (int g = 0; g < blocks; ++g) {
          float* band = slices + omp_get_thread_num() * slice;
          if (border) dw::ClearBandBorder(band, shape, interior);
          border = false;
          dw::PackBandInterior(din_n, band, 4 * g, ic, ih, iw, shape, interior, zero);
          const float32x4_t b = dw::BiasC4(bias, flag_bias, 4 * g, ic);
          float* planes[4];
          for (int l = 0; l < 4; ++l) {
            planes[l] = 4 * g + l < ic
                            ? dout_n + (4 * g + l) * out_plane + h * static_cast<int64_t>(ow)
                            : nullptr;
          }
          BlockRows(band, band + in_size, planes, discard, weights + static_cast<int64_t>(g) * 100,
                    b, write, vact, hk, ow, W);
        }
      }
    }
  }
}

}  // namespace zent
}  // namespace morvik
