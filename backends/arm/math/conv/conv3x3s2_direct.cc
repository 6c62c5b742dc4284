#include "backends/arm/math/conv/conv3x3s2_direct.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/neon.h"
#include "core/device_info.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace {

int RoundUp4(int x) { return (x + 3) / 4 * 4; }

// The units of one band: every block of output channels times `parts` runs
// of whole output-row pairs, enough parts for 8 units per thread when the
// blocks alone are fewer. A pixel's sum does not depend on its run.
class BandUnits {
 public:
  BandUnits(int blocks, int rows, int threads) : blocks_(blocks), rows_(rows) {
    pairs_ = (rows + 1) / 2;
    const int64_t wanted = 8 * static_cast<int64_t>(threads);
    parts_ = blocks >= wanted || blocks <= 0
                 ? 1
                 : static_cast<int>(std::min<int64_t>((wanted + blocks - 1) / blocks, pairs_));
  }
  int count() const { return blocks_ * parts_; }
  int block(int unit) const { return unit / parts_; }
  // Output rows [first, end) of the unit, relative to the band.
  int first(int unit) const {
    return 2 * static_cast<int>(int64_t{unit % parts_} * pairs_ / parts_);
  }
  int end(int unit) const {
    const int e = 2 * static_cast<int>(int64_t{unit % parts_ + 1} * pairs_ / parts_);
    return e < rows_ ? e : rows_;
  }

 private:
  int blocks_, rows_, pairs_, parts_;
};

// The band and result-buffer geometry of one call.
struct Bands {
  int wout_round;
  int win_round;
  int h_block;
  int64_t band_floats;    // the packed band
  int64_t result_floats;  // one thread's result buffer
};

// The three taps of one kernel row for four output pixels: row points at
// the band column of the first pixel's first tap (columns 0 to 8 are read),
// w at the row's three weight vectors, acc holds one vector per pixel.
inline void RowTapsC4(const float* row, const float32x4_t* w, float32x4_t* acc) {
  const float32x4x2_t v = vld2q_f32(row);  // columns 0 2 4 6 | 1 3 5 7
  const float32x4_t e2 = vextq_f32(v.val[0], vdupq_n_f32(row[8]), 1);  // 2 4 6 8
  acc[0] = vfmaq_laneq_f32(acc[0], w[0], v.val[0], 0);
  acc[0] = vfmaq_laneq_f32(acc[0], w[1], v.val[1], 0);
  acc[0] = vfmaq_laneq_f32(acc[0], w[2], e2, 0);
  acc[1] = vfmaq_laneq_f32(acc[1], w[0], v.val[0], 1);
  acc[1] = vfmaq_laneq_f32(acc[1], w[1], v.val[1], 1);
  acc[1] = vfmaq_laneq_f32(acc[1], w[2], e2, 1);
  acc[2] = vfmaq_laneq_f32(acc[2], w[0], v.val[0], 2);
  acc[2] = vfmaq_laneq_f32(acc[2], w[1], v.val[1], 2);
  acc[2] = vfmaq_laneq_f32(acc[2], w[2], e2, 2);
  acc[3] = vfmaq_laneq_f32(acc[3], w[0], v.val[0], 3);
  acc[3] = vfmaq_laneq_f32(acc[3], w[1], v.val[1], 3);
  acc[3] = vfmaq_laneq_f32(acc[3], w[2], e2, 3);
}

// The same for one output channel: w holds the row's three scalar weights
// and acc the four pixels.
inline float32x4_t RowTapsC1(const float* row, const float* w, float32x4_t acc) {
  const float32x4x2_t v = vld2q_f32(row);
  const float32x4_t e2 = vextq_f32(v.val[0], vdupq_n_f32(row[8]), 1);
  acc = vfmaq_f32(acc, v.val[0], vdupq_n_f32(w[0]));
  acc = vfmaq_f32(acc, v.val[1], vdupq_n_f32(w[1]));
  return vfmaq_f32(acc, e2, vdupq_n_f32(w[2]));
}

