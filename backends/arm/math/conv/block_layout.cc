/*
 * Moves convolution data between planar NCHW images and the band and block buffers that the
 * kernels work on. The packers split a band's columns once with SplitColumns, then fill each row
 * inside the image as left zeros, pixels and right zeros. The writers go the other way: they clip
 * the block to the image, find the destination row of each lane, then add the bias and apply the
 * activation while storing. No state survives a call, so concurrent calls need only separate
 * destination buffers.
 */
#include "backends/arm/math/conv/block_layout.h"

#include <algorithm>
#include <cstring>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/int8/int8_output.h"
#include "core/target_wrapper.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Columns [ws, we) of a band split into left padding, image columns
// starting at x0 and right padding; the three always add up to we - ws.
struct BandColumns {
  int pad_l;
  int valid;
  int pad_r;
  // Can lie at or beyond width when valid is 0, so it locates pixels only when valid is positive.
  int x0;
};

// With ws = -1, we = 5 and width = 3, the six columns become pad_l 1, valid 3 from x0 = 0, and
// pad_r 2. A band wholly left of the image, such as ws = -5, we = -2, is all left padding because
// pad_l is capped at the band's size; one wholly to the right is all right padding.
BandColumns SplitColumns(int ws, int we, int width) {
  const int size_w = we - ws;
  BandColumns c;
  c.x0 = std::max(ws, 0);
  c.pad_l = std::min(std::max(-ws, 0), size_w);
  c.valid = std::max(std::min(we, width) - c.x0, 0);
  c.pad_r = size_w - c.pad_l - c.valid;
  return c;
}

template <typename T>
void ZeroFill(T* p, int64_t n) {
  // The count is signed, so an empty or negative width means no work; cast to size_t, a negative n
  // would become an enormous length.
  if (n > 0) std::memset(p, 0, static_cast<size_t>(n) * sizeof(T));
}

// `pixels` zero pixels of a c4 block: the few padding columns of a band
// row, in vector stores rather than a call.
inline void ZeroPixelsC4(float* p, int pixels) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int i = 0; i < pixels; ++i) vst1q_f32(p + 4 * i, zero);
}

// The part of a written block inside the image: rows [y0, y1), `count`
// columns from x0.
struct WriteWindow {
  // count is not clamped and turns zero or negative when the block misses the image sideways, so
  // empty() must be tested before the window is used.
  int y0, y1, x0, count;
  WriteWindow(int hs, int he, int ws, int we, int height, int width)
      : y0(std::max(hs, 0)),
        y1(std::min(he, height)),
        x0(std::max(ws, 0)),
        count(std::min(we, width) - std::max(ws, 0)) {}
  bool empty() const { return count <= 0 || y1 <= y0; }
};

// Destination rows of the L lanes of channels cs.. at image row y from
// column x0; lanes of channels at or beyond `channel` go to trash.
template <int L, typename T>
void DestinationRows(T* dout, int cs, int channel, int height, int width, int y, int x0, T* trash,
                     T* (&dst)[L]) {
  const int64_t plane = static_cast<int64_t>(height) * width;
  for (int k = 0; k < L; ++k) {
    // All missing lanes share one trash row, and every image row reuses it, so its contents mean
    // nothing afterwards. When all L lanes are real channels the pointer is not used, which lets
    // DirectCall pass null for its full blocks.
    dst[k] = cs + k < channel ? dout + (cs + k) * plane + static_cast<int64_t>(y) * width + x0
                              : trash;
  }
}

}  // namespace

// A false result implies that act is not null; the fatal messages in the writers rely on this when
// they read act->active_type.
bool float_writers_fuse(const FusedActivation* act) {
  if (act == nullptr || !act->has_active) return true;
  switch (act->active_type) {
    case ActivationType::kRelu:
    case ActivationType::kRelu6:
    case ActivationType::kLeakyRelu:
    case ActivationType::kHardSwish:
      return true;
    default:
      return false;
  }
}

