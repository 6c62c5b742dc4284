/*
 * Reduces a four-dimensional tensor by viewing it as a matrix and adding either down its columns
 * or along its rows. SumRows takes the first way, through SumColumns instances whose register and
 * tail counts match the columns left. SumEachRow takes the second and leaves up to three last rows
 * to SumRow. The exported routines mostly just choose the matrix extents: neighbouring axes can be
 * merged into one because the layout is contiguous. Lanes supplies the vector and scalar
 * operations per element type, and no state outlives a call.
 */
#include "backends/arm/math/reduce/reduce_sum.h"

#include <cstring>

#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// The NEON register of four T and the scalar addition of its tails.
template <typename T>
struct Lanes;

template <>
struct Lanes<float> {
  using V = float32x4_t;
  static V Load(const float* p) { return vld1q_f32(p); }
  static void Store(float* p, V v) { vst1q_f32(p, v); }
  static V Add(V a, V b) { return vaddq_f32(a, b); }
  static V Zero() { return vdupq_n_f32(0.f); }
  static float AddScalar(float a, float b) { return a + b; }
};

template <>
struct Lanes<int32_t> {
  using V = int32x4_t;
  static V Load(const int32_t* p) { return vld1q_s32(p); }
  static void Store(int32_t* p, V v) { vst1q_s32(p, v); }
  static V Add(V a, V b) { return vaddq_s32(a, b); }
  static V Zero() { return vdupq_n_s32(0); }
  // vaddq_s32 wraps on overflow, while plain + on int32_t would be undefined there; the wrapping
  // scalar add makes tail elements agree with vector ones.
  static int32_t AddScalar(int32_t a, int32_t b) { return arm_semantics::WrapAdd(a, b); }
};

// The four lanes added in order.
template <typename T>
T SumLanes(typename Lanes<T>::V v) {
  T lane[4];
  Lanes<T>::Store(lane, v);
  using L = Lanes<T>;
  // The grouping is ((l0 + l1) + l2) + l3. Float rounding depends on it, so regrouping can change
  // the last bits of the row and whole-tensor sums.
  return L::AddScalar(L::AddScalar(L::AddScalar(lane[0], lane[1]), lane[2]), lane[3]);
}

// Columns [0, 4 * kVecs + kTail) of SumRows, kTail < 4: every sum in
// registers over one pass of the rows, so that the kVecs + kTail chains
// (each adding its position's values in increasing n) run side by side.
template <typename T, int kVecs, int kTail>
void SumColumns(const T* src, T* dst, int64_t num, int64_t positions) {
  using L = Lanes<T>;
  // Zero-length arrays are not standard C++, so an instance without registers or without a tail
  // still declares one element, which its loops never touch.
  typename L::V acc[kVecs > 0 ? kVecs : 1];
  T rest[kTail > 0 ? kTail : 1] = {};
  // Row 0 seeds the accumulators, so num must be at least 1; SumRows deals with 0 before it gets
  // here.
  for (int j = 0; j < kVecs; ++j) acc[j] = L::Load(src + 4 * j);
  for (int t = 0; t < kTail; ++t) rest[t] = src[4 * kVecs + t];
  for (int64_t n = 1; n < num; ++n) {
    const T* row = src + n * positions;
    for (int j = 0; j < kVecs; ++j) acc[j] = L::Add(acc[j], L::Load(row + 4 * j));
    // Tail columns follow the vector ones: with kVecs = 5 and kTail = 3 the registers cover
    // columns 0 to 19 and rest covers 20 to 22.
    for (int t = 0; t < kTail; ++t) rest[t] = L::AddScalar(rest[t], row[4 * kVecs + t]);
  }
  for (int j = 0; j < kVecs; ++j) L::Store(dst + 4 * j, acc[j]);
  for (int t = 0; t < kTail; ++t) dst[4 * kVecs + t] = rest[t];
}

// One signature for all instances, so the column count is resolved to a function once per call and
// not inside the row loop.
template <typename T>
using SumColumnsFn = void (*)(const T*, T*, int64_t, int64_t);

// Turns a run-time tail of 0 to 3 into a template argument; 0 takes the default branch.
template <typename T, int kVecs>
SumColumnsFn<T> SumColumnsWithTail(int tail) {
  switch (tail) {
    case 1:
      return SumColumns<T, kVecs, 1>;
    case 2:
      return SumColumns<T, kVecs, 2>;
    case 3:
      return SumColumns<T, kVecs, 3>;
    default:
      return SumColumns<T, kVecs, 0>;
  }
}

