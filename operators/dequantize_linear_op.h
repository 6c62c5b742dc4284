// "dequantize_linear": a marker of linear dequantisation, bound as
// "quantize_linear" is ("Scale" and "ZeroPoint" optional). No kernel
// computes it here; the operator only lets a model carrying it load.
#pragma once

#include <string>

#include "operators/quantize_linear_op.h"

namespace morvik {
namespace zent {
namespace operators {

class DequantizeLinearOpZent : public QuantizeLinearOpZent {
 public:
  explicit DequantizeLinearOpZent(const std::string& type) : QuantizeLinearOpZent(type) {}

  std::string OpDebugName() const override { return "dequantize_linear"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
