/*
 * Pools float NCHW planes with max or average windows, using NEON where a routine has a fixed
 * shape and plain loops otherwise. choose_pooling_routine scans the kRows table, built from the
 * list in pooling.h, and run_pooling_routine calls the function stored in the chosen row. The
 * fixed-shape entry points only pick a number of vector blocks; FixedWindowPlane then computes
 * each channel plane, vectors first and scalars for the rest of the row. pooling_basic takes every
 * run that no other row matches. The threads share the input, the arguments and one zero row, all
 * read-only, and each writes its own output plane.
 */
#include "backends/arm/math/pooling/pooling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backends/arm/math/neon.h"
#include "core/memory.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// The cast comes first so that the whole product is formed in 64 bits. `plane` itself arrives as
// an int, so hin * win or hout * wout must still fit in one.
inline int64_t PlaneOffset(int n, int channels, int c, int plane) {
  return (static_cast<int64_t>(n) * channels + c) * plane;
}

// Runs plane(c, in, out) for every channel of every image: batches in turn,
// channels in a parallel loop.
template <typename Plane>
void ForEachPlane(const float* din, float* dout, int num, int chout, int hout, int wout, int chin,
                  int hin, int win, Plane plane) {
  for (int n = 0; n < num; ++n) {
#pragma omp parallel for schedule(static)
    // Iterations write disjoint output planes, so they need no locking. The count is chout but the
    // input is indexed with the same c, so chout must not exceed chin.
    for (int c = 0; c < chout; ++c) {
      plane(din + PlaneOffset(n, chin, c, hin * win), dout + PlaneOffset(n, chout, c, hout * wout));
    }
  }
}

// dout[n * chout + c] = reduce(plane) for the channel plane of `size` floats
// of every channel of every image: batches in turn, channels in a parallel
// loop.
template <typename Reduce>
void ForEachGlobalPlane(const float* din, float* dout, int num, int chout, int chin, int size,
                        Reduce reduce) {
  for (int n = 0; n < num; ++n) {
#pragma omp parallel for schedule(static)
    for (int c = 0; c < chout; ++c) {
      dout[static_cast<int64_t>(n) * chout + c] = reduce(din + PlaneOffset(n, chin, c, size));
    }
  }
}

// A zero row of win floats for the rows of an average window that lie
// outside the input.
class ZeroRow {
 public:
  // At least one float is requested, so a win of 0 does not ask for an empty block.
  explicit ZeroRow(int win) {
    const size_t bytes = sizeof(float) * static_cast<size_t>(std::max(win, 1));
    data_ = static_cast<float*>(TargetMalloc(TargetType::kARM, bytes));
    std::memset(data_, 0, bytes);
  }
  ~ZeroRow() { TargetFree(TargetType::kARM, data_, ""); }
  // The destructor frees data_, so a copy would free the same block twice.
  ZeroRow(const ZeroRow&) = delete;
  ZeroRow& operator=(const ZeroRow&) = delete;
  const float* data() const { return data_; }

 private:
  float* data_;
};

// 1 / count for a window of three rows or columns.
inline float ThirdFactor(int count) {
  // Counts below 2 all give 1, so a count of 0 never leads to a division by zero.
  return count >= 3 ? 0.33333334f : (count == 2 ? 0.5f : 1.0f);
}

// 1 / cells for a 2x2 window.
inline float QuarterFactor(int cells) { return cells >= 4 ? 0.25f : (cells >= 2 ? 0.5f : 1.0f); }

// Number of positions that [start, start + size) shares with [lo, hi), zero or negative when they
// are disjoint. With start 4, size 3, lo 0 and hi 6 it is min(7, 6) - max(4, 0) = 2.
inline int Overlap(int start, int size, int lo, int hi) {
  return std::min(start + size, hi) - std::max(start, lo);
}

