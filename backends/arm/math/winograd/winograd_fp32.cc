#include "backends/arm/math/winograd/winograd_fp32.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/common/loop_unroll.h"
#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/common/owned_units.h"
#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/gemm/gemm_blocked.h"
#include "backends/arm/math/neon.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

inline float32x4_t MulN(float32x4_t a, float c) { return vmulq_f32(a, vdupq_n_f32(c)); }
// acc + a * c, fused.
inline float32x4_t FmaN(float32x4_t acc, float32x4_t a, float c) {
  return vfmaq_f32(acc, a, vdupq_n_f32(c));
}

// Line transforms of n points (4 lanes each): Input applies B^T, Output
// A^T; G is the filter transform.

struct F6x3 {
  static constexpr int n = 8;
  static constexpr int m = 6;
  static constexpr float G[8][3] = {{1.f, 0.f, 0.f},
                                    {-2.f / 9, -2.f / 9, -2.f / 9},
                                    {-2.f / 9, 2.f / 9, -2.f / 9},
                                    {1.f / 90, 1.f / 45, 2.f / 45},
                                    {1.f / 90, -1.f / 45, 2.f / 45},
                                    {32.f / 45, 16.f / 45, 8.f / 45},
                                    {32.f / 45, -16.f / 45, 8.f / 45},
                                    {0.f, 0.f, 1.f}};

  static void Input(const float32x4_t* d, float32x4_t* t) {
    t[0] = FmaN(vsubq_f32(d[0], d[6]), vsubq_f32(d[4], d[2]), 5.25f);
    t[7] = FmaN(vsubq_f32(d[7], d[1]), vsubq_f32(d[3], d[5]), 5.25f);
    float32x4_t a = FmaN(vaddq_f32(d[2], d[6]), d[4], -4.25f);
    float32x4_t b = FmaN(vaddq_f32(d[1], d[5]), d[3], -4.25f);
    t[1] = vaddq_f32(a, b);
    t[2] = vsubq_f32(a, b);
    a = FmaN(FmaN(d[6], d[2], 0.25f), d[4], -1.25f);
    b = FmaN(FmaN(MulN(d[1], 0.5f), d[3], -2.5f), d[5], 2.f);
    t[3] = vaddq_f32(a, b);
    t[4] = vsubq_f32(a, b);
    a = FmaN(d[6], FmaN(d[2], d[4], -1.25f), 4.f);
    b = FmaN(FmaN(MulN(d[1], 2.f), d[3], -2.5f), d[5], 0.5f);
    t[5] = vaddq_f32(a, b);
    t[6] = vsubq_f32(a, b);
  }

  static void Output(const float32x4_t* d, float32x4_t* y) {
    const float32x4_t s1 = vaddq_f32(d[1], d[2]), s2 = vaddq_f32(d[3], d[4]),
                      s3 = vaddq_f32(d[5], d[6]);
    const float32x4_t e1 = vsubq_f32(d[1], d[2]), e2 = vsubq_f32(d[3], d[4]),
                      e3 = vsubq_f32(d[5], d[6]);
    y[0] = vaddq_f32(vaddq_f32(vaddq_f32(d[0], s1), s2), s3);
    y[1] = FmaN(FmaN(e1, e2, 2.f), e3, 0.5f);
    y[2] = FmaN(FmaN(s1, s2, 4.f), s3, 0.25f);
    y[3] = FmaN(FmaN(e1, e2, 8.f), e3, 0.125f);
    y[4] = FmaN(FmaN(s1, s2, 16.f), s3, 0.0625f);
    y[5] = FmaN(vaddq_f32(FmaN(e1, e2, 32.f), d[7]), e3, 0.03125f);
  }
};

struct F4x3 {
  static constexpr int n = 6;
  static constexpr int m = 4;
  static constexpr float G[6][3] = {{1.f / 4, 0.f, 0.f},
                                    {-1.f / 6, -1.f / 6, -1.f / 6},
                                    {-1.f / 6, 1.f / 6, -1.f / 6},
                                    {1.f / 24, 1.f / 12, 1.f / 6},
                                    {1.f / 24, -1.f / 12, 1.f / 6},
                                    {0.f, 0.f, 1.f}};

  static void Input(const float32x4_t* d, float32x4_t* t) {
    t[0] = vaddq_f32(FmaN(MulN(d[0], 4.f), d[2], -5.f), d[4]);
    const float32x4_t a = FmaN(d[4], d[2], -4.f);
    const float32x4_t b = FmaN(vnegq_f32(d[3]), d[1], 4.f);
    t[1] = vsubq_f32(a, b);
    t[2] = vaddq_f32(a, b);
    const float32x4_t c = vsubq_f32(d[4], d[2]);
    const float32x4_t e = MulN(vsubq_f32(d[1], d[3]), 2.f);
    t[3] = vsubq_f32(c, e);
    t[4] = vaddq_f32(c, e);
    t[5] = vaddq_f32(FmaN(MulN(d[1], 4.f), d[3], -5.f), d[5]);
  }