// The pass over the last `columns` (< 32) positions.
template <typename T>
SumColumnsFn<T> SumColumnsFor(int64_t columns) {
  // 23 columns split into 23 / 4 = 5 registers and 23 % 4 = 3 singles, which selects SumColumns<T,
  // 5, 3>. A count of 32 or more would land in default and lose its vector columns, hence the
  // limit.
  const int tail = static_cast<int>(columns % 4);
  switch (columns / 4) {
    case 7:
      return SumColumnsWithTail<T, 7>(tail);
    case 6:
      return SumColumnsWithTail<T, 6>(tail);
    case 5:
      return SumColumnsWithTail<T, 5>(tail);
    case 4:
      return SumColumnsWithTail<T, 4>(tail);
    case 3:
      return SumColumnsWithTail<T, 3>(tail);
    case 2:
      return SumColumnsWithTail<T, 2>(tail);
    case 1:
      return SumColumnsWithTail<T, 1>(tail);
    default:
      return SumColumnsWithTail<T, 0>(tail);
  }
}

// dst[p] = sum over n < num of src[n*positions + p], in increasing n: 32
// positions per pass over the rows, then the rest (16, 8, 4 or none in
// NEON registers with the last one to three positions) in one more pass.
template <typename T>
void SumRows(const T* src, T* dst, int64_t num, int64_t positions) {
  // Has to come before the passes, since they read row 0 unconditionally.
  if (num == 0) {
    for (int64_t p = 0; p < positions; ++p) dst[p] = T(0);
    return;
  }
  if (num == 1) {
    std::memcpy(dst, src, static_cast<size_t>(positions) * sizeof(T));
    return;
  }
  // For 55 positions wide is 32: one pass covers 0 to 31 and the last one the other 23. Both still
  // get the full positions as row stride, however few columns they sum.
  const int64_t wide = positions / 32 * 32;
  for (int64_t p = 0; p < wide; p += 32) SumColumns<T, 8, 0>(src + p, dst + p, num, positions);
  // When positions is a multiple of 32 this picks the instance with no columns, which writes
  // nothing.
  SumColumnsFor<T>(positions - wide)(src + wide, dst + wide, num, positions);
}

// The sum of one row of `width` values: eight columns per step, then singly.
template <typename T>
T SumRow(const T* row, int64_t width) {
  using L = Lanes<T>;
  // Starting from zero rather than from the first values lets a width below 8, or even 0, fall
  // through to the scalar loop with a valid sum.
  typename L::V a = L::Zero();
  typename L::V b = L::Zero();
  int64_t w = 0;
  for (; w + 8 <= width; w += 8) {
    a = L::Add(a, L::Load(row + w));
    b = L::Add(b, L::Load(row + w + 4));
  }
  T acc = SumLanes<T>(L::Add(a, b));
  for (; w < width; ++w) acc = L::AddScalar(acc, row[w]);
  return acc;
}

// dst[r] = sum of row r of `rows` rows of `width` values; four rows share
// each column step.
template <typename T>
void SumEachRow(const T* src, T* dst, int64_t rows, int64_t width) {
  using L = Lanes<T>;
  int64_t r = 0;
  // Ten rows make two groups of four, and rows 8 and 9 go through SumRow.
  for (; r + 4 <= rows; r += 4) {
    const T* r0 = src + r * width;
    const T* r1 = r0 + width;
    const T* r2 = r1 + width;
    const T* r3 = r2 + width;
    typename L::V a0 = L::Zero(), a1 = L::Zero(), a2 = L::Zero(), a3 = L::Zero();
    int64_t w = 0;
    for (; w + 8 <= width; w += 8) {
      // The two halves of the eight columns are added to each other before they meet the
      // accumulator, whereas SumRow keeps them in separate registers. Float rounding may therefore
      // differ between a grouped row and a leftover row of equal values.
      a0 = L::Add(a0, L::Add(L::Load(r0 + w), L::Load(r0 + w + 4)));
      a1 = L::Add(a1, L::Add(L::Load(r1 + w), L::Load(r1 + w + 4)));
      a2 = L::Add(a2, L::Add(L::Load(r2 + w), L::Load(r2 + w + 4)));
      a3 = L::Add(a3, L::Add(L::Load(r3 + w), L::Load(r3 + w + 4)));
    }
    T s0 = SumLanes<T>(a0), s1 = SumLanes<T>(a1), s2 = SumLanes<T>(a2), s3 = SumLanes<T>(a3);
    for (; w < width; ++w) {
      s0 = L::AddScalar(s0, r0[w]);
      s1 = L::AddScalar(s1, r1[w]);
      s2 = L::AddScalar(s2, r2[w]);
      s3 = L::AddScalar(s3, r3[w]);
    }
    dst[r] = s0;
    dst[r + 1] = s1;
    dst[r + 2] = s2;
    dst[r + 3] = s3;
  }
  for (; r < rows; ++r) dst[r] = SumRow(src + r * width, width);
}

}  // namespace

