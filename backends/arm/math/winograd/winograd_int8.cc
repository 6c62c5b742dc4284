/*
 * Repacks each batch image into padded c8 blocks, carries groups of up to 8 tiles through input
 * transform, one integer matrix product per position and output transform, then scales and writes
 * the int32 results as NCHW on the calling thread. Groups run in parallel; they share the padded
 * image read-only, write disjoint parts of the accumulators and keep intermediate data per thread.
 * The weights must have been transformed beforehand with the same tile edge, because filter
 * scaling, position order and the output transform depend on each other. The size query and the
 * convolution both derive the workspace layout from AreasOf, so their arguments must agree.
 */
#include "backends/arm/math/winograd/winograd_int8.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/gemm/gemm_blocked.h"
#include "backends/arm/math/neon.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

// For non-negative v: 0 stays 0, 8 stays 8 and 9 becomes 16.
int RoundUp8(int v) { return (v + 7) / 8 * 8; }
int64_t Align16(int64_t bytes) { return (bytes + 15) / 16 * 16; }

// Scratch bytes of one thread, which the size counts (the routine keeps
// these tiles on each thread's stack): the int8 input tile and the int32
// output tile, and for n = 6 the int16 and int32 first-pass tiles.
int64_t ScratchBytes(int n) {
  // For n = 4 this gives 128 + 128 = 256 bytes; for n = 6 it gives 576 + 768 for the first passes
  // plus 288 + 512, 2144 in all.
  const int m = n - 2;
  const int64_t first_passes = n == 6 ? n * n * 8 * 2 + m * n * 8 * 4 : 0;
  return Align16(first_passes + n * n * 8 + m * m * 8 * 4);
}

// Byte offsets of the areas after llc_size.
struct Areas {
  // ic_8 and oc_8 count blocks, not channels: 20 channels give 3 blocks, hence the factor 8
  // wherever they size something.
  int ic_8, oc_8, h_pad, w_pad;
  int64_t input, acc, groups, scratch, total;
  int64_t group_bytes;  // one thread's tile-group buffers
  int64_t group_products;  // offset of the products inside them
};

Areas AreasOf(int ic, int oc, int ih, int iw, int oh, int ow, int pt, int pb, int pl, int pr,
              int n, int threads) {
  Areas a;
  a.ic_8 = RoundUp8(ic) / 8;
  a.oc_8 = RoundUp8(oc) / 8;
  a.h_pad = ih + pt + pb;
  a.w_pad = iw + pl + pr;
  const int64_t nn = static_cast<int64_t>(n) * n;
  a.input = 0;
  // The casts come first so that the products are formed in 64 bits; large images would overflow
  // int.
  a.acc = Align16(static_cast<int64_t>(a.ic_8) * 8 * a.h_pad * a.w_pad);
  a.groups = a.acc + Align16(static_cast<int64_t>(a.oc_8) * 8 * oh * ow * 4);
  // The 64 is 8 channel lanes times 8 tiles. Sizes are for a full group, and a shorter last group
  // packs its data tighter at the front. Both parts are multiples of 16 bytes, so no Align16 is
  // needed here.
  a.group_products = a.ic_8 * 64 * nn * 2;
  a.group_bytes = a.group_products + a.oc_8 * 64 * nn * 4;
  a.scratch = a.groups + threads * a.group_bytes;
  a.total = a.scratch + threads * ScratchBytes(n);
  return a;
}

// 8 int32 lanes.
struct I32x8 {
  // One c8 pixel after widening to int32 takes two registers; lo holds channels 0 to 3 of the
  // block, hi channels 4 to 7.
  int32x4_t lo, hi;
};
inline I32x8 Load8(const int32_t* p) { return {vld1q_s32(p), vld1q_s32(p + 4)}; }
inline void Store8(int32_t* p, I32x8 v) {
  vst1q_s32(p, v.lo);
  vst1q_s32(p + 4, v.hi);
}
inline I32x8 operator+(I32x8 a, I32x8 b) { return {vaddq_s32(a.lo, b.lo), vaddq_s32(a.hi, b.hi)}; }
inline I32x8 operator-(I32x8 a, I32x8 b) { return {vsubq_s32(a.lo, b.lo), vsubq_s32(a.hi, b.hi)}; }
inline I32x8 Times(I32x8 a, int k) { return {vmulq_n_s32(a.lo, k), vmulq_n_s32(a.hi, k)}; }