  static void Output(const float32x4_t* d, float32x4_t* y) {
    const float32x4_t s1 = vaddq_f32(d[1], d[2]), s2 = vaddq_f32(d[3], d[4]);
    const float32x4_t e1 = vsubq_f32(d[1], d[2]), e2 = vsubq_f32(d[3], d[4]);
    y[0] = vaddq_f32(vaddq_f32(d[0], s1), s2);
    y[1] = FmaN(e1, e2, 2.f);
    y[2] = FmaN(s1, s2, 4.f);
    y[3] = vaddq_f32(FmaN(e1, e2, 8.f), d[5]);
  }
};

struct F2x3 {
  static constexpr int n = 4;
  static constexpr int m = 2;
  static constexpr float G[4][3] = {
      {1.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.f, 0.f, 1.f}};

  static void Input(const float32x4_t* d, float32x4_t* t) {
    t[0] = vsubq_f32(d[0], d[2]);
    t[1] = vaddq_f32(d[1], d[2]);
    t[2] = vsubq_f32(d[2], d[1]);
    t[3] = vsubq_f32(d[1], d[3]);
  }

  static void Output(const float32x4_t* d, float32x4_t* y) {
    y[0] = vaddq_f32(vaddq_f32(d[0], d[1]), d[2]);
    y[1] = vsubq_f32(vsubq_f32(d[1], d[2]), d[3]);
  }
};

// Sizes of one call; x4 counts are channels rounded up to 4, x_4 blocks.
struct Shape {
  int num, ic, oc, ih, iw, oh, ow;
  int pad_t, pad_b, pad_l, pad_r;
  int ic4, oc4, ic_4, oc_4, h_pad, w_pad;
};

Shape MakeShape(int num, int oc, int oh, int ow, int ic, int ih, int iw, int pad_t, int pad_b,
                int pad_l, int pad_r) {
  Shape s;
  s.num = num;
  s.ic = ic;
  s.oc = oc;
  s.ih = ih;
  s.iw = iw;
  s.oh = oh;
  s.ow = ow;
  s.pad_t = pad_t;
  s.pad_b = pad_b;
  s.pad_l = pad_l;
  s.pad_r = pad_r;
  s.ic_4 = (ic + 3) / 4;
  s.oc_4 = (oc + 3) / 4;
  s.ic4 = s.ic_4 * 4;
  s.oc4 = s.oc_4 * 4;
  s.h_pad = ih + pad_t + pad_b;
  s.w_pad = iw + pad_l + pad_r;
  return s;
}

struct Conv {
  const float* din;
  float* dout;
  const float* weights;
  const float* bias;  // null without a bias tensor
  FusedActivation act;
  Shape s;
};

Conv MakeConv(const float* din, float* dout, int num, int oc, int oh, int ow, int ic, int ih,
              int iw, const float* weights, const float* bias,
              const ConvGeometry& geom) {
  Conv c;
  c.din = din;
  c.dout = dout;
  c.weights = weights;
  c.bias = geom.flag_bias ? bias : nullptr;
  c.act = geom.act;
  c.s = MakeShape(num, oc, oh, ow, ic, ih, iw, geom.pad_top, geom.pad_bottom,
                  geom.pad_left, geom.pad_right);
  return c;
}

// The calling thread's workspace after its first llc_size bytes.
float* WinogradWorkspace(ARMContext* ctx) {
  return ctx->WorkspaceData<float>() + DeviceInfo::Global().llc_size() / 4;
}

// A row of at least `n` zero floats, on the stack when short.
class ZeroRow {
 public:
  explicit ZeroRow(int n) {
    if (n > kStack) heap_.assign(static_cast<size_t>(n), 0.f);
  }
  const float* data() const { return heap_.empty() ? stack_ : heap_.data(); }

 private:
  static constexpr int kStack = 512;
  float stack_[kStack] = {0.f};
  std::vector<float> heap_;
};

// Block j of the batch's padded input as c4 (the zero padding included).
void PackInputBlock(const float* din_b, float* padded, const Shape& s, int j, const float* zero) {
  prepack_input_nxwc4_dw(din_b, padded + static_cast<int64_t>(j) * 4 * s.h_pad * s.w_pad, 4 * j,
                         -s.pad_t, s.ih + s.pad_b, -s.pad_l, s.iw + s.pad_r, s.ic, s.iw, s.ih,
                         zero);
}