// The c4 result rows [0, rows) of one block, two at a time (sharing their
// middle input row), four pixels per step: accumulate(r, x, two, acc0,
// acc1) adds the products of output rows r and, when two, r + 1 for pixels
// x to x + 3 into zeroed accumulators, one vector (4 channels) per pixel.
template <typename Accumulate>
void ForRowPairsC4(const Bands& g, int rows, float* res, const Accumulate& accumulate) {
  for (int r = 0; r < rows; r += 2) {
    const bool two = r + 1 < rows;
    for (int x = 0; x < g.wout_round; x += 4) {
      float32x4_t acc0[4], acc1[4];
      for (int p = 0; p < 4; ++p) acc0[p] = acc1[p] = vdupq_n_f32(0.f);
      accumulate(r, x, two, acc0, acc1);
      float* out0 = res + (static_cast<int64_t>(r) * g.wout_round + x) * 4;
      for (int p = 0; p < 4; ++p) vst1q_f32(out0 + 4 * p, acc0[p]);
      if (two) {
        float* out1 = out0 + static_cast<int64_t>(g.wout_round) * 4;
        for (int p = 0; p < 4; ++p) vst1q_f32(out1 + 4 * p, acc1[p]);
      }
    }
  }
}

// One block of 4 output channels from the band of prepack_input_nxw (ic
// channels); w is the block's [ic][9][4] weights.
void BlockC4(const float* band, int ic, const Bands& g, int rows, const float* w, float* res) {
  const int64_t band_row = static_cast<int64_t>(ic) * g.win_round;
  ForRowPairsC4(g, rows, res,
                [&](int r, int x, bool two, float32x4_t* acc0, float32x4_t* acc1) {
                  for (int c = 0; c < ic; ++c) {
                    float32x4_t wv[9];
                    for (int t = 0; t < 9; ++t) {
                      wv[t] = vld1q_f32(w + (static_cast<int64_t>(c) * 9 + t) * 4);
                    }
                    const float* in =
                        band + 2 * r * band_row + static_cast<int64_t>(c) * g.win_round + 2 * x;
                    // Kernel rows unrolled, so that the weights stay in
                    // registers; input row 2 serves both output rows.
                    RowTapsC4(in, wv, acc0);
                    RowTapsC4(in + band_row, wv + 3, acc0);
                    RowTapsC4(in + 2 * band_row, wv + 6, acc0);
                    if (!two) continue;
                    RowTapsC4(in + 2 * band_row, wv, acc1);
                    RowTapsC4(in + 3 * band_row, wv + 3, acc1);
                    RowTapsC4(in + 4 * band_row, wv + 6, acc1);
                  }
                });
}

// One output channel: lane `lane` of the weight block w, result rows of
// wout_round floats.
void BlockC1(const float* band, int ic, const Bands& g, int rows, const float* w, int lane,
             float* res) {
  const int64_t band_row = static_cast<int64_t>(ic) * g.win_round;
  for (int r = 0; r < rows; r += 2) {
    const bool two = r + 1 < rows;
    for (int x = 0; x < g.wout_round; x += 4) {
      float32x4_t acc0 = vdupq_n_f32(0.f), acc1 = vdupq_n_f32(0.f);
      for (int c = 0; c < ic; ++c) {
        float wc[9];
        for (int t = 0; t < 9; ++t) wc[t] = w[(static_cast<int64_t>(c) * 9 + t) * 4 + lane];
        const float* in = band + 2 * r * band_row + static_cast<int64_t>(c) * g.win_round + 2 * x;
        for (int ky = 0; ky < 3; ++ky) acc0 = RowTapsC1(in + ky * band_row, wc + 3 * ky, acc0);
        if (two) {
          for (int ky = 0; ky < 3; ++ky) {
            acc1 = RowTapsC1(in + (2 + ky) * band_row, wc + 3 * ky, acc1);
          }
        }
      }
      float* out0 = res + static_cast<int64_t>(r) * g.wout_round + x;
      vst1q_f32(out0, acc0);
      if (two) vst1q_f32(out0 + g.wout_round, acc1);
    }
  }
}

// Three input channels in the lanes of a c4 band (lane 3 zero): the taps
// of one kernel row for four pixels; w holds the row's 3 taps x 3 channels.
inline void RowTapsC3(const float* row, const float32x4_t* w, float32x4_t* acc) {
  float32x4_t col[9];
  for (int j = 0; j < 9; ++j) col[j] = vld1q_f32(row + 4 * j);
  for (int p = 0; p < 4; ++p) {
    for (int kx = 0; kx < 3; ++kx) {
      const float32x4_t v = col[2 * p + kx];
      const float32x4_t* wt = w + 3 * kx;
      acc[p] = vfmaq_laneq_f32(acc[p], wt[0], v, 0);
      acc[p] = vfmaq_laneq_f32(acc[p], wt[1], v, 1);
      acc[p] = vfmaq_laneq_f32(acc[p], wt[2], v, 2);
    }
  }
}