namespace {

ActCode FloatWriterCode(const FusedActivation* act) {
  return act != nullptr ? MakeActCode(*act) : ActCode();
}

// Row-band packer of both element types.
template <typename T>
void PrepackRowBand(const T* din, T* dout, int hs, int he, int ws, int we, int channel, int width,
                    int height, const T* zero_ptr) {
  const int size_w = we - ws;
  if (size_w <= 0) return;
  const BandColumns col = SplitColumns(ws, we, width);
  const int64_t plane = static_cast<int64_t>(width) * height;
  for (int y = hs; y < he; ++y) {
    const bool inside = y >= 0 && y < height;
    for (int c = 0; c < channel; ++c) {
      // Channels alternate within a row: with hs = -1, three channels and size_w = 6, row 0 of
      // channel 2 starts at (1 * 3 + 2) * 6 = 30.
      T* out = dout + (static_cast<int64_t>(y - hs) * channel + c) * size_w;
      ZeroFill(out, col.pad_l);
      // A row outside the image takes the same path with zero_ptr as its source, read from its
      // start and not from x0, so the zero row must hold at least valid elements.
      const T* src = inside ? din + c * plane + static_cast<int64_t>(y) * width + col.x0 : zero_ptr;
      host::memcpy(out + col.pad_l, src, static_cast<size_t>(col.valid) * sizeof(T));
      ZeroFill(out + col.pad_l + col.valid, col.pad_r);
    }
  }
}

// The StoreLanes and StoreOne overloads are chosen by the output type, so one body of WriteInt32C8
// serves both; only the int8 forms convert the value.
inline void StoreLanes(float* dst, float32x4_t v) { vst1q_f32(dst, v); }
inline void StoreLanes(int8_t* dst, float32x4_t v) { StoreInt8x4(dst, v); }
inline void StoreOne(float* dst, float v) { *dst = v; }
inline void StoreOne(int8_t* dst, float v) { *dst = Int8FromFloat(v); }

template <typename T>
void WriteInt32C8(const int32_t* din, T* dout, int cs, int ce, int hs, int he, int ws, int we,
                  int channel, int height, int width, int flag_act, const float* alpha,
                  const float* bias, bool flag_bias, T* trash_ptr, const float* scale) {
  const WriteWindow win(hs, he, ws, we, height, width);
  if (win.empty()) return;
  const int count = win.count;
  // Lanes backed by a channel: cs = 8 with channel = 13 gives 5. Lanes 5 to 7 then keep zero bias
  // and scale, so neither array is read past its last channel, and their results end in trash.
  const int real = cs < channel ? std::min(channel - cs, 8) : 0;
  float b[8] = {0.f}, s[8] = {0.f};
  if (flag_bias) {
    for (int k = 0; k < real; ++k) b[k] = bias[k];
  }
  const int scale_lanes = ce <= channel ? 8 : real;
  for (int k = 0; k < scale_lanes; ++k) s[k] = scale[k];
  ActCode code;
  code.flag_act = flag_act;
  // The constants sit at the start of each group of four in alpha. For codes outside this range
  // alpha is not touched, so it may be null there.
  if (flag_act >= kActRelu6 && flag_act <= kActHardSwish) {
    code.clip = code.alpha = code.inv_scale = alpha[0];
    code.offset = alpha[4];
    code.threshold = alpha[8];
  }
  const ActVectors vact = MakeActVectors(code);
  const float32x4_t vb[2] = {vld1q_f32(b), vld1q_f32(b + 4)};
  const float32x4_t vs[2] = {vld1q_f32(s), vld1q_f32(s + 4)};
  const int64_t stride = static_cast<int64_t>(we - ws) * 8;
  for (int y = win.y0; y < win.y1; ++y) {
    // din begins at (hs, ws) even when those are negative, so the clipped rows and columns must be
    // skipped. With hs = -1, ws = -2 and we = 6, the stride is 64 and image row 0 starts at 64 + 2
    // * 8 = 80.
    const int32_t* src = din + (y - hs) * stride + static_cast<int64_t>(win.x0 - ws) * 8;
    T* dst[8];
    DestinationRows(dout, cs, channel, height, width, y, win.x0, trash_ptr, dst);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      // Four pixels: lanes 0-3 and 4-7 of each, then lane-major.
      for (int h = 0; h < 2; ++h) {
        float32x4_t v[4];
        for (int p = 0; p < 4; ++p) {
          const int32x4_t acc = vld1q_s32(src + 8 * (i + p) + 4 * h);
          // Scale and bias differ by lane, so they must be applied while a vector still holds four
          // lanes of one pixel. After the transpose, v[k] holds one channel at four neighbouring
          // columns, ready for a single store.
          v[p] = ActVector(RequantValue(acc, vs[h], vb[h]), vact);
        }
        Transpose4x4(v);
        for (int k = 0; k < 4; ++k) StoreLanes(dst[4 * h + k] + i, v[k]);
      }
    }
    for (; i < count; ++i) {
      for (int k = 0; k < 8; ++k) {
        StoreOne(dst[k] + i, ActScalar(RequantValue(src[8 * i + k], s[k], b[k]), code));
      }
    }
  }
}

