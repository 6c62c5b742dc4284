/*
 * Pads 4-D float tensors by treating both layouts as a series of independent images made of
 * pixels. Pad2d validates the arguments, maps NCHW planes or NHWC images onto one PadGeometry, and
 * turns the mode into a template argument. PadImages then spreads the images over threads, and
 * PadImage builds each one. Within an image the order matters: input rows are copied first, their
 * side pads are taken from the copied pixels, and the top and bottom rows are copied from those
 * finished rows.
 */
#include "backends/arm/math/pad/pad2d.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/neon.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// These values are compared directly with the integer mode that callers pass, so renumbering them
// changes the interface.
enum PadMode { kConstant = 0, kReflect = 1, kEdge = 2 };

// Extents and pads of one image, counted in pixels. For NCHW a pixel is a single float and each
// channel plane is its own image; for NHWC a pixel holds all the channels.
struct PadGeometry {
  int in_h, in_w, channels;  // channels: floats per pixel
  int top, bottom, left, right;
  int out_h() const { return in_h + top + bottom; }
  int out_w() const { return in_w + left + right; }
};

void Fill(float* dst, int64_t count, float value) {
  const float32x4_t v = vdupq_n_f32(value);
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    vst1q_f32(dst + i, v);
    vst1q_f32(dst + i + 4, v);
  }
  for (; i < count; ++i) dst[i] = value;
}

// Source and destination are in the same output row, so `from` must already be written and differ
// from `to`, as memcpy does not allow overlap.
inline void CopyPixel(float* row, int to, int from, int channels) {
  std::memcpy(row + static_cast<int64_t>(to) * channels,
              row + static_cast<int64_t>(from) * channels, sizeof(float) * channels);
}

// One image of out_h x out_w pixels of `channels` floats: the input rows with
// their side pads first, then the pad rows, built from rows already written.
template <int kMode>
void PadImage(const float* in, float* out, const PadGeometry& g, float value) {
  const int64_t in_row = static_cast<int64_t>(g.in_w) * g.channels;
  const int64_t out_row = static_cast<int64_t>(g.out_w()) * g.channels;
  const int first = g.left, last = g.left + g.in_w - 1;  // pixels of the input row
  for (int y = 0; y < g.in_h; ++y) {
    float* row = out + (g.top + y) * out_row;
    // The input goes in before the side pads because the reflect and edge loops below read from
    // this row, not from `in`.
    std::memcpy(row + static_cast<int64_t>(first) * g.channels, in + y * in_row,
                sizeof(float) * in_row);
    if (kMode == kConstant) {
      Fill(row, static_cast<int64_t>(g.left) * g.channels, value);
      // With in_w = 0, last + 1 equals left, so the two fills still meet and cover the whole row.
      Fill(row + (last + 1) * static_cast<int64_t>(g.channels),
           static_cast<int64_t>(g.right) * g.channels, value);
      continue;
    }
    // With input a b c d and left = right = 2, first is 2 and last is 5. Reflect copies pixel 3 to
    // 1 and 4 to 0, then 4 to 6 and 3 to 7, giving c b a b c d c b. Edge gives a a a b c d d d.
    for (int j = 1; j <= g.left; ++j) {
      CopyPixel(row, first - j, kMode == kEdge ? first : first + j, g.channels);
    }
    for (int j = 1; j <= g.right; ++j) {
      CopyPixel(row, last + j, kMode == kEdge ? last : last - j, g.channels);
    }
  }
  // Copies whole output rows, side pads included, which is how the corners get their values in
  // reflect and edge modes.
  auto copy_row = [out, out_row](int to, int from) {
    std::memcpy(out + to * out_row, out + from * out_row, sizeof(float) * out_row);
  };
  for (int k = 0; k < g.bottom; ++k) {
    const int y = g.top + g.in_h + k;
    if (kMode == kConstant) {
      Fill(out + y * out_row, out_row, value);
    } else {
      // With top = 2 and in_h = 4, the input occupies rows 2 to 5. Reflect fills row 6 from row 4
      // and row 7 from row 3, skipping the border row 5.
      copy_row(y, kMode == kEdge ? g.top + g.in_h - 1 : g.top + g.in_h - 2 - k);
    }
  }
  for (int k = 0; k < g.top; ++k) {
    if (kMode == kConstant) {
      Fill(out + k * out_row, out_row, value);
    } else {
      // Mirrors about row top: with top = 2, row 0 comes from row 4 and row 1 from row 3. Because
      // top is below in_h, the source is an input row, never a pad row.
      copy_row(k, kMode == kEdge ? g.top : 2 * g.top - k);
    }
  }
}