// The 4-point input line transform (each direction of n = 4).
inline void InLine4(const int16x8_t* d, int16x8_t* o) {
  // Each output is a sum or difference of two inputs, so two passes raise an int8 magnitude of 128
  // to at most 512, well within int16. The sign of o[3] belongs with the subtraction of d[3] in
  // OutLine4; change one and the other must follow.
  o[0] = vsubq_s16(d[0], d[2]);
  o[1] = vaddq_s16(d[1], d[2]);
  o[2] = vsubq_s16(d[2], d[1]);
  o[3] = vsubq_s16(d[1], d[3]);
}

// The 6-point input line transform.
inline void InLine6(const int16x8_t* d, int16x8_t* o) {
  // The absolute coefficients of a line sum to at most 10, as in 4 + 5 + 1 for o[0]. Two passes
  // therefore reach at most 128 * 100 = 12800, which is why 16-bit lanes are enough.
  const int16x8_t four = vdupq_n_s16(4);
  o[0] = vaddq_s16(vsubq_s16(vmulq_s16(d[0], four), vmulq_n_s16(d[2], 5)), d[4]);
  o[1] = vsubq_s16(vaddq_s16(d[4], d[3]), vmulq_s16(vaddq_s16(d[1], d[2]), four));
  o[2] = vaddq_s16(vsubq_s16(d[4], d[3]), vmulq_s16(vsubq_s16(d[1], d[2]), four));
  o[3] = vaddq_s16(vsubq_s16(d[4], d[2]), vmulq_n_s16(vsubq_s16(d[3], d[1]), 2));
  o[4] = vaddq_s16(vsubq_s16(d[4], d[2]), vmulq_n_s16(vsubq_s16(d[1], d[3]), 2));
  o[5] = vaddq_s16(vsubq_s16(d[5], d[3]), vmulq_s16(vsubq_s16(d[1], d[3]), four));
}

// The output line transforms: 4 points to 2, 6 points to 4.
inline void OutLine4(const I32x8* d, I32x8* o) {
  // With inputs and filter taps all 1 in one dimension, InLine4 gives {0, 2, 0, 0} and the kG4
  // line for o[1] gives 3. The product 6 reaches both outputs, twice the true sum 3, the factor of
  // 2 G.
  o[0] = d[0] + d[1] + d[2];
  o[1] = d[1] - d[2] - d[3];
}
inline void OutLine6(const I32x8* d, I32x8* o) {
  // With inputs and taps all 1, InLine6 gives {0, -6, 0, 0, 0, 0} and the second kG6 line gives
  // -12. The product 72 reaches all four outputs, 24 times the true sum 3.
  o[0] = d[0] + d[1] + d[2] + d[3] + d[4];
  o[1] = (d[1] - d[2]) + Times(d[3] - d[4], 2);
  o[2] = (d[1] + d[2]) + Times(d[3] + d[4], 4);
  o[3] = d[5] + (d[1] - d[2]) + Times(d[3] - d[4], 8);
}