// Lanes j to j + 3 of a followed by b, which is the row shifted by j floats. The index must be a
// compile-time constant, hence the template parameter.
template <int j>
inline float32x4_t Ext(float32x4_t a, float32x4_t b) {
  return vextq_f32(a, b, j);
}
// vextq_f32 takes an index of 0 to 3 only; a shift by four whole lanes is simply b.
template <>
inline float32x4_t Ext<4>(float32x4_t, float32x4_t b) {
  return b;
}

// The floats a vector block of four outputs reads from one row.
constexpr int BlockSpan(int k, int s) { return s == 1 ? k + 3 : (k == 3 ? 9 : 8); }

// taps[j] lane l = row[s * l + j], for the four outputs of a block.
template <int K, int S>
inline void LoadTaps(const float* row, float32x4_t* taps) {
  // With stride 1, tap j is the row shifted by j floats, so two neighbouring loads supply all
  // taps. For K = 3 the second load takes just row[4] and row[5], which keeps the read within the
  // six floats of BlockSpan.
  if constexpr (S == 1) {
    const float32x4_t v0 = vld1q_f32(row);
    // Three taps need two more floats, five need four.
    const float32x4_t v1 =
        K == 3 ? vcombine_f32(vld1_f32(row + 4), vdup_n_f32(0.0f)) : vld1q_f32(row + 4);
    taps[0] = v0;
    if constexpr (K > 1) taps[1] = Ext<1>(v0, v1);
    if constexpr (K > 2) taps[2] = Ext<2>(v0, v1);
    if constexpr (K > 3) taps[3] = Ext<3>(v0, v1);
    if constexpr (K > 4) taps[4] = Ext<4>(v0, v1);
  } else {
    // vld2q_f32 splits eight floats into even and odd positions, which are taps 0 and 1 at stride
    // 2. Tap 2 needs row[2], row[4], row[6] and row[8]: the even lanes moved by one, with the
    // ninth float appended.
    const float32x4x2_t v = vld2q_f32(row);
    taps[0] = v.val[0];
    if constexpr (K > 1) taps[1] = v.val[1];
    if constexpr (K > 2) taps[2] = Ext<1>(v.val[0], vdupq_n_f32(row[8]));
  }
}

// How the average divides: exclusive counts only cells inside the input, otherwise the trailing
// paddings extend the area that counts.
struct AvgOptions {
  bool exclusive;
  int pad_bottom;
  int pad_right;
};