// Tiles of one group and where they lie.
struct TileGrid {
  int m, tiles_w, tile_count, group_count;
  TileGrid(const Shape& s, int m_) : m(m_) {
    tiles_w = (s.ow + m - 1) / m;
    const int tiles_h = (s.oh + m - 1) / m;
    tile_count = s.ow > 0 && s.oh > 0 ? tiles_w * tiles_h : 0;
    group_count = (tile_count + 7) / 8;
  }
  int y(int tile) const { return m * (tile / tiles_w); }
  int x(int tile) const { return m * (tile % tiles_w); }
};

// Both passes of B^T d B for one tile of one block: source rows of n
// points at row stride `stride`; result position p at dst + p * pos_stride.
// The rows' results stay in registers where they fit (F(2x2)).
template <class F>
void InputTile(const float* src, int64_t stride, float* dst, int64_t pos_stride) {
  constexpr int n = F::n;
  float32x4_t rows[n][n];
  for (int r = 0; r < n; ++r) {
    float32x4_t d[n];
    MORVIK_UNROLL(8)
    for (int u = 0; u < n; ++u) d[u] = vld1q_f32(src + r * stride + 4 * u);
    F::Input(d, rows[r]);
  }
  for (int u = 0; u < n; ++u) {
    float32x4_t d[n], t[n];
    MORVIK_UNROLL(8)
    for (int v = 0; v < n; ++v) d[v] = rows[v][u];
    F::Input(d, t);
    MORVIK_UNROLL(8)
    for (int v = 0; v < n; ++v) vst1q_f32(dst + (n * u + v) * pos_stride, t[v]);
  }
}

// Run r of kLen floats (a multiple of 4) from from + r * from_stride to
// to + r * to_stride, for r in [0, runs).
template <int kLen>
inline void CopyRunsOf(const float* from, int64_t from_stride, float* to, int64_t to_stride,
                       int runs) {
  for (int r = 0; r < runs; ++r) {
    float32x4_t v[kLen / 4];
    MORVIK_UNROLL(8)
    for (int q = 0; q < kLen / 4; ++q) v[q] = vld1q_f32(from + r * from_stride + 4 * q);
    MORVIK_UNROLL(8)
    for (int q = 0; q < kLen / 4; ++q) vst1q_f32(to + r * to_stride + 4 * q, v[q]);
  }
}

// The same for runs of one c4 value per tile of a group (N in [1, 8]), of
// a length known to the compiler: of a length it does not know, it makes
// each run a call to the C library's copy.
template <int kTiles = 8>
inline void CopyRuns(const float* from, int64_t from_stride, float* to, int64_t to_stride, int runs,
                     int N) {
  if constexpr (kTiles > 1) {
    if (N < kTiles) return CopyRuns<kTiles - 1>(from, from_stride, to, to_stride, runs, N);
  }
  CopyRunsOf<4 * kTiles>(from, from_stride, to, to_stride, runs);
}

// The part of an n x n tile of c4 pixels that exists (rows x cols from src,
// row stride `stride`) into tile, row stride 4n, the rest zero; in vector
// moves, the rows being a few pixels.
template <int n>
inline void EdgeTile(const float* src, int64_t stride, int rows, int cols, float* tile) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int r = 0; r < n; ++r) {
    const int valid = r < rows ? cols : 0;
    for (int u = 0; u < valid; ++u) {
      vst1q_f32(tile + (r * n + u) * 4, vld1q_f32(src + r * stride + 4 * u));
    }
    for (int u = valid; u < n; ++u) vst1q_f32(tile + (r * n + u) * 4, zero);
  }
}

// Whether the positions of a tile, pos_stride floats apart in a group's
// area, are written and read there tile by tile. Positions a multiple of
// 4 KiB apart share a set of the first-level cache, and the 64 of F(6x6) and
// the 36 of F(4x4) take more lines of a few sets than those have ways at any
// stride: a line that one tile writes is evicted before the next tiles fill
// it. Those go through a position-major local stage; the 16 of F(2x2) at
// other strides go direct.
template <class F>
bool DirectPositions(int64_t pos_stride) {
  return F::n == 4 && pos_stride * static_cast<int64_t>(sizeof(float)) % 4096 != 0;
}