// One tile's input block (n x n pixels of 8 int8 lanes, row stride rs
// bytes) transformed into dst, position p at dst + p * pos_stride.
template <int N>
void TransformInput(const int8_t* src, int64_t rs, int16_t* first, int16_t* dst,
                    int64_t pos_stride) {
  // Widening to int16 precedes any arithmetic, since even the first difference can leave the int8
  // range. Every load takes 8 bytes, so the source must hold N full pixels in each of N rows; edge
  // tiles come in as a zero-filled copy.
  int16x8_t d[N][N];
  for (int r = 0; r < N; ++r) {
    for (int c = 0; c < N; ++c) d[r][c] = vmovl_s8(vld1_s8(src + r * rs + 8 * c));
  }
  // Rows (along x), into the first-pass tile.
  for (int r = 0; r < N; ++r) {
    int16x8_t o[N];
    if (N == 4) {
      InLine4(d[r], o);
    } else {
      InLine6(d[r], o);
    }
    for (int c = 0; c < N; ++c) vst1q_s16(first + (r * N + c) * 8, o[c]);
  }
  // Columns (along y).
  for (int c = 0; c < N; ++c) {
    // The first-pass tile is row-major, but results are stored at N * c + r, the column-by-column
    // order the weights also use. pos_stride spreads one tile over the positions so that each
    // position's data for a whole group lies together for the product.
    int16x8_t col[N], o[N];
    for (int r = 0; r < N; ++r) col[r] = vld1q_s16(first + (r * N + c) * 8);
    if (N == 4) {
      InLine4(col, o);
    } else {
      InLine6(col, o);
    }
    for (int r = 0; r < N; ++r) vst1q_s16(dst + (N * c + r) * pos_stride, o[r]);
  }
}

// One tile's output block: the products at src + p * pos_stride (8 int32
// lanes) to the m x m tile out (pixel (a, b) at (a * m + b) * 8).
template <int N>
void TransformOutput(const int32_t* src, int64_t pos_stride, int32_t* first, int32_t* out) {
  // The first pass shrinks the N rows to M, so first holds M x N pixels and is indexed with a * N
  // + c; the second shrinks the columns and fills the M x M tile.
  constexpr int M = N - 2;
  // Along the columns: for each column c the N values over r.
  for (int c = 0; c < N; ++c) {
    I32x8 d[N], o[M];
    for (int r = 0; r < N; ++r) d[r] = Load8(src + (N * c + r) * pos_stride);
    if (N == 4) {
      OutLine4(d, o);
    } else {
      OutLine6(d, o);
    }
    for (int a = 0; a < M; ++a) Store8(first + (a * N + c) * 8, o[a]);
  }
  // Along the rows of the first pass.
  for (int a = 0; a < M; ++a) {
    I32x8 d[N], o[M];
    for (int c = 0; c < N; ++c) d[c] = Load8(first + (a * N + c) * 8);
    if (N == 4) {
      OutLine4(d, o);
    } else {
      OutLine6(d, o);
    }
    for (int b = 0; b < M; ++b) Store8(out + (a * M + b) * 8, o[b]);
  }
}

// The weight transform of one filter g (3x3, row-major) with the integer
// G (n x 3): u[n * k + l] = sum_j G[l][j] * t[k][j], t[k][r] = sum_j G[k][j]
// * g[r][j]; positions of the last row or column of n = 6 divided by 24.
template <typename Acc, int N>
void TransformFilter(const int8_t* g, const int (&G)[N][3], Acc* u) {
  // t applies G along x to each filter row, then u applies it along y. Index k is thus the domain
  // column and l the domain row, which makes N * k + l the same position number as in
  // TransformInput.
  Acc t[N][3];
  for (int k = 0; k < N; ++k) {
    for (int r = 0; r < 3; ++r) {
      t[k][r] = static_cast<Acc>(G[k][0] * g[3 * r] + G[k][1] * g[3 * r + 1] +
                                 G[k][2] * g[3 * r + 2]);
    }
  }
  for (int k = 0; k < N; ++k) {
    for (int l = 0; l < N; ++l) {
      Acc v = static_cast<Acc>(G[l][0] * t[k][0] + G[l][1] * t[k][1] + G[l][2] * t[k][2]);
      // The last line of kG6 is {0, 0, 24}, so these values are multiples of 24 and the division
      // loses nothing. Undivided, they could reach 24 * 24 * 128 = 73728 and overflow int16; the
      // remaining positions stay within 12 * 12 * 128 = 18432. The corner p = 35 is divided once
      // only, to match the single multiplier 24 in the product.
      if (N == 6 && (k == 5 || l == 5)) v = static_cast<Acc>(v / 24);
      u[N * k + l] = v;
    }
  }
}

