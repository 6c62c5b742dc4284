/*
 * Splits a tensor by walking the outputs in order and keeping input_offset, the position inside
 * one input row where the next output's part begins. Each output is filled row by row: its blocks
 * lie back to back in the output but in_block elements apart in the input. The order of the list
 * therefore decides which part of the axis an output gets.
 */
#include "backends/host/math/split.h"

#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// Each stride includes its own extent: {2, 3, 4} gives {24, 12, 4}.
std::vector<int> split_strides(const DDim& dims) {
  const size_t rank = dims.size();
  std::vector<int> strides(rank);
  // Without this return, rank - 1 would wrap around, as size_t is unsigned.
  if (rank == 0) return strides;
  strides[rank - 1] = static_cast<int>(dims[rank - 1]);
  for (size_t i = rank - 1; i-- > 0;) {
    strides[i] = strides[i + 1] * static_cast<int>(dims[i]);
  }
  return strides;
}

template <typename T>
void split_func(const T* din, const std::vector<TensorZent*>& outputs, int axis,
                const std::vector<int>& in_strides) {
  CHECK(axis >= 0 && static_cast<size_t>(axis) < in_strides.size())
      << "split axis " << axis << " is outside the input's rank " << in_strides.size();
  const int64_t in_total = in_strides[0];
  const int64_t in_block = in_strides[axis];
  int64_t input_offset = 0;
  for (TensorZent* out : outputs) {
    CHECK_EQ(out->dims().size(), in_strides.size()) << "a split output has another rank";
    const std::vector<int> out_strides = split_strides(out->dims());
    T* dout = out->mutable_data<T>();
    const int64_t out_block = out_strides[axis];
    // Storage has already been requested at this point, so an empty output still gets its
    // mutable_data call. Skipping it here also keeps the division below from dividing by zero.
    if (out_block == 0) continue;
    const int64_t before = out_strides[0] / out_block;
    // The last row's run must end inside the input.
    CHECK_LE(input_offset + (before - 1) * in_block + out_block, in_total)
        << "split outputs take more than the input holds";
    // Splitting {2, 3, 4} on axis 1 into extents 1 and 2 copies blocks of 4 from elements 0 and
    // 12, then blocks of 8 from 4 and 16. The last run ends at 24, exactly the input's size.
    for (int64_t i = 0; i < before; ++i) {
      std::memcpy(dout + i * out_block, din + input_offset + i * in_block,
                  static_cast<size_t>(out_block) * sizeof(T));
    }
    input_offset += out_block;
  }
}

template void split_func<float>(const float*, const std::vector<TensorZent*>&, int,
                                const std::vector<int>&);
template void split_func<int>(const int*, const std::vector<TensorZent*>&, int,
                              const std::vector<int>&);
template void split_func<int64_t>(const int64_t*, const std::vector<TensorZent*>&, int,
                                  const std::vector<int>&);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
