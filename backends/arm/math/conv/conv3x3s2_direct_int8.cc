/*
 * Splits the output height into bands and, for each band, packs the input once, then runs every
 * 8-channel block over it. The packed band is read by the whole team, while sums go to a buffer
 * picked by thread number, so the blocks need no locking. BandsOf fixes the layout for both the
 * size query and the run, so a caller must query with the same ic, oh, ow, thread count and
 * llc_size that the run will see.
 */
#include "backends/arm/math/conv/conv3x3s2_direct_int8.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/conv/conv3x3s2_direct.h"
#include "backends/arm/math/neon.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

int RoundUp4(int64_t x) { return static_cast<int>((x + 3) / 4 * 4); }

struct Int8Bands {
  int wout_round;
  int win_round;
  int h_block;
  // Rounded up to a multiple of 4 so that the int32 buffers placed behind the band keep their
  // alignment: ic 3, win_round 17 and h_block 2 give 255 bytes, stored as 256.
  int64_t band_bytes;
  // One thread's share, in int32 values rather than bytes: wout_round 8 and h_block 2 give 128.
  int64_t result_ints;
};

Int8Bands BandsOf(int ic, int oh, int ow, int threads, int llc_size) {
  Int8Bands g;
  g.wout_round = RoundUp4(ow);
  g.win_round = 2 * g.wout_round + 1;
  g.h_block = conv3x3s2_direct_int8_h_block(ic, oh, ow, threads, llc_size);
  g.band_bytes = RoundUp4(static_cast<int64_t>(ic) * g.win_round * (2 * g.h_block + 1));
  g.result_ints = static_cast<int64_t>(8) * g.wout_round * g.h_block;
  return g;
}

// One block of 8 output channels, rows [0, rows) of the band: w is the
// block's [ic][9][8] weights, res the c8 result (row stride 8 * wout_round).
// Four pixels per step; each weight vector, widened once, serves them all.
void BlockC8(const int8_t* band, int ic, const Int8Bands& g, int rows, const int8_t* w,
             int32_t* res) {
  // The band is ordered row, channel, column, so one step of band_row moves down a row within the
  // same channel.
  const int64_t band_row = static_cast<int64_t>(ic) * g.win_round;
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < g.wout_round; x += 4) {
      // The sums of four pixels by 8 lanes stay in these vectors over all input channels and are
      // stored once, overwriting res, so the buffer needs no clearing between bands.
      int32x4_t lo[4], hi[4];
      for (int p = 0; p < 4; ++p) lo[p] = hi[p] = vdupq_n_s32(0);
      for (int c = 0; c < ic; ++c) {
        // Output row r reads band rows 2r to 2r + 2, hence 2 * rows + 1 packed rows. The furthest
        // column read, at x = wout_round - 4, p = 3, kx = 2, is 2 * wout_round, the last of
        // win_round.
        const int8_t* in = band + 2 * r * band_row + static_cast<int64_t>(c) * g.win_round + 2 * x;
        const int8_t* wc = w + static_cast<int64_t>(c) * 72;
        for (int ky = 0; ky < 3; ++ky) {
          const int8_t* row = in + ky * band_row;
          for (int kx = 0; kx < 3; ++kx) {
            const int16x8_t wv = vmovl_s8(vld1_s8(wc + (3 * ky + kx) * 8));
            const int16x4_t wl = vget_low_s16(wv);
            const int16x4_t wh = vget_high_s16(wv);
            for (int p = 0; p < 4; ++p) {
              const int16_t v = row[2 * p + kx];
              // The multiply widens to 32 bits. A product is at most 16384 in magnitude, so the 9
              // * ic products of one lane fit int32 for ic up to 14563.
              lo[p] = vmlal_n_s16(lo[p], wl, v);
              hi[p] = vmlal_n_s16(hi[p], wh, v);
            }
          }
        }
      }
      int32_t* out = res + (static_cast<int64_t>(r) * g.wout_round + x) * 8;
      for (int p = 0; p < 4; ++p) {
        vst1q_s32(out + 8 * p, lo[p]);
        vst1q_s32(out + 8 * p + 4, hi[p]);
      }
    }
  }
}

}  // namespace