template <typename Acc, int N>
void TransformWeights(int16_t* dout, const int8_t* din, int ch_in, int ch_out,
                      const int (&G)[N][3], Acc* work) {
  // Strides use the rounded channel counts while the loops cover real channels only, so the
  // padding lanes keep whatever the caller put there.
  const int oc8 = RoundUp8(ch_out);
  const int ic8 = RoundUp8(ch_in);
  for (int o = 0; o < ch_out; ++o) {
    for (int i = 0; i < ch_in; ++i) {
      const int64_t f = static_cast<int64_t>(o) * ch_in + i;
      Acc* u = work + f * N * N;
      TransformFilter<Acc, N>(din + f * 9, G, u);
      for (int p = 0; p < N * N; ++p) {
        // With oc8 = 16 and ic8 = 8, position 1, output channel 9 and input channel 2 land at ((2
        // + 1) * 8 + 2) * 8 + 1 = 209.
        dout[((static_cast<int64_t>(p) * oc8 / 8 + o / 8) * ic8 + i) * 8 + o % 8] =
            static_cast<int16_t>(u[p]);
      }
    }
  }
}

// The routine for tile edge N (output tile N - 2).
template <int N, typename T>
void WinogradInt8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic, int ih,
                  int iw, const int16_t* weights, const float* bias, const float* scale,
                  const ConvGeometry& geom, Context<TargetType::kARM>* ctx) {
  constexpr int M = N - 2;
  const int threads = ctx->threads();
  // The total grows with the thread count, so the workspace must have been reserved for at least
  // ctx->threads() threads.
  const Areas a = AreasOf(ic, oc, ih, iw, oh, ow, geom.pad_top, geom.pad_bottom, geom.pad_left,
                          geom.pad_right, N, threads);
  const ActCode code = MakeActCode(geom.act);
  float alpha[12];
  MakeActConstants12(code, alpha);
  // Taken before the parallel loop, so that the workers use the calling thread's workspace and not
  // one of their own.
  int8_t* base = ctx->WorkspaceData<int8_t>() + DeviceInfo::Global().llc_size();
  int8_t* padded = base + a.input;
  int32_t* acc = reinterpret_cast<int32_t*>(base + a.acc);
  const int oc8 = a.oc_8 * 8;
  const int ic8 = a.ic_8 * 8;
  // Rounded up so that a partial tile covers the rest: ow = 5 with M = 4 needs 2 tiles per row.
  const int tiles_w = (ow + M - 1) / M;
  const int tiles_h = (oh + M - 1) / M;
  const int tiles = tiles_w * tiles_h;
  const int groups = (tiles + 7) / 8;
  const int64_t in_block = static_cast<int64_t>(8) * a.h_pad * a.w_pad;
  const int64_t acc_block = static_cast<int64_t>(8) * oh * ow;
  std::vector<T> trash(static_cast<size_t>(ow));
  for (int b = 0; b < num; ++b) {
    const int8_t* in = din + static_cast<int64_t>(b) * ic * ih * iw;
    T* out = dout + static_cast<int64_t>(b) * oc * oh * ow;
    for (int j = 0; j < a.ic_8; ++j) {
      // The ranges are in image coordinates and reach outside the image by the paddings. With ih =
      // 5 and paddings of 1 they run from -1 to 6, the 7 rows of h_pad.
      prepack_input_nxwc8_int8_dw(in, padded + j * in_block, 8 * j, -geom.pad_top,
                                  ih + geom.pad_bottom, -geom.pad_left, iw + geom.pad_right, ic,
                                  iw, ih);
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    // The loop ends with a barrier, so every accumulator is filled before the writes below and
    // before the next image replaces the padded input.
    for (int gi = 0; gi < groups; ++gi) {
      const int t = omp_get_thread_num();
      int8_t* group = base + a.groups + t * a.group_bytes;
      int16_t* gin = reinterpret_cast<int16_t*>(group);
      int32_t* gout = reinterpret_cast<int32_t*>(group + a.group_products);
      // The scratch tiles, rewritten for every tile and block, on the
      // thread's own stack: side by side in the workspace, one thread's
      // stream through its tiles runs on into the next thread's lines (the
      // hardware prefetchers), which then move between the cores all the
      // time.
      alignas(64) int16_t first_in[N * N * 8];
      alignas(64) int8_t in_tile[N * N * 8];
      alignas(64) int32_t first_out[M * N * 8];
      alignas(64) int32_t out_tile[M * M * 8];
      const int s0 = 8 * gi;
      const int count = std::min(8, tiles - s0);
      // Strides follow the real tile count of this group, not 8. Both transforms and the product
      // must use the same count, or the tiles of a short last group would be misplaced.
      const int64_t in_pos = static_cast<int64_t>(8) * a.ic_8 * count;
      const int64_t out_pos = static_cast<int64_t>(8) * a.oc_8 * count;
      for (int k = 0; k < count; ++k) {
        const int s = s0 + k;
        const int y = M * (s / tiles_w);
        const int x = M * (s % tiles_w);
        // Tiles step by M but read N pixels, so neighbours overlap by 2. With w_pad = 7, ow = 5
        // and N = 6, the second tile starts at x = 4 and has only 3 columns left, so it takes the
        // copy path.
        const bool inside = x + N <= a.w_pad && y + N <= a.h_pad;
        for (int j = 0; j < a.ic_8; ++j) {
          const int8_t* block = padded + j * in_block + (static_cast<int64_t>(y) * a.w_pad + x) * 8;
          const int8_t* src = block;
          int64_t rs = static_cast<int64_t>(8) * a.w_pad;
          if (!inside) {
            // Clears what the previous tile or block left. The zeros beyond the padded image
            // influence only output pixels that are cropped later.
            std::memset(in_tile, 0, N * N * 8);
            const int rows = std::min(N, a.h_pad - y);
            const int cols = std::min(N, a.w_pad - x);
            for (int r = 0; r < rows; ++r) std::memcpy(in_tile + r * N * 8, block + r * rs, cols * 8);
            src = in_tile;
            rs = N * 8;
          }
          TransformInput<N>(src, rs, first_in, gin + j * 8 * count + 8 * k, in_pos);
        }
      }
      for (int p = 0; p < N * N; ++p) {
        // These are domain column 5 (p from 30) and domain row 5 (p % 6 == 5), the positions
        // TransformFilter divided by 24. The multiplier restores the common factor 576 before the
        // output transform mixes positions.
        const bool divided = N == 6 && (p >= 30 || p % 6 == 5);
        gemm_prepack_c8_int16(oc8, count, ic8, weights + static_cast<int64_t>(p) * oc8 * ic8,
                              gin + p * in_pos, gout + p * out_pos, divided ? 24 : 1);
      }
      for (int k = 0; k < count; ++k) {
        const int s = s0 + k;
        const int y = M * (s / tiles_w);
        const int x = M * (s % tiles_w);
        // Crops tiles that overhang the output: oh = 5 with M = 4 leaves one row for the tile at y
        // = 4.
        const int rows = std::min(M, oh - y);
        const int cols = std::min(M, ow - x);
        for (int j = 0; j < a.oc_8; ++j) {
          TransformOutput<N>(gout + j * 8 * count + 8 * k, out_pos, first_out, out_tile);
          int32_t* dst = acc + j * acc_block + (static_cast<int64_t>(y) * ow + x) * 8;
          for (int r = 0; r < rows; ++r) {
            // The copy overwrites, and the tiles cover each output pixel once, so the accumulators
            // need no clearing between images.
            std::memcpy(dst + static_cast<int64_t>(r) * ow * 8, out_tile + r * M * 8,
                        cols * 8 * sizeof(int32_t));
          }
        }
      }
    }
    for (int j = 0; j < a.oc_8; ++j) {
      // The null test comes before the offset, since bias + 8 * j from a null pointer would no
      // longer compare equal to null.
      write_int32_nchwc8_to_nchw(acc + j * acc_block, out, 8 * j, 8 * j + 8, 0, oh, 0, ow, oc, oh,
                                 ow, code.flag_act, alpha,
                                 bias != nullptr ? bias + 8 * j : nullptr, bias != nullptr,
                                 trash.data(), scale + 8 * j);
    }
  }
}

// Twice the rational G, whose middle lines hold halves, so that the filter transform stays in
// integers. Two passes give the factor 4.
constexpr int kG4[4][3] = {{2, 0, 0}, {1, 1, 1}, {1, -1, 1}, {0, 0, 2}};
// 24 is the smallest multiple that clears the fractions 1/4, 1/6, 1/12 and 1/24 of G; two passes
// give 576.
constexpr int kG6[6][3] = {{6, 0, 0}, {-4, -4, -4}, {-4, 4, -4}, {1, 2, 4}, {1, -2, 4}, {0, 0, 24}};

}  // namespace

