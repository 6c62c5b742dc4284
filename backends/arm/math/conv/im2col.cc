/*
 * Expands input planes into the column matrix a convolution multiplies its filter with. Dispatch
 * sends square, evenly padded, undilated windows of stride 1 or 2 to Runs and the rest to General,
 * which computes every index singly on the calling thread. Runs finds once per kernel position
 * which output columns fall inside the input row, then writes each row as zeros, a copied run and
 * zeros. Its units of work write separate rows of the matrix, so the threads need no locking on
 * the output. The _s1 and _s2 entries go straight to Runs.
 */
#include "backends/arm/math/conv/im2col.h"

#include <omp.h>

#include <algorithm>

#include "backends/arm/math/common/owned_units.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// The entry macro fills this by position and all members are int, so a changed order would still
// compile and mix up the parameters.
struct Geometry {
  int channels, height, width, kernel_h, kernel_w, pad_top, pad_bottom, pad_left, pad_right,
      stride_h, stride_w, dilation_h, dilation_w;
  int out_h() const {
    return im2col_out_size(height, pad_top, pad_bottom, kernel_h, stride_h, dilation_h);
  }
  int out_w() const {
    return im2col_out_size(width, pad_left, pad_right, kernel_w, stride_w, dilation_w);
  }
};

template <typename T>
void General(const T* im, const Geometry& g, T* col) {
  const int oh = g.out_h();
  const int ow = g.out_w();
  // A window larger than the padded input can give no output; leaving here keeps the column buffer
  // untouched.
  if (oh <= 0 || ow <= 0) return;
  const int64_t plane = static_cast<int64_t>(g.height) * g.width;
  T* out = col;
  for (int c = 0; c < g.channels; ++c) {
    const T* in = im + c * plane;
    for (int kh = 0; kh < g.kernel_h; ++kh) {
      for (int kw = 0; kw < g.kernel_w; ++kw) {
        for (int oy = 0; oy < oh; ++oy) {
          const int iy = oy * g.stride_h - g.pad_top + kh * g.dilation_h;
          if (iy < 0 || iy >= g.height) {
            std::fill(out, out + ow, T(0));
            // The output pointer only moves forward, so a skipped input row must still advance it
            // by a full output row.
            out += ow;
            continue;
          }
          const T* row = in + static_cast<int64_t>(iy) * g.width;
          for (int ox = 0; ox < ow; ++ox) {
            const int ix = ox * g.stride_w - g.pad_left + kw * g.dilation_w;
            *out++ = ix >= 0 && ix < g.width ? row[ix] : T(0);
          }
        }
      }
    }
  }
}

// Runs are short (a few values on late layers): plain loops, no library
// calls.
template <typename T>
inline void Zeros(T* out, int n) {
  for (int j = 0; j < n; ++j) out[j] = T(0);
}

// out[j] = row[j * kStep] for j in [0, n); row has `avail` readable values.
template <int kStep, typename T>
inline void CopyRun(const T* row, int n, int /*avail*/, T* out) {
  for (int j = 0; j < n; ++j) out[j] = row[j * kStep];
}
template <>
inline void CopyRun<1, float>(const float* row, int n, int /*avail*/, float* out) {
  // Reads exactly n values, four at a time and then singly, so the available length does not
  // matter here.
  int j = 0;
  for (; j + 4 <= n; j += 4) vst1q_f32(out + j, vld1q_f32(row + j));
  for (; j < n; ++j) out[j] = row[j];
}
template <>
inline void CopyRun<2, float>(const float* row, int n, int avail, float* out) {
  int j = 0;
  // vld2q reads 8 values for 4 results: only while the 8th is in the row.
  for (; j + 4 <= n && 2 * j + 8 <= avail; j += 4) vst1q_f32(out + j, vld2q_f32(row + 2 * j).val[0]);
  // Takes the leftovers and also a last group of four near the row end: with n = 4 and 7 readable
  // values, the vector load would touch an eighth, so row[0], row[2], row[4] and row[6] are read
  // singly.
  for (; j < n; ++j) out[j] = row[2 * j];
}