template <typename T>
void reduce_sum_n(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  // The cast applies to the first factor, so the whole product is formed in 64 bits.
  SumRows(src, dst, num_in, static_cast<int64_t>(channel_in) * height_in * width_in);
}

template <typename T>
void reduce_sum_c(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  const int64_t hw = static_cast<int64_t>(height_in) * width_in;
  for (int64_t n = 0; n < num_in; ++n) {
    // Channels move into the num_in slot and the channel extent becomes 1, so each image is folded
    // over its channels. With 3 channels and hw = 4, image 1 reads from src + 12 and writes from
    // dst + 4.
    reduce_sum_n(src + n * channel_in * hw, dst + n * hw, channel_in, 1, height_in, width_in);
  }
}

template <typename T>
void reduce_sum_h(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  const int64_t planes = static_cast<int64_t>(num_in) * channel_in;
  for (int64_t p = 0; p < planes; ++p) {
    // The same slot change for height: each (n, c) plane is a matrix of height_in rows, folded
    // into one row of width_in values.
    reduce_sum_n(src + p * height_in * width_in, dst + p * width_in, height_in, 1, 1, width_in);
  }
}

template <typename T>
void reduce_sum_w(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  SumEachRow(src, dst, static_cast<int64_t>(num_in) * channel_in * height_in, width_in);
}

template <typename T>
void reduce_sum_nc(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  // Planes of consecutive (n, c) pairs lie back to back, so one call sees num_in * channel_in rows
  // of a whole plane each.
  SumRows(src, dst, static_cast<int64_t>(num_in) * channel_in,
          static_cast<int64_t>(height_in) * width_in);
}

template <typename T>
void reduce_sum_ch(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  const int64_t image = static_cast<int64_t>(channel_in) * height_in * width_in;
  for (int64_t n = 0; n < num_in; ++n) {
    // Images must stay apart here, so the merged channel and height rows are summed once per
    // image.
    SumRows(src + n * image, dst + n * width_in, static_cast<int64_t>(channel_in) * height_in,
            width_in);
  }
}

template <typename T>
void reduce_sum_hw(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in) {
  // A plane is contiguous, so height and width act as one long row.
  SumEachRow(src, dst, static_cast<int64_t>(num_in) * channel_in,
             static_cast<int64_t>(height_in) * width_in);
}

template <typename T>
void reduce_sum_all(const T* src, T* dst, int count) {
  using L = Lanes<T>;
  typename L::V a0 = L::Zero(), a1 = L::Zero(), a2 = L::Zero(), a3 = L::Zero();
  int64_t i = 0;
  // 23 elements take one step of sixteen, one of four and three single additions; a count of 0
  // skips all loops and stores 0.
  for (; i + 16 <= count; i += 16) {
    a0 = L::Add(a0, L::Load(src + i));
    a1 = L::Add(a1, L::Load(src + i + 4));
    a2 = L::Add(a2, L::Load(src + i + 8));
    a3 = L::Add(a3, L::Load(src + i + 12));
  }
  for (; i + 4 <= count; i += 4) a0 = L::Add(a0, L::Load(src + i));
  T acc = SumLanes<T>(L::Add(L::Add(a0, a1), L::Add(a2, a3)));
  for (; i < count; ++i) acc = L::AddScalar(acc, src[i]);
  dst[0] = acc;
}

// The template bodies live in this source file, so other files can link only against the instances
// listed here. A new element type needs a Lanes specialization as well as a line below.
#define MORVIK_REDUCE_SUM_INSTANCES(T)                              \
  template void reduce_sum_n<T>(const T*, T*, int, int, int, int);  \
  template void reduce_sum_c<T>(const T*, T*, int, int, int, int);  \
  template void reduce_sum_h<T>(const T*, T*, int, int, int, int);  \
  template void reduce_sum_w<T>(const T*, T*, int, int, int, int);  \
  template void reduce_sum_nc<T>(const T*, T*, int, int, int, int); \
  template void reduce_sum_ch<T>(const T*, T*, int, int, int, int); \
  template void reduce_sum_hw<T>(const T*, T*, int, int, int, int); \
  template void reduce_sum_all<T>(const T*, T*, int);

MORVIK_REDUCE_SUM_INSTANCES(float)
MORVIK_REDUCE_SUM_INSTANCES(int32_t)
#undef MORVIK_REDUCE_SUM_INSTANCES

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