// The 16-value steps of write_to_output_c1_fp32.
void act_switch_c1_fp32(const float* src, float* dst, int cnt16, float bias,
                        const FusedActivation* act, const ActVectors& vact) {
  // Leaving here also skips the activation check, so for rows shorter than 16 values the check
  // before the scalar tail in write_to_output_c1_fp32 is the one that acts.
  if (cnt16 <= 0) return;
  if (!float_writers_fuse(act)) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act->active_type) << " fuse not support";
  }
  const float32x4_t vb = vdupq_n_f32(bias);
  for (int n = 0; n < cnt16; ++n, src += 16, dst += 16) {
    for (int q = 0; q < 4; ++q) {
      vst1q_f32(dst + 4 * q, ActVector(vaddq_f32(vld1q_f32(src + 4 * q), vb), vact));
    }
  }
}

}  // namespace

void prepack_input_nxwc4_dw(const float* din, float* dout, int cs, int hs, int he, int ws, int we,
                            int channel, int width, int height, const float* zero_ptr) {
  if (he <= hs) LOG(FATAL) << "prepack_dw_input, valid height must > zero";
  const int size_w = we - ws;
  if (size_w <= 0) return;
  const BandColumns col = SplitColumns(ws, we, width);
  const int64_t plane = static_cast<int64_t>(width) * height;
  for (int y = hs; y < he; ++y) {
    float* out = dout + static_cast<int64_t>(y - hs) * size_w * 4;
    if (y < 0 || y >= height) {
      ZeroFill(out, static_cast<int64_t>(size_w) * 4);
      continue;
    }
    const float* r[4];
    for (int k = 0; k < 4; ++k) {
      r[k] = cs + k < channel ? din + (cs + k) * plane + static_cast<int64_t>(y) * width + col.x0
                              : zero_ptr;
    }
    ZeroPixelsC4(out, col.pad_l);
    out += col.pad_l * 4;
    int i = 0;
    for (; i + 4 <= col.valid; i += 4, out += 16) {
      float32x4x4_t v;
      for (int k = 0; k < 4; ++k) v.val[k] = vld1q_f32(r[k] + i);
      vst4q_f32(out, v);
    }
    // The last one to three columns go one at a time, since a four-wide load or store would run
    // past the valid columns.
    for (; i < col.valid; ++i, out += 4) {
      for (int k = 0; k < 4; ++k) out[k] = r[k][i];
    }
    ZeroPixelsC4(out, col.pad_r);
  }
}