// Row by row: zeros, the run of valid input values, zeros.
template <typename T, int kStep>
void Runs(const T* im, const Geometry& g, T* col) {
  const int oh = g.out_h();
  const int ow = g.out_w();
  if (oh <= 0 || ow <= 0) return;
  const int64_t plane = static_cast<int64_t>(g.height) * g.width;
  const int64_t per_channel = static_cast<int64_t>(g.kernel_h) * g.kernel_w * oh * ow;
  // One unit per channel and kernel position, each a row of col: a few
  // input channels still fill the team evenly; claimed, so that a slower
  // core's rows go to the others.
  const int units = g.channels * g.kernel_h * g.kernel_w;
  // Capped so that no thread is started without a unit, and kept at 1 or more because num_threads
  // needs a positive value even when there are no channels.
  const int threads = std::max(1, std::min(omp_get_max_threads(), units));
  OwnedUnits claims(units, threads);
  const auto row = [&](int u) {
    // Undoes u = (c * kernel_h + kh) * kernel_w + kw. For a 3 x 3 kernel, u = 14 is channel 1, kh
    // = 4 % 3 = 1, kw = 2. The output position is derived from u alone, since units may run in any
    // order.
    const int c = u / (g.kernel_h * g.kernel_w), kh = u / g.kernel_w % g.kernel_h,
              kw = u % g.kernel_w;
    const T* in = im + c * plane;
    T* out = col + c * per_channel + (static_cast<int64_t>(kh) * g.kernel_w + kw) * oh * ow;
    // Output columns [lo, hi) read inside the row: 0 <= ox * kStep + off < width.
    const int off = kw * g.dilation_w - g.pad_left;
    // Both bounds are rounded-up divisions. With width 5, padding 1, kernel 3, step 2 and kw = 0,
    // off is -1 and ow is 3: hi = 7 / 2 = 3 and lo = 2 / 2 = 1, so column 0 is zero and columns 1
    // and 2 read inputs 1 and 3.
    int hi = g.width - off <= 0 ? 0 : (g.width - off + kStep - 1) / kStep;
    hi = std::min(hi, ow);
    // Limiting lo to hi keeps the run length from going negative and the leading zeros inside the
    // output row when padding covers the whole row.
    const int lo = std::min(off >= 0 ? 0 : (-off + kStep - 1) / kStep, hi);
    for (int oy = 0; oy < oh; ++oy, out += ow) {
      const int iy = oy * g.stride_h - g.pad_top + kh * g.dilation_h;
      if (iy < 0 || iy >= g.height) {
        Zeros(out, ow);
        continue;
      }
      Zeros(out, lo);
      const int first = lo * kStep + off;
      CopyRun<kStep>(in + static_cast<int64_t>(iy) * g.width + first, hi - lo, g.width - first,
                     out + lo);
      Zeros(out + hi, ow - hi);
    }
  };
#pragma omp parallel num_threads(threads)
  claims.Run(row);
}

template <typename T>
void Dispatch(const T* im, const Geometry& g, T* col) {
  // Runs itself accepts uneven padding, dilation and other kernel shapes; this test is narrower
  // than what it can handle. Only stride_w has to match its step.
  const bool square = g.pad_top == g.pad_bottom && g.pad_bottom == g.pad_left &&
                      g.pad_left == g.pad_right && g.stride_h == g.stride_w &&
                      g.kernel_h == g.kernel_w && g.dilation_h == 1 && g.dilation_w == 1;
  if (square && g.stride_w == 1) {
    Runs<T, 1>(im, g, col);
  } else if (square && g.stride_w == 2) {
    Runs<T, 2>(im, g, col);
  } else {
    General(im, g, col);
  }
}

}  // namespace

#define MORVIK_IM2COL_ENTRY(name, T, body)                                                    \
  void name(const T* data_im, int channels, int height, int width, int kernel_h, int kernel_w, \
            int pad_top, int pad_bottom, int pad_left, int pad_right, int stride_h,            \
            int stride_w, int dilation_h, int dilation_w, T* data_col) {                       \
    const Geometry g{channels,  height,     width,    kernel_h,   kernel_w,                    \
                     pad_top,   pad_bottom, pad_left, pad_right,  stride_h,                    \
                     stride_w,  dilation_h, dilation_w};                                       \
    body(data_im, g, data_col);                                                                \
  }

// The parentheses around the Runs arguments below keep the preprocessor from splitting them at the
// template's comma.
MORVIK_IM2COL_ENTRY(im2col, float, Dispatch)
MORVIK_IM2COL_ENTRY(im2col, int8_t, Dispatch)
MORVIK_IM2COL_ENTRY(im2col_s1, float, (Runs<float, 1>))
MORVIK_IM2COL_ENTRY(im2col_s1, int8_t, (Runs<int8_t, 1>))
MORVIK_IM2COL_ENTRY(im2col_s2, float, (Runs<float, 2>))
MORVIK_IM2COL_ENTRY(im2col_s2, int8_t, (Runs<int8_t, 2>))
#undef MORVIK_IM2COL_ENTRY

}  // namespace zent
}  // namespace morvik
