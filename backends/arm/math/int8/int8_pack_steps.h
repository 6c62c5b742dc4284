// The two int8 panel layouts, written for four or more "items" (rows of A,
// columns of B) over a depth range; the A and B packers of both families
// are these steps with their own block sizes and strides.
//
//   words: per k-group g (depth 4g..4g+3), item j holds its four values at
//          byte 4j of the group (the dot-product layout).
//   pairs: per k-group, four items i0..i3 as 16 bytes: the (4g, 4g+1) pair
//          of each item, then the (4g+2, 4g+3) pair of each (the widening
//          layout).
//
// Sources are item-major (item j's depth values contiguous) or depth-major
// (depth d of every item contiguous, d * ld apart). Depth at or beyond the
// range and items past the real ones are written as 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace int8_pack {

inline int RoundUp(int v, int to) { return (v + to - 1) / to * to; }

// Four bytes of item row `src` at depth d..d+3 of a row of k_len values.
inline void CopyWord(int8_t* dst, const int8_t* src, int d, int k_len) {
  const int n = k_len - d;
  if (n >= 4) {
    std::memcpy(dst, src + d, 4);
  } else {
    for (int t = 0; t < 4; ++t) dst[t] = t < n ? src[d + t] : 0;
  }
}

// Words layout from item-major rows: `w` item rows of k_len values, groups of
// 4 * w bytes from out.
inline void PackWordsFromItems(int8_t* out, const int8_t* const* items, int w, int k_len) {
  const int groups = RoundUp(k_len, 4) / 4;
  for (int g = 0; g < groups; ++g) {
    int8_t* dst = out + static_cast<int64_t>(g) * 4 * w;
    for (int j = 0; j < w; ++j) CopyWord(dst + 4 * j, items[j], 4 * g, k_len);
  }
}

// Words layout from depth-major storage: depth rows rows[0..3] of one
// k-group (each starting at the group's first item), `real` real items of
// `w`; writes 4 * w bytes.
inline void WordsGroupFromDepth(int8_t* dst, const int8_t* const rows[4], int real, int w) {
  int j = 0;
  for (; j + 8 <= real; j += 8) {
    const int8x8x2_t p01 = vzip_s8(vld1_s8(rows[0] + j), vld1_s8(rows[1] + j));
    const int8x8x2_t p23 = vzip_s8(vld1_s8(rows[2] + j), vld1_s8(rows[3] + j));
    const int16x8x2_t q = vzipq_s16(vreinterpretq_s16_s8(vcombine_s8(p01.val[0], p01.val[1])),
                                    vreinterpretq_s16_s8(vcombine_s8(p23.val[0], p23.val[1])));
    vst1q_s8(dst + 4 * j, vreinterpretq_s8_s16(q.val[0]));
    vst1q_s8(dst + 4 * j + 16, vreinterpretq_s8_s16(q.val[1]));
  }
  for (; j < real; ++j) {
    for (int t = 0; t < 4; ++t) dst[4 * j + t] = rows[t][j];
  }
  if (w > j) std::memset(dst + 4 * j, 0, 4 * static_cast<size_t>(w - j));
}

// Pairs layout from item-major rows: four item rows of k_len values, one
// 16-byte group every `stride` bytes from out.
inline void PackPairsFromItems(int8_t* out, const int8_t* const items[4], int k_len, int stride) {
  const int groups = RoundUp(k_len, 4) / 4;
  int g = 0;
  // Two k-groups at a time: a 4 x 4 transpose of 16-bit pairs.
  for (; 4 * g + 8 <= k_len; g += 2) {
    const int16x4_t r0 = vreinterpret_s16_s8(vld1_s8(items[0] + 4 * g));
    const int16x4_t r1 = vreinterpret_s16_s8(vld1_s8(items[1] + 4 * g));
    const int16x4_t r2 = vreinterpret_s16_s8(vld1_s8(items[2] + 4 * g));
    const int16x4_t r3 = vreinterpret_s16_s8(vld1_s8(items[3] + 4 * g));
    const int16x4x2_t t01 = vtrn_s16(r0, r1);
    const int16x4x2_t t23 = vtrn_s16(r2, r3);
    const int32x2x2_t u0 = vtrn_s32(vreinterpret_s32_s16(t01.val[0]), vreinterpret_s32_s16(t23.val[0]));
    const int32x2x2_t u1 = vtrn_s32(vreinterpret_s32_s16(t01.val[1]), vreinterpret_s32_s16(t23.val[1]));
    // u0.val[0]: pair 0 of the four items; u1.val[0]: pair 1; u0.val[1]: pair 2; u1.val[1]: pair 3.
    int8_t* d0 = out + static_cast<int64_t>(g) * stride;
    int8_t* d1 = d0 + stride;
    vst1_s8(d0, vreinterpret_s8_s32(u0.val[0]));
    vst1_s8(d0 + 8, vreinterpret_s8_s32(u1.val[0]));
    vst1_s8(d1, vreinterpret_s8_s32(u0.val[1]));
    vst1_s8(d1 + 8, vreinterpret_s8_s32(u1.val[1]));
  }
  for (; g < groups; ++g) {
    int8_t* dst = out + static_cast<int64_t>(g) * stride;
    for (int i = 0; i < 4; ++i) {
      int8_t w[4];
      CopyWord(w, items[i], 4 * g, k_len);
      dst[2 * i] = w[0];
      dst[2 * i + 1] = w[1];
      dst[8 + 2 * i] = w[2];
      dst[8 + 2 * i + 1] = w[3];
    }
  }
}

// Pairs layout from depth-major storage, one k-group: depth rows rows[0..3]
// (each starting at the first of four items), `real` real items (0..4).
inline void PairsGroupFromDepth(int8_t* dst, const int8_t* const rows[4], int real) {
  for (int i = 0; i < 4; ++i) {
    const bool in = i < real;
    dst[2 * i] = in ? rows[0][i] : 0;
    dst[2 * i + 1] = in ? rows[1][i] : 0;
    dst[8 + 2 * i] = in ? rows[2][i] : 0;
    dst[8 + 2 * i + 1] = in ? rows[3][i] : 0;
  }
}

// Sixteen items of one k-group from depth-major rows, as four 16-byte pair
// groups `stride` bytes apart (the first at dst).
inline void PairsGroup16FromDepth(int8_t* dst, const int8_t* const rows[4], int stride) {
  const int8x16x2_t p01 = vzipq_s8(vld1q_s8(rows[0]), vld1q_s8(rows[1]));
  const int8x16x2_t p23 = vzipq_s8(vld1q_s8(rows[2]), vld1q_s8(rows[3]));
  vst1q_s8(dst, vcombine_s8(vget_low_s8(p01.val[0]), vget_low_s8(p23.val[0])));
  vst1q_s8(dst + stride, vcombine_s8(vget_high_s8(p01.val[0]), vget_high_s8(p23.val[0])));
  vst1q_s8(dst + 2 * stride, vcombine_s8(vget_low_s8(p01.val[1]), vget_low_s8(p23.val[1])));
  vst1q_s8(dst + 3 * stride, vcombine_s8(vget_high_s8(p01.val[1]), vget_high_s8(p23.val[1])));
}

}  // namespace int8_pack
}  // namespace zent
}  // namespace morvik