void prepack_input_nxwc8_int8_dw(const int8_t* din, int8_t* dout, int cs, int hs, int he, int ws,
                                 int we, int channel, int width, int height) {
  if (he <= hs) LOG(FATAL) << "prepack_dw_input_int8, valid height must > zero";
  const int size_w = we - ws;
  if (size_w <= 0) return;
  const BandColumns col = SplitColumns(ws, we, width);
  const int64_t plane = static_cast<int64_t>(width) * height;
  // Missing channels read this group of zeros again and again (step 0).
  const int8_t zeros[8] = {0};
  for (int y = hs; y < he; ++y) {
    int8_t* out = dout + static_cast<int64_t>(y - hs) * size_w * 8;
    if (y < 0 || y >= height) {
      ZeroFill(out, static_cast<int64_t>(size_w) * 8);
      continue;
    }
    const int8_t* r[8];
    int step[8];
    for (int k = 0; k < 8; ++k) {
      const bool real = cs + k < channel;
      r[k] = real ? din + (cs + k) * plane + static_cast<int64_t>(y) * width + col.x0 : zeros;
      // Step 0 keeps a missing channel's reads on the eight zeros whatever i is, which is why this
      // packer needs no zero row from the caller.
      step[k] = real ? 1 : 0;
    }
    ZeroFill(out, static_cast<int64_t>(col.pad_l) * 8);
    out += col.pad_l * 8;
    int i = 0;
    for (; i + 8 <= col.valid; i += 8, out += 64) {
      // Channel pairs zipped into 16-bit lanes, then four of them
      // interleaved: pixel p gets its 8 channels in order.
      int16x8x4_t q;
      for (int k = 0; k < 4; ++k) {
        // z.val[0] is a0 b0 a1 b1 and so on for channels a = 2k and b = 2k + 1, so 16-bit lane p
        // of q.val[k] is that pair at pixel p. The four-way interleaved store then puts the pairs
        // 01, 23, 45 and 67 of each pixel side by side.
        const int8x8x2_t z =
            vzip_s8(vld1_s8(r[2 * k] + step[2 * k] * i), vld1_s8(r[2 * k + 1] + step[2 * k + 1] * i));
        q.val[k] = vreinterpretq_s16_s8(vcombine_s8(z.val[0], z.val[1]));
      }
      vst4q_s16(reinterpret_cast<int16_t*>(out), q);
    }
    for (; i < col.valid; ++i, out += 8) {
      for (int k = 0; k < 8; ++k) out[k] = r[k][step[k] * i];
    }
    ZeroFill(out, static_cast<int64_t>(col.pad_r) * 8);
  }
}

void prepack_input_nxw(const float* din, float* dout, int hs, int he, int ws, int we, int channel,
                       int width, int height, const float* zero_ptr) {
  if (he - hs < 1) {
    LOG(INFO) << "hei_n is more than zero";
    return;
  }
  PrepackRowBand(din, dout, hs, he, ws, we, channel, width, height, zero_ptr);
}

void prepack_input_nxw(const int8_t* din, int8_t* dout, int hs, int he, int ws, int we,
                       int channel, int width, int height, const int8_t* zero_ptr) {
  if (he - hs < 1) {
    LOG(INFO) << "hei_n is more than zero";
    return;
  }
  PrepackRowBand(din, dout, hs, he, ws, we, channel, width, height, zero_ptr);
}

bool write_to_output_c4_fp32(const float* din, float* dout, int cs, int ce, int hs, int he,
                             int ws, int we, int channel, int height, int width, float* trash_ptr,
                             const FusedActivation* act_param, const float* bias) {
  if (ce - cs != 4) {
    LOG(INFO) << "write_to_output_c4_fp32 ch_n must be equal 4 and hei_n is more than zero";
    return false;
  }
  if (!float_writers_fuse(act_param)) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act_param->active_type)
               << " fuse not support";
  }
  const ActCode code = FloatWriterCode(act_param);
  const ActVectors vact = MakeActVectors(code);
  const WriteWindow win(hs, he, ws, we, height, width);
  if (win.empty()) return true;
  const int count = win.count;
  float b[4] = {0.f};
  if (bias != nullptr) {
    // Stopping at channel lets a partial last block pass a bias array that ends with the real
    // channels.
    for (int k = 0; k < 4 && cs + k < channel; ++k) b[k] = bias[k];
  }
  float32x4_t vb[4];
  for (int k = 0; k < 4; ++k) vb[k] = vdupq_n_f32(b[k]);
  // The last one to three positions: a position's four channels are a
  // vector, so their sums take the bias lanes; stored lane by lane (the
  // operations per value are those of the four-position steps).
  const float32x4_t lanes = vld1q_f32(b);
  const int64_t stride = static_cast<int64_t>(we - ws) * 4;
  for (int y = win.y0; y < win.y1; ++y) {
    const float* src = din + (y - hs) * stride + static_cast<int64_t>(win.x0 - ws) * 4;
    float* dst[4];
    DestinationRows(dout, cs, channel, height, width, y, win.x0, trash_ptr, dst);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const float32x4x4_t v = vld4q_f32(src + 4 * i);
      for (int k = 0; k < 4; ++k) {
        vst1q_f32(dst[k] + i, ActVector(vaddq_f32(v.val[k], vb[k]), vact));
      }
    }
    // A count of 7 runs one four-position step, this pair at 4 and 5, and the single at 6. Each
    // store covers exactly the positions left, so nothing beyond the window is overwritten.
    if (count - i >= 2) {
      const float32x4_t p0 = ActVector(vaddq_f32(vld1q_f32(src + 4 * i), lanes), vact);
      const float32x4_t p1 = ActVector(vaddq_f32(vld1q_f32(src + 4 * i + 4), lanes), vact);
      // Channels 0 and 1, then 2 and 3, each as its two positions.
      const float32x4_t c01 = vzip1q_f32(p0, p1), c23 = vzip2q_f32(p0, p1);
      vst1_f32(dst[0] + i, vget_low_f32(c01));
      vst1_f32(dst[1] + i, vget_high_f32(c01));
      vst1_f32(dst[2] + i, vget_low_f32(c23));
      vst1_f32(dst[3] + i, vget_high_f32(c23));
      i += 2;
    }
    if (i < count) {
      const float32x4_t p = ActVector(vaddq_f32(vld1q_f32(src + 4 * i), lanes), vact);
      vst1q_lane_f32(dst[0] + i, p, 0);
      vst1q_lane_f32(dst[1] + i, p, 1);
      vst1q_lane_f32(dst[2] + i, p, 2);
      vst1q_lane_f32(dst[3] + i, p, 3);
    }
  }
  return true;
}

