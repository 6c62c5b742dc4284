// The int8 GEMM kernel regions: one row block of packed A against the B
// panel of one column block, through the output stage.
//
//   gemm_int8_kernel_8x12  dot-product family: 8-row blocks, 12-column
//                          tiles (then 8, 4 and a partial 4), exact int32
//                          sums. Built with the dot-product instructions:
//                          call it only when has_int8_dot_support is true.
//   gemm_int8_kernel_4x16  widening family: 4-row blocks, 16-column tiles;
//                          per k-group the products of depths (4g, 4g+2)
//                          and (4g+1, 4g+3) are paired in 16 bits, which
//                          wraps when both are (-128) * (-128).
//
// Output stage: int32 stores the sums; float stores
// act(fma(float(acc), scale[row], bias[row])) (bias 0 without is_bias);
// int8 passes that value through the int8 output rule. Rows at or beyond M
// and columns past the block are not stored.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

template <typename T>
struct Int8TileArgs {
  const int8_t* a_packed;  // packed A of the whole matrix (family layout)
  const int8_t* panel;     // B panel of columns [x0, x0 + len)
  int M;
  int N;  // row stride of C
  int K;
  int x0;
  int len;
  const float* bias;  // M values, read when is_bias
  bool is_bias;
  const float* scale;  // M values (float and int8 forms)
  ActVectors act;
  T* C;
};

void gemm_int8_kernel_8x12(const Int8TileArgs<int8_t>& args, int block);
void gemm_int8_kernel_8x12(const Int8TileArgs<float>& args, int block);
void gemm_int8_kernel_8x12(const Int8TileArgs<int32_t>& args, int block);

void gemm_int8_kernel_4x16(const Int8TileArgs<int8_t>& args, int block);
void gemm_int8_kernel_4x16(const Int8TileArgs<float>& args, int block);
void gemm_int8_kernel_4x16(const Int8TileArgs<int32_t>& args, int block);

}  // namespace zent
}  // namespace morvik