// One channel plane of a fixed-window routine: kernel K, stride S, leading
// padding P. The first cnt blocks of four outputs of each row are computed
// with vectors, the rest one by one; both give the same sums.
template <int K, int S, int P, bool kMax>
void FixedWindowPlane(const float* in, float* out, int hin, int win, int hout, int wout, int cnt,
                      const AvgOptions& avg, const float* zero_row) {
  constexpr int kSpan = BlockSpan(K, S);
  // Vector blocks read only columns below win.
  const int fit = win + P - kSpan;
  // Block b starts at column 4 * S * b - P and reads kSpan floats, so the last start must not
  // exceed win - kSpan. For K = 3, S = 2, P = 1 and win = 16, fit is 8 and at most two blocks run,
  // the second reading columns 7 to 15. This also lifts a negative count to 0. The caller must
  // keep 4 * cnt within wout, which is not checked here.
  cnt = std::max(0, std::min(cnt, fit >= 0 ? fit / (4 * S) + 1 : 0));
  // The value of a padded column must not change the result: the lowest finite float for max, zero
  // for a sum.
  const float pad = kMax ? -FLT_MAX : 0.0f;
  for (int h = 0; h < hout; ++h) {
    float* orow = out + static_cast<int64_t>(h) * wout;
    const int r0 = S * h - P;
    const int rlo = std::max(r0, 0);
    const int rhi = std::min(r0 + K, hin);
    // The window has no input row at all, for example when r0 is hin or more. Leaving here also
    // guarantees that rlo is a valid row below.
    if (rlo >= rhi) {
      std::fill(orow, orow + wout, 0.0f);
      continue;
    }
    // Rows outside the input: another row of the window for max, the zero
    // row for average.
    const float* rows[K];
    for (int i = 0; i < K; ++i) {
      const int r = r0 + i;
      const bool inside = r >= 0 && r < hin;
      const int src = inside ? r : rlo;
      // Repeating row rlo cannot change a maximum, since that row is in the window anyway. A sum
      // would count it twice, so the average reads zeros instead.
      rows[i] = (inside || kMax) ? in + static_cast<int64_t>(src) * win : zero_row;
    }
    // For K = 3, r0 = 3, hin = 5 and pad_bottom = 1, the exclusive count is 5 - 3 = 2 rows, while
    // the inclusive one is min(6, 6) - 3 = 3.
    const int row_count = avg.exclusive ? rhi - rlo : Overlap(r0, K, -P, hin + avg.pad_bottom);
    // For K = 2 the factor stays 1 because QuarterFactor later takes rows times columns in one
    // step.
    const float row_factor = K == 3 ? ThirdFactor(row_count) : 1.0f;

    for (int b = 0; b < cnt; ++b) {
      const int c0 = 4 * S * b - P;
      float32x4_t acc = vdupq_n_f32(0.0f);
      for (int i = 0; i < K; ++i) {
        // The first block of a padded form reads the padding from a copy.
        float edge[kSpan];
        const float* src = edge;
        // Only block 0 can start left of the input, as P is at most 2 and later blocks start at
        // least four columns further on. The copy avoids reading before the row.
        if (c0 < 0) {
          for (int j = 0; j < kSpan; ++j) edge[j] = c0 + j < 0 ? pad : rows[i][c0 + j];
        } else {
          src = rows[i] + c0;
        }
        float32x4_t taps[K];
        LoadTaps<K, S>(src, taps);
        for (int j = 0; j < K; ++j) {
          if (kMax) {
            // The first tap replaces acc instead of being compared with it; otherwise the initial
            // zeros would win over a window of negative values.
            acc = (i == 0 && j == 0) ? taps[0] : vmaxq_f32(acc, taps[j]);
          } else {
            acc = vaddq_f32(acc, taps[j]);
          }
        }
      }
      if (!kMax) {
        float scale[4];
        for (int l = 0; l < 4; ++l) {
          // Only the leading side needs a test, because the limit on cnt keeps vector blocks off
          // the right edge. With P = 1, just lane 0 of block 0 is padded, and it has K - 1 columns
          // inside the input.
          const bool padded = c0 + S * l < 0;
          if constexpr (K == 2) {
            const int cols = (padded && avg.exclusive) ? 1 : 2;
            scale[l] = QuarterFactor(row_count * cols);
          } else {
            // A padded lane has two real columns of three, so exclusive averaging divides by 2 and
            // inclusive averaging by 3.
            scale[l] = !padded ? row_factor * 0.33333334f
                               : (avg.exclusive ? row_factor / 2.0f : row_factor / 3.0f);
          }
        }
        acc = vmulq_f32(acc, vld1q_f32(scale));
      }
      vst1q_f32(orow + 4 * b, acc);
    }

    // Finishes the row from the first output no block covered. Here the window is clipped to the
    // input columns, so it may hang over either edge.
    for (int w = 4 * cnt; w < wout; ++w) {
      const int c = S * w - P;
      const int clo = std::max(c, 0);
      const int chi = std::min(c + K, win);
      if (clo >= chi) {
        orow[w] = 0.0f;
        continue;
      }
      if (kMax) {
        // clo lies inside the input, so the maximum starts from a real cell and works for negative
        // values too.
        float v = rows[0][clo];
        for (int i = 0; i < K; ++i) {
          for (int x = clo; x < chi; ++x) v = std::max(v, rows[i][x]);
        }
        orow[w] = v;
      } else {
        float sum = 0.0f;
        for (int i = 0; i < K; ++i) {
          for (int x = clo; x < chi; ++x) sum += rows[i][x];
        }
        float scale;
        if constexpr (K == 2) {
          // Unlike the vector lanes, these windows can cross the right edge, so inclusive
          // averaging has to count pad_right. With c = 4, K = 3, P = 0, win = 6 and pad_right = 1,
          // a three-wide window has two columns inside but counts three.
          const int cols = avg.exclusive ? chi - clo : Overlap(c, K, -P, win + avg.pad_right);
          scale = QuarterFactor(row_count * cols);
        } else {
          scale = avg.exclusive ? row_factor / static_cast<float>(chi - clo)
                                : row_factor * ThirdFactor(Overlap(c, K, -P, win + avg.pad_right));
        }
        orow[w] = sum * scale;
      }
    }
  }
}

