// Parameter records of calibration and fake quantisation.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// calib, calib_once.
struct CalibParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
};

// calib_inplace: output is the input tensor.
struct CalibInplaceParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
};

// fake_quantize_moving_average_abs_max and the other fake quantisers.
struct FakeQuantizeMovingAvgMaxAbsParam : ParamBase {
  const TensorZent* x{nullptr};         // "X"
  const TensorZent* in_scale{nullptr};  // "InScale"
  TensorZent* out{nullptr};             // "Out"
  TensorZent* out_scale{nullptr};       // "OutScale"
  int32_t bit_length{8};                // always read from the model
};

// fake_dequantize_max_abs.
struct FakeDequantizeMaxAbsParam : ParamBase {
  const TensorZent* x{nullptr};         // "X"
  const TensorZent* in_scale{nullptr};  // "Scale"
  TensorZent* out{nullptr};             // "Out"
  float max_range{0.f};                 // always read from the model
};

// dequantize_log: 8-bit codes to floats through a 128-entry dictionary.
struct QuantizeLogParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Dict{nullptr};
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