template <int kMode>
void PadImages(const float* in, float* out, int images, const PadGeometry& g, float value) {
  const int64_t in_size = static_cast<int64_t>(g.in_h) * g.in_w * g.channels;
  const int64_t out_size = static_cast<int64_t>(g.out_h()) * g.out_w() * g.channels;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < images; ++i) {
    PadImage<kMode>(in + i * in_size, out + i * out_size, g, value);
  }
}

// Checks the arguments against both shapes and pads; `h`, `w` and `c` are
// the dims holding height, width and channels.
void Pad2d(const TensorZent* input, TensorZent* output, int mode, const std::vector<int>& pad_h,
           const std::vector<int>& pad_w, float pad_value, int h, int w, int c, bool nhwc) {
  const DDim& in_dims = input->dims();
  const DDim& out_dims = output->dims();
  CHECK_EQ(in_dims.size(), 4u) << "pad2d needs a 4-D input, got " << in_dims;
  CHECK_EQ(out_dims.size(), 4u) << "pad2d needs a 4-D output, got " << out_dims;
  CHECK_EQ(pad_h.size(), 2u) << "pad2d needs two height paddings";
  CHECK_EQ(pad_w.size(), 2u) << "pad2d needs two width paddings";
  PadGeometry g{};
  g.top = pad_h[0];
  g.bottom = pad_h[1];
  g.left = pad_w[0];
  g.right = pad_w[1];
  CHECK(g.top >= 0 && g.bottom >= 0 && g.left >= 0 && g.right >= 0)
      << "pad2d paddings must not be negative: {" << g.top << ", " << g.bottom << ", " << g.left
      << ", " << g.right << "}";
  CHECK(out_dims[0] == in_dims[0] && out_dims[c] == in_dims[c] &&
        out_dims[h] == in_dims[h] + g.top + g.bottom &&
        out_dims[w] == in_dims[w] + g.left + g.right)
      << "pad2d output " << out_dims << " is not the input " << in_dims << " with the paddings";
  for (size_t i = 0; i < 4; ++i) {
    CHECK_GE(in_dims[i], 0) << "pad2d input with a negative extent " << in_dims;
  }
  // Bounds the values before they are narrowed to int below. The product of batch and channels
  // matters because it becomes the image count for NCHW.
  CHECK(in_dims[h] + g.top + g.bottom <= INT32_MAX && in_dims[w] + g.left + g.right <= INT32_MAX &&
        in_dims[0] * in_dims[c] <= INT32_MAX)
      << "pad2d extents out of range: " << out_dims;
  g.in_h = static_cast<int>(in_dims[h]);
  g.in_w = static_cast<int>(in_dims[w]);
  const int n = static_cast<int>(in_dims[0]);
  const int channels = static_cast<int>(in_dims[c]);
  g.channels = nhwc ? channels : 1;
  // A batch of 2 with 3 channels becomes 6 images of one-float pixels in NCHW, or 2 images of
  // three-float pixels in NHWC.
  const int images = nhwc ? n : n * channels;
  // Tests the output, not the input: constant mode can pad an input of height 0 into a non-empty
  // output filled with pad_value.
  const bool empty = output->numel() == 0;
  if (mode == kReflect) {
    // Reflection skips the border element, so a pad of 2 needs an extent of at least 3.
    CHECK(empty || (g.top < g.in_h && g.bottom < g.in_h && g.left < g.in_w && g.right < g.in_w))
        << "pad2d reflect paddings must be below the input extents " << in_dims;
  } else if (mode == kEdge) {
    CHECK(empty || (g.in_h > 0 && g.in_w > 0)) << "pad2d edge mode of an empty input " << in_dims;
  } else if (mode != kConstant) {
    LOG(FATAL) << "ERROR: unknown pad mode " << mode;
  }

  float* out = output->mutable_data<float>();
  const float* in = input->data<float>();
  if (empty) return;
  // Any other mode was fatal above, so the last branch can only be edge. pad_value has an effect
  // only in constant mode.
  if (mode == kConstant) {
    PadImages<kConstant>(in, out, images, g, pad_value);
  } else if (mode == kReflect) {
    PadImages<kReflect>(in, out, images, g, pad_value);
  } else {
    PadImages<kEdge>(in, out, images, g, pad_value);
  }
}

}  // namespace

// The trailing arguments give the positions of height, width and channels in NCHW dims: 2, 3 and
// 1.
void pad2d_func(const TensorZent* input, TensorZent* output, int mode, std::vector<int> pad_h,
                std::vector<int> pad_w, float pad_value) {
  Pad2d(input, output, mode, pad_h, pad_w, pad_value, 2, 3, 1, false);
}

// Same path with NHWC positions 1, 2 and 3; the final flag makes whole pixels move together.
void pad2d_func_nhwc(const TensorZent* input, TensorZent* output, int mode, std::vector<int> pad_h,
                     std::vector<int> pad_w, float pad_value) {
  Pad2d(input, output, mode, pad_h, pad_w, pad_value, 1, 2, 3, true);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