// paddings[index] of a run whose paddings have their four entries.
int TrailingPad(const PoolingArgs& args, int index) {
  // Callers read the paddings through this before their parallel loop starts, so a short vector is
  // reported before any plane is touched.
  CHECK_GE(args.paddings.size(), 4u) << "pooling paddings need four entries";
  return args.paddings[index];
}

template <int K, int S, int P>
void FixedWindowMax(const float* din, float* dout, const PoolingArgs& args, int cnt) {
  const int num = args.num, chout = args.chout, hout = args.hout, wout = args.wout;
  const int chin = args.chin, hin = args.hin, win = args.win;
  const int pad_bottom = TrailingPad(args, 1), pad_right = TrailingPad(args, 3);
  // In the max instantiation these options feed only factors that are never applied, and the null
  // zero row is never selected.
  const AvgOptions unused{false, pad_bottom, pad_right};
  ForEachPlane(din, dout, num, chout, hout, wout, chin, hin, win, [&](const float* in, float* out) {
    FixedWindowPlane<K, S, P, true>(in, out, hin, win, hout, wout, cnt, unused, nullptr);
  });
}

template <int K, int S, int P>
void FixedWindowAvg(const float* din, float* dout, const PoolingArgs& args, int cnt) {
  const int num = args.num, chout = args.chout, hout = args.hout, wout = args.wout;
  const int chin = args.chin, hin = args.hin, win = args.win;
  const int pad_bottom = TrailingPad(args, 1), pad_right = TrailingPad(args, 3);
  const bool exclusive = args.exclusive;
  // One row serves all threads, since it is only read. It must outlive ForEachPlane, whose lambda
  // holds a pointer into it.
  const ZeroRow zero(win);
  const AvgOptions avg{exclusive, pad_bottom, pad_right};
  const float* zero_row = zero.data();
  ForEachPlane(din, dout, num, chout, hout, wout, chin, hin, win, [&](const float* in, float* out) {
    FixedWindowPlane<K, S, P, false>(in, out, hin, win, hout, wout, cnt, avg, zero_row);
  });
}

// wout / 4 blocks, one less when wout is a multiple of 4 and `drop` holds.
inline int Blocks(int wout, bool drop) { return wout / 4 - ((wout % 4 == 0 && drop) ? 1 : 0); }

// For wout 8 and win 17, 8 * 2 + 3 = 19 exceeds 17, so one block runs instead of two.
inline int Blocks3x3s2p0(int wout, int win) { return Blocks(wout, 8 * (wout / 4) + 3 > win); }

// Square kernel and stride, leading paddings equal, trailing ones at most 1.
bool SquareForm(const std::vector<int>& k, const std::vector<int>& s, const std::vector<int>& p) {
  return p[0] == p[2] && p[1] <= 1 && p[3] < 2 && k[0] == k[1] && s[0] == s[1];
}