void write_to_output_c1_fp32(const float* din, float* dout, int cs, int hs, int he, int ws,
                             int we, int channel, int height, int width,
                             const FusedActivation* act_param, const float* bias) {
  if (cs >= channel) return;
  const float b = bias != nullptr ? bias[0] : 0.f;
  const ActCode code = FloatWriterCode(act_param);
  const ActVectors vact = MakeActVectors(code);
  const int x0 = std::max(ws, 0);
  // The right bound is width, not we, so a din row has to reach the image's right edge (we >=
  // width). DirectCall meets this by rounding its row length up from ow.
  const int count = width - x0;
  if (count <= 0) return;
  const int cnt16 = count / 16;
  const int64_t plane = static_cast<int64_t>(height) * width;
  const int y1 = std::min(he, height);
  for (int y = std::max(hs, 0); y < y1; ++y) {
    const float* src = din + static_cast<int64_t>(y - hs) * (we - ws) + (x0 - ws);
    float* dst = dout + cs * plane + static_cast<int64_t>(y) * width + x0;
    act_switch_c1_fp32(src, dst, cnt16, b, act_param, vact);
    if (cnt16 * 16 < count && !float_writers_fuse(act_param)) {
      LOG(FATAL) << "this act_type: " << static_cast<int>(act_param->active_type)
                 << " fuse not support";
    }
    // For count = 37 the vector steps cover 32 values and this loop the last 5, using the same
    // activation code.
    for (int i = cnt16 * 16; i < count; ++i) dst[i] = ActScalar(src[i] + b, code);
  }
}

// Both overloads forward unchanged to WriteInt32C8; dout and trash_ptr must have the same element
// type, as T is deduced from both.
void write_int32_nchwc8_to_nchw(const int32_t* din, int8_t* dout, int cs, int ce, int hs, int he,
                                int ws, int we, int channel, int height, int width, int flag_act,
                                const float* alpha, const float* bias, bool flag_bias,
                                int8_t* trash_ptr, const float* scale) {
  WriteInt32C8(din, dout, cs, ce, hs, he, ws, we, channel, height, width, flag_act, alpha, bias,
               flag_bias, trash_ptr, scale);
}

void write_int32_nchwc8_to_nchw(const int32_t* din, float* dout, int cs, int ce, int hs, int he,
                                int ws, int we, int channel, int height, int width, int flag_act,
                                const float* alpha, const float* bias, bool flag_bias,
                                float* trash_ptr, const float* scale) {
  WriteInt32C8(din, dout, cs, ce, hs, he, ws, we, channel, height, width, flag_act, alpha, bias,
               flag_bias, trash_ptr, scale);
}

}  // namespace zent
}  // namespace morvik