// The transformed input of tiles [tile0, tile0 + N), blocks [j0, j1), into
// the group's B operands: position p at trans + p * 4 * ic4 / 4 * N, block
// j, tile k at j * 4N + 4k.
template <class F>
void InputGroup(const float* padded, const Shape& s, const TileGrid& grid, int tile0, int N, int j0,
                int j1, float* trans, float* tile_buf) {
  constexpr int n = F::n;
  const int64_t block_size = static_cast<int64_t>(4) * s.h_pad * s.w_pad;
  constexpr int nn = n * n;
  const int64_t pos_stride = static_cast<int64_t>(4) * s.ic_4 * N;
  // Unless it is direct (DirectPositions), a block's N tiles (N <= 8, a
  // group) go first to a local stage, position-major, then to the group
  // area position by position.
  const bool direct = DirectPositions<F>(pos_stride);
  alignas(64) float stage[8 * 4 * nn];
  const int64_t to_stride = direct ? pos_stride : 4 * N;
  for (int j = j0; j < j1; ++j) {
    float* const to = direct ? trans + j * 4 * N : stage;
    for (int k = 0; k < N; ++k) {
      const int y = grid.y(tile0 + k), x = grid.x(tile0 + k);
      const bool full = x + n <= s.w_pad && y + n <= s.h_pad;
      const int rows = std::min(n, s.h_pad - y), cols = std::min(n, s.w_pad - x);
      const float* src = padded + j * block_size + (static_cast<int64_t>(y) * s.w_pad + x) * 4;
      int64_t stride = static_cast<int64_t>(4) * s.w_pad;
      if (!full) {
        EdgeTile<n>(src, stride, rows, cols, tile_buf);
        src = tile_buf;
        stride = 4 * n;
      }
      InputTile<F>(src, stride, to + 4 * k, to_stride);
    }
    if (!direct) CopyRuns(stage, 4 * N, trans + j * 4 * N, pos_stride, nn, N);
  }
}

// The products of one group at one position for the output blocks
// [j0, j1), into a product area of all oc_4 blocks per position (4 * oc_4 *
// N floats a position, block j at j * 4N).
void ProductsOfPosition(const Shape& s, int nn_pos, const float* weights, const float* trans,
                        float* prod, int N, int j0, int j1) {
  const int64_t p = nn_pos;
  sgemm_prepack_c4(4 * (j1 - j0), N, s.ic4,
                   weights + (p * s.oc4 + 4 * static_cast<int64_t>(j0)) * s.ic4,
                   trans + p * 4 * s.ic_4 * N, prod + (p * s.oc_4 + j0) * 4 * N);
}

// The first pass of A^T M A for one tile of one block: the n x n products
// at src (position stride pos_stride) to the m x n values f.
template <class F>
inline void OutputFirstPass(const float* src, int64_t pos_stride, float32x4_t (*f)[F::n]) {
  constexpr int n = F::n, m = F::m;
  float32x4_t d[n], y[m];
  for (int u = 0; u < n; ++u) {
    MORVIK_UNROLL(8)
    for (int v = 0; v < n; ++v) d[v] = vld1q_f32(src + (n * u + v) * pos_stride);
    F::Output(d, y);
    MORVIK_UNROLL(8)
    for (int i = 0; i < m; ++i) f[i][u] = y[i];
  }
}

// Both passes of A^T M A for one tile of one block, plus the bias: the
// rows_valid x cols_valid pixels to out, row stride 4 * cols_valid.
template <class F>
void OutputTile(const float* src, int64_t pos_stride, float32x4_t vbias, int rows_valid,
                int cols_valid, float* out) {
  constexpr int n = F::n, m = F::m;
  float32x4_t f[m][n], d[n], y[m];
  OutputFirstPass<F>(src, pos_stride, f);
  for (int i = 0; i < rows_valid; ++i) {
    MORVIK_UNROLL(8)
    for (int u = 0; u < n; ++u) d[u] = f[i][u];
    F::Output(d, y);
    MORVIK_UNROLL(8)
    for (int x = 0; x < m; ++x) {
      if (x < cols_valid) vst1q_f32(out + (i * cols_valid + x) * 4, vaddq_f32(y[x], vbias));
    }
  }
}

// Stores the m four-channel positions v of one output row into the rows
// dst[0..3] of the four channels: four positions at a time transposed, the
// last two zipped.
template <int m>
inline void StoreRowC4(float32x4_t* v, float* const* dst) {
  static_assert(m % 2 == 0, "tiles of an even edge");
  int x = 0;
  for (; x + 4 <= m; x += 4) {
    Transpose4x4(v + x);
    for (int k = 0; k < 4; ++k) vst1q_f32(dst[k] + x, v[x + k]);
  }
  if (x < m) {
    const float32x4_t c01 = vzip1q_f32(v[x], v[x + 1]), c23 = vzip2q_f32(v[x], v[x + 1]);
    vst1_f32(dst[0] + x, vget_low_f32(c01));
    vst1_f32(dst[1] + x, vget_high_f32(c01));
    vst1_f32(dst[2] + x, vget_low_f32(c23));
    vst1_f32(dst[3] + x, vget_high_f32(c23));
  }
}