// One block of 4 output channels from the c4 band of the three input
// channels; w is the block's [9][3][4] weights. Kernel row by kernel row,
// so that one row's 9 weight vectors serve both output rows.
void BlockC3(const float* band, const Bands& g, int rows, const float* w, float* res) {
  const int64_t band_row = static_cast<int64_t>(g.win_round) * 4;
  ForRowPairsC4(g, rows, res,
                [&](int r, int x, bool two, float32x4_t* acc0, float32x4_t* acc1) {
                  const float* in = band + 2 * r * band_row + static_cast<int64_t>(2 * x) * 4;
                  for (int ky = 0; ky < 3; ++ky) {
                    float32x4_t wv[9];
                    for (int t = 0; t < 9; ++t) wv[t] = vld1q_f32(w + 4 * (9 * ky + t));
                    RowTapsC3(in + ky * band_row, wv, acc0);
                    if (two) RowTapsC3(in + (2 + ky) * band_row, wv, acc1);
                  }
                });
}

// What both paths share for one call: the geometry, the workspace split,
// a zeroed row long enough for every use (the packers' padding rows of
// win_round or iw floats, the bias of a call without bias), and the band
// loop.
class DirectCall {
 public:
  DirectCall(int band_channels, int oc, int oh, int ow, int iw, const float* bias,
             const ConvGeometry& geom, Context<TargetType::kARM>* ctx)
      : threads_(ctx->threads()),
        oc_(oc),
        oh_(oh),
        ow_(ow),
        pad_top_(geom.pad_top),
        pad_left_(geom.pad_left),
        bias_(geom.flag_bias ? bias : nullptr),
        act_(geom.act) {
    g_.wout_round = RoundUp4(ow);
    g_.win_round = 2 * g_.wout_round + 1;
    g_.h_block = conv3x3s2_direct_fp32_h_block(band_channels, oh, ow, threads_,
                                               DeviceInfo::Global().llc_size());
    g_.band_floats = static_cast<int64_t>(band_channels) * g_.win_round * (2 * g_.h_block + 1);
    g_.result_floats = static_cast<int64_t>(4) * g_.wout_round * g_.h_block;
    zero_.assign(static_cast<size_t>(std::max({g_.win_round, iw, 4})), 0.f);
    band_ = ctx->WorkspaceData<float>();
    results_ = band_ + g_.band_floats;
  }

  const Bands& g() const { return g_; }
  int threads() const { return threads_; }
  const float* band() const { return band_; }
  const float* zero() const { return zero_.data(); }
  // The calling OpenMP thread's result buffer.
  float* results() const { return results_ + omp_get_thread_num() * g_.result_floats; }
  int ws() const { return -pad_left_; }
  int we() const { return g_.win_round - pad_left_; }

  // For every image and band: the team packs the band's rows (contiguous
  // in the band, band_row floats each) with pack_row(image, row, first
  // image row), then blocks(output image, first output row, rows) runs.
  template <typename PackRow, typename Blocks>
  void ForEachBand(const float* din, float* dout, int num, int64_t in_size, int64_t band_row,
                   const PackRow& pack_row, const Blocks& blocks) {
    const int64_t out_size = static_cast<int64_t>(oc_) * oh_ * ow_;
    for (int n = 0; n < num; ++n) {
      const float* in = din + n * in_size;
      float* out = dout + n * out_size;
      for (int h = 0; h < oh_; h += g_.h_block) {
        const int h_kernel = std::min(g_.h_block, oh_ - h);
        const int hs = 2 * h - pad_top_;
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads_)
        for (int r = 0; r < 2 * h_kernel + 1; ++r) pack_row(in, band_ + r * band_row, hs + r);
        blocks(out, h, h_kernel);
      }
    }
  }

  // Adds the bias and the activation to a complete c4 result block of
  // output channels 4b to 4b + 3 and writes it.
  void WriteC4(const float* res, float* out, int b, int h, int h_kernel) const {
    write_to_output_c4_fp32(res, out, 4 * b, 4 * b + 4, h, h + h_kernel, 0, g_.wout_round, oc_,
                            oh_, ow_, nullptr, &act_, bias_ ? bias_ + 4 * b : zero_.data());
  }
  void WriteC1(const float* res, float* out, int c, int h, int h_kernel) const {
    write_to_output_c1_fp32(res, out, c, h, h + h_kernel, 0, g_.wout_round, oc_, oh_, ow_, &act_,
                            bias_ ? bias_ + c : zero_.data());
  }

 private:
  Bands g_;
  int threads_, oc_, oh_, ow_, pad_top_, pad_left_;
  const float* bias_;
  FusedActivation act_;
  std::vector<float> zero_;
  float* band_;
  float* results_;
};

}  // namespace

