// Boolean reductions of a byte tensor (0 or 1 per element) seen as NCHW:
// host::math::reduce_* over F = LogicalAnd (the reduce_all family) or
// LogicalOr (reduce_any). Each output starts as the first element along the
// reduced axis and combines the further ones in increasing order; over no
// elements it is F's identity (1 for AND, 0 for OR). The pair routines
// reduce the first axis of the pair into a temporary (that axis set to 1),
// then the second. Outputs in row-major order of the remaining axes. Run on
// the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// 1 when both bytes are non-zero, else 0.
struct LogicalAnd {
  static constexpr uint8_t kIdentity = 1;
  uint8_t operator()(uint8_t a, uint8_t b) const { return (a != 0 && b != 0) ? 1 : 0; }
};

// The bitwise OR of the bytes (the logical OR of 0/1 data).
struct LogicalOr {
  static constexpr uint8_t kIdentity = 0;
  uint8_t operator()(uint8_t a, uint8_t b) const { return a | b; }
};

// Instances: LogicalAnd, LogicalOr.
template <typename F>
void reduce_n(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_c(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_h(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_w(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_nc(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_ch(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
template <typename F>
void reduce_hw(const uint8_t* src, uint8_t* dst, int64_t n, int64_t c, int64_t h, int64_t w);
// All `count` elements into dst[0].
template <typename F>
void reduce_whole(const uint8_t* src, uint8_t* dst, int64_t count);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