// OutputTile and write_to_output_c4_fp32 in one for a tile of m whole
// columns and four real channels: each row's values, act((y + bias) + 0)
// as that pair computes them, go from the registers to the channel rows
// out[k] + i * ow.
template <class F>
void OutputTileToImage(const float* src, int64_t pos_stride, float32x4_t vbias, int rows_valid,
                       const ActVectors& vact, float* const* out, int ow) {
  constexpr int n = F::n, m = F::m;
  float32x4_t f[m][n], d[n], y[m];
  OutputFirstPass<F>(src, pos_stride, f);
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int i = 0; i < rows_valid; ++i) {
    MORVIK_UNROLL(8)
    for (int u = 0; u < n; ++u) d[u] = f[i][u];
    F::Output(d, y);
    MORVIK_UNROLL(8)
    for (int x = 0; x < m; ++x) y[x] = ActVector(vaddq_f32(vaddq_f32(y[x], vbias), zero), vact);
    float* const rows[4] = {out[0] + static_cast<int64_t>(i) * ow,
                            out[1] + static_cast<int64_t>(i) * ow,
                            out[2] + static_cast<int64_t>(i) * ow,
                            out[3] + static_cast<int64_t>(i) * ow};
    StoreRowC4<m>(y, rows);
  }
}

// Output transform and write-back of the tiles [tile0, tile0 + N), output
// blocks [j0, j1); prod holds `blocks` output blocks per position (as
// ProductsOfPosition leaves them for blocks = oc_4), the first of them block j0.
template <class F>
void OutputGroup(const Conv& c, const TileGrid& grid, int tile0, int N, int j0, int j1,
                 const float* prod, int blocks, float* tile_buf, float* dout_b) {
  constexpr int m = F::m;
  const Shape& s = c.s;
  const int64_t pos_stride = static_cast<int64_t>(4) * blocks * N;
  float trash[8];
  // Tiles of whole columns and blocks of four real channels go straight to
  // the image when the writer fuses the activation (it fails otherwise).
  const bool direct = float_writers_fuse(&c.act);
  const ActVectors vact = MakeActVectors(direct ? MakeActCode(c.act) : ActCode());
  const int64_t plane = static_cast<int64_t>(s.oh) * s.ow;
  // A block's products (N <= 8 tiles) are read in place or through a
  // local stage, as InputGroup writes them.
  constexpr int nn = F::n * F::n;
  const bool in_place = DirectPositions<F>(pos_stride);
  alignas(64) float stage[8 * 4 * nn];
  const int64_t src_stride = in_place ? pos_stride : 4 * N;
  for (int j = j0; j < j1; ++j) {
    const float* src = prod + (j - j0) * 4 * N;
    if (!in_place) {
      CopyRuns(src, pos_stride, stage, 4 * N, nn, N);
      src = stage;
    }
    float b[4] = {0.f, 0.f, 0.f, 0.f};
    if (c.bias != nullptr) {
      for (int l = 0; l < 4 && 4 * j + l < s.oc; ++l) b[l] = c.bias[4 * j + l];
    }
    for (int k = 0; k < N; ++k) {
      const int y = grid.y(tile0 + k), x = grid.x(tile0 + k);
      const int rows_valid = std::min(m, s.oh - y), cols_valid = std::min(m, s.ow - x);
      if (direct && cols_valid == m && 4 * j + 4 <= s.oc) {
        float* out[4];
        for (int l = 0; l < 4; ++l) {
          out[l] = dout_b + (4 * j + l) * plane + static_cast<int64_t>(y) * s.ow + x;
        }
        OutputTileToImage<F>(src + 4 * k, src_stride, vld1q_f32(b), rows_valid, vact, out, s.ow);
        continue;
      }
      OutputTile<F>(src + 4 * k, src_stride, vld1q_f32(b), rows_valid, cols_valid, tile_buf);
      write_to_output_c4_fp32(tile_buf, dout_b, 4 * j, 4 * j + 4, y, y + rows_valid, x,
                              x + cols_valid, s.oc, s.oh, s.ow, trash, &c.act, nullptr);
    }
  }
}

// Output-channel chunks of a wave on a team of `threads`: one on one
// thread, else two per thread (at most oc_4).
int OcChunks(int oc_4, int threads) {
  if (threads <= 1) return 1;
  return std::min(2 * threads, oc_4);
}

// Block products (output block x input block x tile) of a full group at
// one position.
int64_t GroupBlockProducts(const Shape& s) { return static_cast<int64_t>(s.oc_4) * s.ic_4 * 8; }