// Counts bytes: the numerator sets aside the band's one extra row, and each output row then costs
// two input rows plus 8 int32 lanes per thread. With ic 3, ow 8, one thread and llc_size 32768
// this is 8141 / 358, so 22 rows if oh allows.
int conv3x3s2_direct_int8_h_block(int ic, int oh, int ow, int threads, int llc_size) {
  const int64_t wout_round = RoundUp4(ow);
  const int64_t win_round = 2 * wout_round + 1;
  return conv3x3s2_direct_h_block(llc_size / 4 - ic * win_round,
                                  threads * 32 * wout_round + ic * (4 * wout_round + 2), oh);
}

// Grows with the thread count, since each thread has its own result buffer; the factor 4 turns
// int32 values into bytes.
int64_t conv3x3s2_direct_int8_workspace_bytes(int ic, int oh, int ow, int threads,
                                              int llc_size) {
  const Int8Bands g = BandsOf(ic, oh, ow, threads, llc_size);
  return g.band_bytes + threads * g.result_ints * 4;
}

template <typename T>
void conv_3x3s2_direct_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                            int ih, int iw, const int8_t* weights, const float* bias,
                            const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                            const float* scale) {
  const int threads = ctx->threads();
  const Int8Bands g = BandsOf(ic, oh, ow, threads, DeviceInfo::Global().llc_size());
  float alpha[12];
  const ActCode code = MakeActCode(geom.act);
  MakeActConstants12(code, alpha);
  const std::vector<int8_t> zero(static_cast<size_t>(std::max(g.win_round, iw)), 0);
  // One discard row per thread: the writers of different blocks run at once.
  std::vector<T> trash(static_cast<size_t>(threads) * g.wout_round);
  int8_t* band = ctx->WorkspaceData<int8_t>();
  int32_t* results = reinterpret_cast<int32_t*>(band + g.band_bytes);
  // A partial last block still counts: oc 20 gives 3 blocks, the last with four padding lanes.
  const int blocks = (oc + 7) / 8;
  const int64_t weight_block = static_cast<int64_t>(ic) * 72;
  const int64_t in_size = static_cast<int64_t>(ic) * ih * iw;
  const int64_t out_size = static_cast<int64_t>(oc) * oh * ow;
  for (int n = 0; n < num; ++n) {
    const int8_t* in = din + n * in_size;
    T* out = dout + n * out_size;
    for (int h = 0; h < oh; h += g.h_block) {
      // The last band may be shorter: oh 50 with h_block 22 runs 22, 22 and 6 rows.
      const int h_kernel = std::min(g.h_block, oh - h);
      // First input row of the band, negative inside the top padding. With pad_top 1 and h_block
      // 22 the first two bands cover rows -1 to 43 and 43 to 87; the shared row is packed again
      // for the second.
      const int hs = 2 * h - geom.pad_top;
      prepack_input_nxw(in, band, hs, hs + 2 * h_kernel + 1, -geom.pad_left,
                        g.win_round - geom.pad_left, ic, iw, ih, zero.data());
#pragma omp parallel for schedule(static) num_threads(threads)
      // num_threads keeps t below the number of result buffers and discard rows. The loop's
      // closing barrier matters too: the next band overwrites this one, so all blocks must be
      // finished by then.
      for (int b = 0; b < blocks; ++b) {
        const int t = omp_get_thread_num();
        int32_t* res = results + t * g.result_ints;
        BlockC8(band, ic, g, h_kernel, weights + b * weight_block, res);
        // The ranges are the rounded ones, such as channels 16 to 24 for oc 20, so the true oc, oh
        // and ow are passed along with them.
        write_int32_nchwc8_to_nchw(res, out, 8 * b, 8 * b + 8, h, h + h_kernel, 0, g.wout_round,
                                   oc, oh, ow, code.flag_act, alpha,
                                   geom.flag_bias ? bias + 8 * b : nullptr, geom.flag_bias,
                                   trash.data() + static_cast<int64_t>(t) * g.wout_round,
                                   scale + 8 * b);
      }
    }
  }
}

// The template body is visible in this source file alone, so another output type needs its own
// instantiation here.
template void conv_3x3s2_direct_int8<int8_t>(const int8_t*, int8_t*, int, int, int, int, int, int,
                                             int, const int8_t*, const float*,
                                             const ConvGeometry&, Context<TargetType::kARM>*,
                                             const float*);
template void conv_3x3s2_direct_int8<float>(const int8_t*, float*, int, int, int, int, int, int,
                                            int, const int8_t*, const float*, const ConvGeometry&,
                                            Context<TargetType::kARM>*, const float*);

}  // namespace zent
}  // namespace morvik
