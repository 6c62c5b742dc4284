// Parameter records of fc, mul, matmul and bmm.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/int8_block.h"

namespace morvik {
namespace zent {
namespace operators {

// fc: the input flattened to a matrix at in_num_col_dims, times w, plus an
// optional bias and a fused activation named by activation_type.
struct FcParam : Int8ParamBase {
  TensorZent* input{nullptr};
  // Rows = flattened input columns; columns = output features, plus 4
  // padding columns when padding_weights.
  TensorZent* w{nullptr};
  TensorZent* bias{nullptr};  // {1, N} or {N}; optional
  TensorZent* prelu_alpha{nullptr};
  TensorZent* output{nullptr};
  DDim w_dims;  // w's dims at attach time
  int32_t in_num_col_dims{1};
  std::string activation_type;
  bool padding_weights{false};
  std::string prelu_mode{"channel"};
  std::string op_type{"mul"};  // "mul", "matmul" or "matmul_v2"
  float alpha{6.f};            // relu6 clip
};

// bmm: {B, M, K} x {B, K, N}.
struct BmmParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
};

// mul: x flattened at x_num_col_dims times y flattened at y_num_col_dims;
// weight_scale holds the scales of y.
struct MulParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* y{nullptr};
  TensorZent* output{nullptr};
  int32_t x_num_col_dims{1};
  int32_t y_num_col_dims{1};
};

// matmul: product of the last two dimensions, optionally transposed, times
// alpha; batch dimensions from the operand of higher rank. weight_scale
// holds the scales of Y.
struct MatMulParam : Int8ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  bool transpose_X{false};
  bool transpose_Y{false};
  float alpha{1.f};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