// Slices of the output blocks in a wave's product units: on a team, units
// of about kProductUnitSize block products for a full group, so that the
// last unit a thread takes is short.
constexpr int64_t kProductUnitSize = 4096;
int ProductSlices(const Shape& s, int threads) {
  if (threads <= 1) return 1;
  return static_cast<int>(
      std::max<int64_t>(1, std::min<int64_t>(s.oc_4, GroupBlockProducts(s) / kProductUnitSize)));
}

// Positions in a wave's product unit: as many of the nn as make about
// kProductUnitSize block products of a full group's slice (one unless the
// slice is smaller), so that small layers do not claim a unit per position.
int ProductPositions(const Shape& s, int slices, int nn) {
  const int64_t size = std::max<int64_t>(1, GroupBlockProducts(s) / slices);
  return static_cast<int>(std::min<int64_t>(nn, std::max<int64_t>(1, kProductUnitSize / size)));
}

// Runs of tiles claimed whole: units of kUnitTiles tiles, a group (8
// tiles) being the longest run.
constexpr int kUnitTiles = 4, kUnitsPerGroup = 8 / kUnitTiles;

// Units a thread claims whole: while every thread of the team gets at least
// this many, a thread's runs share the weights it reads; with fewer the
// groups go in waves that split each step over the team.
constexpr int kWholeUnitsPerThread = 3;

// Units of whole runs: all tiles on one thread (groups of 8 from the first
// tile) or on a team that gets kWholeUnitsPerThread each, else none.
int WholeUnits(const TileGrid& grid, int threads) {
  const int units = (grid.tile_count + kUnitTiles - 1) / kUnitTiles;
  return threads <= 1 || units >= kWholeUnitsPerThread * threads ? units : 0;
}

