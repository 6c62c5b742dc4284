// Depthwise 5x5 stride 1, any padding, in row blocks of c4 bands.
//
// Workspace, in floats from its start: a zero row of W + 4 floats, a
// discard row of W floats (lanes of channels past ic; only the thread of
// the last, partial channel block writes it), then one slice per thread:
// the packed input band, (H + 4) rows of W + 4 pixels, and the packed
// output block, H rows of W pixels (W = ow rounded up to 4, H the row-block
// height). The routine reserves exactly that, whatever H the cache budget
// gives.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/depthwise/depthwise_5x5.h"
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

// The hk output rows of a block from its band: rows in pairs (the last
// alone when hk is odd), each output the bias and then the 25 taps in
// row-major order.
void BlockRows(const float* band, float* out, const float* w, float32x4_t b, int hk, int ow,
               int W) {
  const int64_t row_stride = 4 * static_cast<int64_t>(W + 4);
  const int64_t o_stride = 4 * static_cast<int64_t>(W);
  for (int i = 0; i < hk; i += 2) {
    const float* rows[6];
    const int nrows = i + 1 < hk ? 2 : 1;
    for (int q = 0; q < nrows + 4; ++q) rows[q] = band + (i + q) * row_stride;
    if (nrows == 2) {
      RowStep<2>(rows, out + i * o_stride, o_stride, w, b, ow);
    } else {
      RowStep<1>(rows, out + i * o_stride, o_stride, w, b, ow);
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
  if (act.has_active && act.active_type != ActivationType::kRelu &&
      act.active_type != ActivationType::kRelu6 && act.active_type != ActivationType::kLeakyRelu &&
      act.active_type != ActivationType::kHardSwish) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act.active_type) << " fuse not support";
  }
  const int threads = dw::Threads(ctx);
  const int W = dw::RoundUp4(ow);
  const int H = RowBlock(DeviceInfo::Global().llc_size(), threads, W, oh);
  const int64_t in_size = 4 * static_cast<int64_t>(W + 4) * (H + 4);
  const int64_t slice = in_size + 4 * static_cast<int64_t>(W) * H;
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
#pragma omp parallel for schedule(static) num_threads(threads)
      for (int g = 0; g < blocks; ++g) {
        float* band = slices + omp_get_thread_num() * slice;
        float* out = band + in_size;
        prepack_input_nxwc4_dw(din_n, band, 4 * g, hs, hs + hk + 4, -pad_left, W + 4 - pad_left, ic,
                               iw, ih, zero);
        const float32x4_t b = dw::BiasC4(bias, flag_bias, 4 * g, ic);
        BlockRows(band, out, weights + static_cast<int64_t>(g) * 100, b, hk, ow, W);
        write_to_output_c4_fp32(out, dout_n, 4 * g, 4 * g + 4, h, h + hk, 0, W, ic, oh, ow, discard,
                                &act, nullptr);
      }
    }
  }
}

}  // namespace zent
}  // namespace morvik
