// How the matrix-product kernels walk the batches of two operands of rank 2
// or more: the matrices of the operand with batch dims (rank 3 or more)
// follow one another, a 2-D operand is the same matrix for every batch, and
// when both have batch dims their batch counts must be equal (they are not
// broadcast).
#pragma once

#include <cstdint>

#include "core/dim.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

struct MatrixBatches {
  int64_t count{1};
  // Elements between one batch's matrix and the next; 0 for a reused one.
  int64_t x_step{0};
  int64_t y_step{0};
  int64_t out_step{0};
};

// The batches of x_dims by y_dims (both of rank 2 or more), out_step
// elements of the output each. Fatal "Check failed: (sum_x == sum_y)" when
// both have batch dims and their products differ.
MatrixBatches BatchesOf(const DDim& x_dims, const DDim& y_dims, int64_t out_step);

// An extent or leading dimension as the GEMM routines take it: fatal when
// it is negative or exceeds 32 bits, rather than truncated.
int GemmExtent(int64_t extent, const char* name);

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
