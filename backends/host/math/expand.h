// host::math::expand_func: repeats a row-major tensor along its axes inside
// the output buffer, for every element size.
//
// The output holds, along axis a, times[a] copies of the input's extent
// in_dims[a] (so its shape is in_dims[a] * times[a]). The innermost axis
// goes first: each input row is copied times[d-1] times; then, for each
// further axis from the inside out, the slices already built are copied
// block by block within the output, the last block first, so that no
// source block is overwritten before it is copied. When the output has no
// elements (an extent or a count of 0) nothing is written. Counts must not
// be negative and both lists must have the same length (fatal otherwise).
// A rank of 0 copies the one element.
//
// expand, expand_as, expand_v2 and meshgrid share it. Runs on the calling
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// The element count of a shape, in 64 bits: fatal when an extent is
// negative, when the product overflows, or when it reaches 2^31, the range
// of the host copy kernels' 32-bit offsets. `what` names the shape.
int64_t checked_element_count(const std::vector<int64_t>& dims, const char* what);

// `extent` * `count` in 64 bits; fatal on overflow or a negative count.
int64_t checked_extent(int64_t extent, int64_t count, const char* what);

void expand_func(const void* in, void* out, size_t element_bytes,
                 const std::vector<int64_t>& in_dims, const std::vector<int64_t>& times);

template <typename T>
void expand_func(const T* in, T* out, const std::vector<int64_t>& in_dims,
                 const std::vector<int64_t>& times) {
  expand_func(in, out, sizeof(T), in_dims, times);
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