// The division truncates, so t > 15 means at least 128 output pixels per thread, a full group of
// eight 4x4 tiles. A 32 x 32 output gets 6 on 8 threads (t = 16) and 4 on 9 (t = 14).
int winograd_int8_tile_size(int oh, int ow, int threads) {
  const int64_t divisor = static_cast<int64_t>(threads) * 8;
  const int64_t t = divisor != 0 ? static_cast<int64_t>(oh) * ow / divisor : 0;
  return t > 15 ? 6 : 4;
}

int64_t winograd_int8_weights_size(int oc, int ic, int tile) {
  return static_cast<int64_t>(tile) * tile * RoundUp8(oc) * RoundUp8(ic);
}

int64_t winograd_int8_workspace_bytes(int ic, int oc, int ih, int iw, int oh, int ow,
                                      int pad_top, int pad_bottom, int pad_left, int pad_right,
                                      int tile, int threads) {
  return AreasOf(ic, oc, ih, iw, oh, ow, pad_top, pad_bottom, pad_left, pad_right, tile, threads)
      .total;
}

// int16 suffices for the intermediate values here, as no line of kG4 has absolute coefficients
// summing to more than 3.
void winograd_trans_weights_int8_4x4(int16_t* dout, const int8_t* din, int ch_in, int ch_out,
                                     int16_t* work_space) {
  TransformWeights<int16_t, 4>(dout, din, ch_in, ch_out, kG4, work_space);
}