// Compares the entries with each other only; callers that need zero paddings must test one entry
// as well.
bool EqualPads(const std::vector<int>& p) { return p[0] == p[1] && p[1] == p[2] && p[2] == p[3]; }

bool IsMax(const std::string& type) { return type == "max"; }
bool IsAvg(const std::string& type) { return type == "avg"; }

[[noreturn]] void UnsupportedType(const std::string& type) {
  // The [[noreturn]] promise holds only as long as the fatal log ends the run, since returning
  // from such a function is undefined.
  LOG(FATAL) << "unsupported pooling type: " << type;
}

}  // namespace

void pooling_basic(const float* din, float* dout, const PoolingArgs& args) {
  const int num = args.num, chout = args.chout, hout = args.hout, wout = args.wout;
  const int chin = args.chin, hin = args.hin, win = args.win;
  const std::vector<int>& ksize = args.ksize;
  const std::vector<int>& strides = args.strides;
  const std::vector<int>& paddings = args.paddings;
  const std::string& pooling_type = args.pooling_type;
  const bool global_pooling = args.global_pooling, exclusive = args.exclusive;
  const bool adaptive = args.adaptive;
  const int64_t total = static_cast<int64_t>(num) * chout * hout * wout;
  // Windows without input cells are skipped further down and rely on this fill for their 0.
  std::fill(dout, dout + total, 0.0f);
  const bool is_max = IsMax(pooling_type);
  if (!is_max && !IsAvg(pooling_type)) UnsupportedType(pooling_type);
  const int size = hin * win;

  if (global_pooling) {
    ForEachGlobalPlane(din, dout, num, chout, chin, size, [&](const float* plane) {
      if (size == 0) return 0.0f;
      float v;
      if (is_max) {
        v = plane[0];
        for (int i = 1; i < size; ++i) v = std::max(v, plane[i]);
      } else {
        v = 0.0f;
        for (int i = 0; i < size; ++i) v += plane[i];
        v *= 1.0f / static_cast<float>(size);
      }
      return v;
    });
    // ksize, strides and paddings are indexed only after this point, so a global run may leave
    // them empty.
    return;
  }

  const int kh = ksize[0], kw = ksize[1];
  const int sh = strides[0], sw = strides[1];
  const int top = paddings[0], left = paddings[2];
  for (int n = 0; n < num; ++n) {
#pragma omp parallel for schedule(static)
    for (int c = 0; c < chin; ++c) {
      const float* plane = din + PlaneOffset(n, chin, c, size);
      float* oplane = dout + PlaneOffset(n, chout, c, hout * wout);
      for (int ph = 0; ph < hout; ++ph) {
        int hstart, hend;
        if (adaptive) {
          // Adaptive windows split the input evenly, rounding outwards. With hin 5 and hout 3 they
          // cover rows 0-1, 1-3 and 3-4, so neighbours may share rows. The cast to double before
          // the division keeps the fraction that floor and ceil need.
          hstart = static_cast<int>(std::floor(static_cast<double>(ph * hin) / hout));
          hend = static_cast<int>(std::ceil(static_cast<double>((ph + 1) * hin) / hout));
        } else {
          // Both ends are clipped to the input, so the loops below never touch padding; padding
          // matters only to the divisor.
          hstart = std::max(ph * sh - top, 0);
          hend = std::min(ph * sh - top + kh, hin);
        }
        for (int pw = 0; pw < wout; ++pw) {
          int wstart, wend;
          if (adaptive) {
            wstart = static_cast<int>(std::floor(static_cast<double>(pw * win) / wout));
            wend = static_cast<int>(std::ceil(static_cast<double>((pw + 1) * win) / wout));
          } else {
            wstart = std::max(pw * sw - left, 0);
            wend = std::min(pw * sw - left + kw, win);
          }
          if (hend <= hstart || wend <= wstart) continue;  // stays 0
          // v starts from the window's first cell, and `first` makes the loop skip that cell so an
          // average does not add it twice.
          float v = plane[static_cast<int64_t>(hstart) * win + wstart];
          bool first = true;
          for (int h = hstart; h < hend; ++h) {
            for (int w = wstart; w < wend; ++w) {
              const float x = plane[static_cast<int64_t>(h) * win + w];
              if (first) {
                first = false;
              } else {
                v = is_max ? std::max(v, x) : v + x;
              }
            }
          }
          if (!is_max) {
            int divisor;
            if (exclusive) {
              divisor = std::max((hend - hstart) * (wend - wstart), 1);
            } else if (!adaptive) {
              // The window's cells inside the padded input, whose far edges
              // this routine extends by the leading paddings (rows -top to
              // hin + top), never more than the window.
              const int h0 = ph * sh - top, w0 = pw * sw - left;
              // With kw 3, sw 2, left 0 and win 6, the window at pw = 2 starts at column 4 and
              // counts min(7, 6) - 4 = 2 columns.
              const int bh = std::min(h0 + kh, hin + top) - h0;
              const int bw = std::min(w0 + kw, win + left) - w0;
              divisor = std::max(bh * bw, 1);
            } else {
              int bh = kh, bw = kw;
              if (wend == win) {
                bw = std::min(wstart + kw, win + left) - wstart;
                if (wstart < left && wstart + kw > win + left) bw += left;
              }
              if (hend == hin) {
                bh = std::min(hstart + kh, hin + top) - hstart;
                if (hstart < top && hstart + kh > hin + top) bh += top;
              }
              divisor = bh * bw;
            }
            v /= static_cast<float>(divisor);
          }
          oplane[static_cast<int64_t>(ph) * wout + pw] = v;
        }
      }
    }
  }
}