// Groups run whole (WholeUnits) or in waves. Whole, a thread claims runs of
// tiles from owned shares of units (OwnedUnits::RunBatches): groups of 8
// tiles from the front of its own share, a run of neighbouring tiles, so
// that the threads do not write the output rows' cache lines at the same
// tile boundaries, then units of 4 from the back of the others', so that
// the team balances to a unit; each run's transforms and products on that
// thread in its area. In waves, up to one group per thread,
// group w of a wave in the area of thread w, each wave in three steps:
// - input blocks: a thread transforms the blocks it claims for every group
//   of the wave, having packed them itself for the first wave, so a
//   block is read on the core that packed it;
// - products by run of positions, slice of the output blocks and group,
//   position-major, so a thread's own share takes each of its positions'
//   weights for every group, and they stay with that thread from run to run;
// - output transforms by chunk of output blocks and group, chunk-major, so
//   a thread's own share writes the channels that its share of the next
//   layer's input blocks (or of an element-wise pass over them) reads; the
//   next wave's input step follows without a barrier (it writes no
//   product).
// Each step claims from owned shares (OwnedUnits): a thread's own share is
// the static split's, and what a slower core leaves goes to the others.
// Every product row is the group's call's (a slice of the output blocks
// changes no sum), so the results are as on one thread.
template <class F>
void RunWinograd(const Conv& c, ARMContext* ctx) {
  constexpr int n = F::n, nn = n * n;
  const Shape& s = c.s;
  const TileGrid grid(s, F::m);
  if (grid.tile_count == 0) return;
  const int threads = ctx->threads();
  float* padded = WinogradWorkspace(ctx);
  const int64_t group_size = static_cast<int64_t>(s.ic_4 + s.oc_4) * 32 * nn;
  const int64_t trans_size = static_cast<int64_t>(s.ic_4) * 32 * nn;
  float* groups = padded + static_cast<int64_t>(s.ic4) * s.h_pad * s.w_pad;
  const ZeroRow zero(s.iw);
  const int chunks = OcChunks(s.oc_4, threads);
  const int units = WholeUnits(grid, threads);
  auto tiles_of = [&](int g) { return std::min(8, grid.tile_count - 8 * g); };
  // Groups of the wave starting at group g0.
  auto WaveSize = [&](int g0) { return std::max(0, std::min(threads, grid.group_count - g0)); };
  const int slices = ProductSlices(s, threads);
  const int run = ProductPositions(s, slices, nn), runs = (nn + run - 1) / run;
  OwnedUnits inputs(s.ic_4, threads), products(0, threads), outputs(0, threads),
      wholes(units, threads);
  for (int b = 0; b < s.num; ++b) {
    const float* din_b = c.din + static_cast<int64_t>(b) * s.ic * s.ih * s.iw;
    float* dout_b = c.dout + static_cast<int64_t>(b) * s.oc * s.oh * s.ow;
    inputs.Reset(s.ic_4, threads);
    products.Reset(units > 0 ? 0 : runs * slices * WaveSize(0), threads);
    wholes.Reset(units, threads);
#pragma omp parallel num_threads(threads)
    {
      const int t = omp_get_thread_num();
      // The scratch tile, rewritten for every edge tile and block, on the
      // thread's own stack: side by side in the workspace, one thread's
      // stream through its tile runs on into the next thread's lines (the
      // hardware prefetchers), which then move between the cores all the
      // time.
      alignas(64) float tile_buf[4 * nn];
      if (units > 0) {
#pragma omp for schedule(static)
        for (int j = 0; j < s.ic_4; ++j) PackInputBlock(din_b, padded, s, j, zero.data());
        wholes.RunBatches(kUnitsPerGroup, [&](int u0, int u1) {
          float* trans = groups + t * group_size;
          float* prod = trans + trans_size;
          const int tile0 = kUnitTiles * u0;
          const int N = std::min(kUnitTiles * u1, grid.tile_count) - tile0;
          InputGroup<F>(padded, s, grid, tile0, N, 0, s.ic_4, trans, tile_buf);
          for (int p = 0; p < nn; ++p) {
            ProductsOfPosition(s, p, c.weights, trans, prod, N, 0, s.oc_4);
          }
          OutputGroup<F>(c, grid, tile0, N, 0, s.oc_4, prod, s.oc_4, tile_buf, dout_b);
        });
      }
      for (int g0 = 0; units == 0 && g0 < grid.group_count; g0 += threads) {
        const int wave = WaveSize(g0);
        inputs.Run([&](int j) {
          if (g0 == 0) PackInputBlock(din_b, padded, s, j, zero.data());
          for (int w = 0; w < wave; ++w) {
            InputGroup<F>(padded, s, grid, 8 * (g0 + w), tiles_of(g0 + w), j, j + 1,
                          groups + w * group_size, tile_buf);
          }
        });
#pragma omp barrier
        if (t == 0) {
          // Every thread has left this wave's input step and the previous
          // wave's output step; none starts the next input or output step
          // before the barrier after the products.
          inputs.Reset(s.ic_4, threads);
          outputs.Reset(wave * chunks, threads);
        }
        products.Run([&](int u) {
          const int r = u / (slices * wave), slice = u / wave % slices, w = u % wave;
          float* trans = groups + w * group_size;
          for (int p = r * run; p < std::min(nn, (r + 1) * run); ++p) {
            ProductsOfPosition(s, p, c.weights, trans, trans + trans_size, tiles_of(g0 + w),
                               slice * s.oc_4 / slices, (slice + 1) * s.oc_4 / slices);
          }
        });
#pragma omp barrier
        if (t == 0 && g0 + threads < grid.group_count) {
          products.Reset(runs * slices * WaveSize(g0 + threads), threads);
        }
        outputs.Run([&](int u) {
          const int w = u % wave, chunk = u / wave;
          const int j0 = chunk * s.oc_4 / chunks, j1 = (chunk + 1) * s.oc_4 / chunks;
          const int N = tiles_of(g0 + w);
          const float* prod = groups + w * group_size + trans_size;
          OutputGroup<F>(c, grid, 8 * (g0 + w), N, j0, j1, prod + j0 * 4 * N, s.oc_4, tile_buf,
                         dout_b);
        });
      }
    }
  }
}

void RunWinogradSmall(const Conv& c, ARMContext* ctx) {
  using F = F2x3;
  constexpr int nn = 16;
  const Shape& s = c.s;
  const TileGrid grid(s, F::m);
  if (grid.tile_count == 0) return;
  const int threads = ctx->threads();
  float* padded = WinogradWorkspace(ctx);
  float* trans = padded + static_cast<int64_t>(s.ic4) * s.h_pad * s.w_pad;
  float* prod = trans + static_cast<int64_t>(s.ic_4) * 32 * nn;
  float* tile_buf = prod + static_cast<int64_t>(s.oc_4) * 32 * nn;
  const ZeroRow zero(s.iw);
  for (int b = 0; b < s.num; ++b) {
    const float* din_b = c.din + static_cast<int64_t>(b) * s.ic * s.ih * s.iw;
    float* dout_b = c.dout + static_cast<int64_t>(b) * s.oc * s.oh * s.ow;
    for (int j = 0; j < s.ic_4; ++j) PackInputBlock(din_b, padded, s, j, zero.data());
    for (int g = 0; g < grid.group_count; ++g) {
      const int tile0 = 8 * g;
      const int N = std::min(8, grid.tile_count - tile0);
      InputGroup<F>(padded, s, grid, tile0, N, 0, s.ic_4, trans, tile_buf);
#pragma omp parallel for schedule(static) num_threads(threads)
      for (int p = 0; p < nn; ++p) ProductsOfPosition(s, p, c.weights, trans, prod, N, 0, s.oc_4);
      OutputGroup<F>(c, grid, tile0, N, 0, s.oc_4, prod, s.oc_4, tile_buf, dout_b);
    }
  }
}