// Needs int32 work values because the last row and column exceed int16 until they are divided.
void winograd_trans_weights_int8_6x6(int16_t* dout, const int8_t* din, int ch_in, int ch_out,
                                     int32_t* work_space) {
  TransformWeights<int32_t, 6>(dout, din, ch_in, ch_out, kG6, work_space);
}

template <typename T>
void winograd_conv_f2x3_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const int16_t* weights, const float* bias,
                             const float* scale, const ConvGeometry& geom,
                             Context<TargetType::kARM>* ctx) {
  WinogradInt8<4>(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, scale, geom, ctx);
}

template <typename T>
void winograd_conv_f4x3_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const int16_t* weights, const float* bias,
                             const float* scale, const ConvGeometry& geom,
                             Context<TargetType::kARM>* ctx) {
  WinogradInt8<6>(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, scale, geom, ctx);
}

#define MORVIK_WINOGRAD_INT8(T)                                                                 \
  template void winograd_conv_f2x3_int8<T>(const int8_t*, T*, int, int, int, int, int, int, int, \
                                           const int16_t*, const float*, const float*,          \
                                           const ConvGeometry&, Context<TargetType::kARM>*);    \
  template void winograd_conv_f4x3_int8<T>(const int8_t*, T*, int, int, int, int, int, int, int, \
                                           const int16_t*, const float*, const float*,          \
                                           const ConvGeometry&, Context<TargetType::kARM>*);
// The template bodies are visible only here, so another output type needs its own instantiation to
// link.
MORVIK_WINOGRAD_INT8(int8_t)
MORVIK_WINOGRAD_INT8(float)
#undef MORVIK_WINOGRAD_INT8

}  // namespace zent
}  // namespace morvik