void pooling_global_max(const float* din, float* dout, const PoolingArgs& args) {
  const int num = args.num, chout = args.chout, chin = args.chin, hin = args.hin, win = args.win;
  const int size = hin * win;
  const int blocks = size / 16;
  ForEachGlobalPlane(din, dout, num, chout, chin, size, [&](const float* plane) {
    // Four running maxima, one per lane, are merged after the blocks. Starting from 0 would be
    // wrong for a plane of negative values.
    float32x4_t acc = vdupq_n_f32(-FLT_MAX);
    for (int b = 0; b < blocks; ++b) {
      const float* p = plane + 16 * b;
      acc = vmaxq_f32(acc, vld1q_f32(p));
      acc = vmaxq_f32(acc, vld1q_f32(p + 4));
      acc = vmaxq_f32(acc, vld1q_f32(p + 8));
      acc = vmaxq_f32(acc, vld1q_f32(p + 12));
    }
    float lanes[4];
    vst1q_f32(lanes, acc);
    float v = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    // Cells beyond the last full group of 16: a 7x7 plane has three blocks and one cell left over.
    for (int i = 16 * blocks; i < size; ++i) v = std::max(v, plane[i]);
    return v;
  });
}

void pooling_global_avg(const float* din, float* dout, const PoolingArgs& args) {
  const int num = args.num, chout = args.chout, chin = args.chin, hin = args.hin, win = args.win;
  const int size = hin * win;
  const int blocks = size / 16;
  ForEachGlobalPlane(din, dout, num, chout, chin, size, [&](const float* plane) {
    float32x4_t acc = vdupq_n_f32(0.0f);
    for (int b = 0; b < blocks; ++b) {
      const float* p = plane + 16 * b;
      const float32x4_t q0 = vld1q_f32(p), q1 = vld1q_f32(p + 4);
      const float32x4_t q2 = vld1q_f32(p + 8), q3 = vld1q_f32(p + 12);
      // Each lane sums every fourth cell. Float addition depends on order, so the last bits can
      // differ from the cell-by-cell sum in pooling_basic.
      acc = vaddq_f32(vaddq_f32(vaddq_f32(acc, q0), q3), vaddq_f32(q1, q2));
    }
    float lanes[4];
    vst1q_f32(lanes, acc);
    float v = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    for (int i = 16 * blocks; i < size; ++i) v += plane[i];
    return v / static_cast<float>(size);
  });
}