template <class F>
void TransWeights(float* dout, const float* din, int ch_in, int ch_out, float* work_space) {
  constexpr int n = F::n, nn = n * n;
  // Filters of different output channels are independent: both passes
  // share them out over the calling thread's team.
#pragma omp parallel for schedule(static)
  for (int o = 0; o < ch_out; ++o) {
    for (int i = 0; i < ch_in; ++i) {
      const int64_t filter = static_cast<int64_t>(o) * ch_in + i;
      const float* g = din + filter * 9;
      float t[n][3];
      for (int k = 0; k < n; ++k) {
        for (int r = 0; r < 3; ++r) {
          float v = F::G[k][0] * g[3 * r];
          v = std::fma(F::G[k][1], g[3 * r + 1], v);
          t[k][r] = std::fma(F::G[k][2], g[3 * r + 2], v);
        }
      }
      float* u = work_space + filter * nn;
      for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
          float v = F::G[l][0] * t[k][0];
          v = std::fma(F::G[l][1], t[k][1], v);
          u[n * k + l] = std::fma(F::G[l][2], t[k][2], v);
        }
      }
    }
  }
  const int64_t oc4 = (ch_out + 3) / 4 * 4, ic4 = (ch_in + 3) / 4 * 4;
#pragma omp parallel for schedule(static)
  for (int o = 0; o < ch_out; ++o) {
    for (int i = 0; i < ch_in; ++i) {
      const float* u = work_space + (static_cast<int64_t>(o) * ch_in + i) * nn;
      for (int p = 0; p < nn; ++p) {
        dout[((p * oc4 / 4 + o / 4) * ic4 + i) * 4 + o % 4] = u[p];
      }
    }
  }
}

}  // namespace

int winograd_fp32_tile_size(int oh, int ow, int threads) {
  const int64_t divisor = static_cast<int64_t>(threads) * 8;
  const int64_t t = divisor != 0 ? static_cast<int64_t>(oh) * ow / divisor : 0;
  if (t > 35) return 8;
  if (t > 15) return 6;
  return 4;
}

bool winograd_fp32_use_small(int oh, int ow) {
  const int64_t tiles = static_cast<int64_t>((oh + 1) / 2) * ((ow + 1) / 2);
  return tiles >= 1 && tiles <= 8;
}

int64_t winograd_fp32_weights_size(int oc, int ic, int tile) {
  return static_cast<int64_t>(tile) * tile * ((oc + 3) / 4 * 4) * ((ic + 3) / 4 * 4);
}

int64_t winograd_fp32_workspace_bytes(int ic, int oc, int ih, int iw, int pad_top,
                                      int pad_bottom, int pad_left, int pad_right, int tile,
                                      int threads) {
  const int64_t ic4 = (ic + 3) / 4 * 4, oc4 = (oc + 3) / 4 * 4;
  const int64_t h_pad = ih + pad_top + pad_bottom, w_pad = iw + pad_left + pad_right;
  const int64_t nn = static_cast<int64_t>(tile) * tile;
  return 4 * (h_pad * ic4 * w_pad + (8 * (oc4 + ic4) + 8) * threads * nn);
}

void winograd_trans_weights_fp32_8x8(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space) {
  TransWeights<F6x3>(dout, din, ch_in, ch_out, work_space);
}

void winograd_trans_weights_fp32_6x6(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space) {
  TransWeights<F4x3>(dout, din, ch_in, ch_out, work_space);
}

void winograd_trans_weights_fp32_4x4(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space) {
  TransWeights<F2x3>(dout, din, ch_in, ch_out, work_space);
}

void winograd_conv_f6x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx) {
  RunWinograd<F6x3>(MakeConv(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom), ctx);
}

void winograd_conv_f4x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx) {
  RunWinograd<F4x3>(MakeConv(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom), ctx);
}

void winograd_conv_f2x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx) {
  RunWinograd<F2x3>(MakeConv(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom), ctx);
}

void winograd_conv_f2x3_small_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                                   int ic, int ih, int iw, const float* weights,
                                   const float* bias, const ConvGeometry& geom,
                                   ARMContext* ctx) {
  RunWinogradSmall(MakeConv(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom), ctx);
}

}  // namespace zent
}  // namespace morvik