int conv3x3s2_direct_h_block(int64_t numerator, int64_t denominator, int oh) {
  int64_t h = arm_semantics::Div(numerator, denominator);
  h = std::min<int64_t>(h, oh);
  h = h / 2 * 2;
  return static_cast<int>(std::max<int64_t>(h, 2));
}

int conv3x3s2_direct_fp32_h_block(int channels, int oh, int ow, int threads, int llc_size) {
  const int64_t wout_round = RoundUp4(ow);
  const int64_t win_round = 2 * wout_round + 1;
  return conv3x3s2_direct_h_block(llc_size / 4 - channels * win_round,
                                  threads * 4 * wout_round + channels * (4 * wout_round + 2), oh);
}

void conv_3x3s2_direct_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                            int ic, int ih, int iw, const float* weights, const float* bias,
                            const ConvGeometry& geom, Context<TargetType::kARM>* ctx) {
  if (ic == 3 && oc % 4 == 0) {
    conv_3x3s2_direct_fp32_c3(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom, ctx);
    return;
  }
  DirectCall call(ic, oc, oh, ow, iw, bias, geom, ctx);
  const Bands& g = call.g();
  const int big_blocks = oc / 4;
  const int64_t weight_block = static_cast<int64_t>(ic) * 9 * 4;
  call.ForEachBand(
      din, dout, num, static_cast<int64_t>(ic) * ih * iw, static_cast<int64_t>(ic) * g.win_round,
      [&](const float* in, float* row, int y) {
        prepack_input_nxw(in, row, y, y + 1, call.ws(), call.we(), ic, iw, ih, call.zero());
      },
      [&](float* out, int h, int h_kernel) {
        const int64_t band_row = static_cast<int64_t>(ic) * g.win_round;
        const BandUnits units(big_blocks, h_kernel, call.threads());
#pragma omp parallel for schedule(dynamic) num_threads(call.threads())
        for (int u = 0; u < units.count(); ++u) {
          const int b = units.block(u), r0 = units.first(u), r1 = units.end(u);
          float* res = call.results();
          BlockC4(call.band() + 2 * r0 * band_row, ic, g, r1 - r0, weights + b * weight_block,
                  res);
          call.WriteC4(res, out, b, h + r0, r1 - r0);
        }
        if (4 * big_blocks == oc) return;
        // The remaining channels one by one, from the last, zero-padded
        // weight block.
        const int first_single = 4 * big_blocks;
        const BandUnits singles(oc - first_single, h_kernel, call.threads());
#pragma omp parallel for schedule(dynamic) num_threads(call.threads())
        for (int u = 0; u < singles.count(); ++u) {
          const int c = first_single + singles.block(u), r0 = singles.first(u),
                    r1 = singles.end(u);
          float* res = call.results();
          BlockC1(call.band() + 2 * r0 * band_row, ic, g, r1 - r0,
                  weights + big_blocks * weight_block, c % 4, res);
          call.WriteC1(res, out, c, h + r0, r1 - r0);
        }
      });
}

void conv_3x3s2_direct_fp32_c3(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, Context<TargetType::kARM>* ctx) {
  DirectCall call(4, oc, oh, ow, iw, bias, geom, ctx);
  const Bands& g = call.g();
  const int blocks = oc / 4;
  call.ForEachBand(
      din, dout, num, static_cast<int64_t>(ic) * ih * iw, static_cast<int64_t>(g.win_round) * 4,
      [&](const float* in, float* row, int y) {
        prepack_input_nxwc4_dw(in, row, 0, y, y + 1, call.ws(), call.we(), ic, iw, ih,
                               call.zero());
      },
      [&](float* out, int h, int h_kernel) {
        const int64_t band_row = static_cast<int64_t>(g.win_round) * 4;
        const BandUnits units(blocks, h_kernel, call.threads());
#pragma omp parallel for schedule(dynamic) num_threads(call.threads())
        for (int u = 0; u < units.count(); ++u) {
          const int b = units.block(u), r0 = units.first(u), r1 = units.end(u);
          float* res = call.results();
          BlockC3(call.band() + 2 * r0 * band_row, g, r1 - r0, weights + b * 9 * 3 * 4, res);
          call.WriteC4(res, out, b, h + r0, r1 - r0);
        }
      });
}

}  // namespace zent
}  // namespace morvik