void pooling1x1s2p0_max(const float* din, float* dout, const PoolingArgs& args) {
  // For wout 8 and win 15, Blocks gives 2, but the second block would load columns 8 to 15, so
  // FixedWindowPlane trims the count to 1.
  FixedWindowMax<1, 2, 0>(din, dout, args, Blocks(args.wout, args.win != 2 * args.wout - 1));
}

void pooling2x2s2p0_max(const float* din, float* dout, const PoolingArgs& args) {
  // When win is exactly 2 * wout, the blocks tile the row: wout 8 and win 16 give two blocks of
  // eight columns. Otherwise a final full block is left to the scalar loop.
  FixedWindowMax<2, 2, 0>(din, dout, args, Blocks(args.wout, args.win != 2 * args.wout));
}

void pooling2x2s2p0_avg(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowAvg<2, 2, 0>(din, dout, args, Blocks(args.wout, args.win != 2 * args.wout));
}

void pooling2x2s2p1_max(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowMax<2, 2, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling2x2s2p1_avg(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowAvg<2, 2, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s1p1_max(const float* din, float* dout, const PoolingArgs& args) {
  // For wout and win of 8, a second block would read columns 3 to 8, one past the row, so outputs
  // 4 to 7 are computed one by one.
  FixedWindowMax<3, 1, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s1p1_avg(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowAvg<3, 1, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s1p0_max(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowMax<3, 1, 0>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s1p0_avg(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowAvg<3, 1, 0>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s2p1_max(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowMax<3, 2, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s2p1_avg(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowAvg<3, 2, 1>(din, dout, args, Blocks(args.wout, true));
}

void pooling3x3s2p0_max(const float* din, float* dout, const PoolingArgs& args) {
  FixedWindowMax<3, 2, 0>(din, dout, args, Blocks3x3s2p0(args.wout, args.win));
}

void pooling3x3s2p0_avg(const float* din, float* dout, const PoolingArgs& args) {
  // Takes one block fewer than the max form; the outer max covers rows too short to have a block
  // to give up.
  FixedWindowAvg<3, 2, 0>(din, dout, args, std::max(Blocks3x3s2p0(args.wout, args.win) - 1, 0));
}

void pooling5x5s1p2_max(const float* din, float* dout, const PoolingArgs& args) {
  // Leaves at least the last four outputs to the scalar loop when wout is 4 or more: wout 12 gives
  // two blocks. Shorter rows get none.
  FixedWindowMax<5, 1, 2>(din, dout, args, std::max((args.wout - 4) / 4, 0));
}

namespace {

using PoolingFn = void (*)(const float*, float*, const PoolingArgs&);
enum PoolingWindow { kAnyWindow, kGlobal, kFixed };
// kAnyPool never equals the type a run asks for, so the fallback row is passed over in the scan
// and reached by the final return instead.
enum PoolingType { kAnyPool, kMaxPool, kAvgPool };
enum PoolingFit { kNoFit, kWideSquare, kEqualSquare, kEqualPads };

// One table entry per routine. kernel, stride and pad are compared only for kFixed rows; the
// others carry zeros there.
struct PoolingRow {
  PoolingRoutine routine;
  const char* name;
  PoolingFn fn;
  PoolingWindow window;
  PoolingType type;
  int kernel, stride, pad;
  PoolingFit fit;
};

// The enum expands from the same list, so a routine's enum value is also its index here, which
// RowOf depends on.
constexpr PoolingRow kRows[] = {
#define MORVIK_POOLING_ROW(routine, fn, window, type, kernel, stride, pad, fit) \
  {PoolingRoutine::routine, #fn, fn, window, type, kernel, stride, pad, fit},
    MORVIK_POOLING_ROUTINES(MORVIK_POOLING_ROW)
#undef MORVIK_POOLING_ROW
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kPoolingRoutineCount, "one row per routine");

const PoolingRow& RowOf(PoolingRoutine routine) {
  const int i = static_cast<int>(routine);
  // Catches values cast from integers outside the enum before they index the table.
  CHECK(i >= 0 && i < kPoolingRoutineCount) << "unknown pooling routine " << i;
  return kRows[i];
}

// Indexes the vectors without checking them, so it must run after pooling_runs_global has verified
// their sizes.
bool Fits(PoolingFit fit, const PoolingArgs& a) {
  const std::vector<int>& k = a.ksize;
  const std::vector<int>& s = a.strides;
  const std::vector<int>& p = a.paddings;
  // Strictly larger in both directions: an unpadded 3x3 kernel on a 3x10 input fails here and goes
  // to pooling_basic.
  const bool smaller = a.hin > k[0] && a.win > k[1];
  switch (fit) {
    case kWideSquare:
      return a.win >= 9 && SquareForm(k, s, p) && smaller;
    case kEqualSquare:
      return EqualPads(p) && SquareForm(k, s, p) && smaller;
    case kEqualPads:
      return EqualPads(p) && k[0] == k[1] && s[0] == s[1];
    default:
      return true;
  }
}

}  // namespace

// The name is a string literal from the table, so callers must not free it.
const char* pooling_routine_name(PoolingRoutine routine) { return RowOf(routine).name; }

bool pooling_runs_global(const PoolingArgs& args) {
  // The flag and the adaptive test come before the size checks, so such runs need not fill the
  // vectors.
  if (args.global_pooling) return true;
  if (args.adaptive) return false;
  const std::vector<int>& ksize = args.ksize;
  const std::vector<int>& paddings = args.paddings;
  CHECK_GE(ksize.size(), 2u) << "pooling ksize needs two entries";
  CHECK_GE(args.strides.size(), 2u) << "pooling strides need two entries";
  CHECK_GE(paddings.size(), 4u) << "pooling paddings need four entries";
  // Equal paddings with the first one 0 mean no padding at all. SquareForm also demands a square
  // kernel and equal strides, so a 3x5 kernel covering a 3x5 input does not count as global.
  return paddings[0] == 0 && args.hin == ksize[0] && args.win == ksize[1] && EqualPads(paddings) &&
         SquareForm(ksize, args.strides, paddings);
}

PoolingRoutine choose_pooling_routine(const PoolingArgs& args) {
  const bool is_max = IsMax(args.pooling_type);
  const bool is_avg = IsAvg(args.pooling_type);
  // Returns before pooling_runs_global, so these runs skip its size checks.
  if (args.adaptive || (!is_max && !is_avg)) return PoolingRoutine::kBasic;
  const PoolingType type = is_max ? kMaxPool : kAvgPool;
  const bool global = pooling_runs_global(args);
  for (const PoolingRow& row : kRows) {
    if (row.type != type) continue;
    if (row.window == kGlobal && global) return row.routine;
    // The !global test must precede the indexing: a run flagged global_pooling returns from
    // pooling_runs_global without its vectors being checked.
    if (row.window == kFixed && !global && args.ksize[0] == row.kernel &&
        args.strides[0] == row.stride && args.paddings[0] == row.pad && Fits(row.fit, args)) {
      return row.routine;
    }
  }
  return PoolingRoutine::kBasic;
}

void run_pooling_routine(PoolingRoutine routine, const float* din, float* dout,
                         const PoolingArgs& args) {
  // Nothing here verifies that the routine suits the run. The fixed forms take kernel, stride and
  // leading padding from their template arguments and ignore those in args, so pass the routine
  // chosen for the same arguments.
  RowOf(routine).fn(din, dout, args);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
