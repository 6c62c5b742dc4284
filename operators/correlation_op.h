// correlation: Output [N, (2d + 1)^2, out_h, out_w] of two feature maps
// Input1 and Input2 [N, C, H, W].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operators/op_with_param.h"
#include "operators/params/correlation.h"

namespace morvik {
namespace zent {
namespace operators {

// The output dims for maps of `batch` x height x width. The strides must be
// 1 or more.
std::vector<int64_t> CorrelationOutputShape(int64_t batch, int64_t height, int64_t width,
                                            int32_t stride1, int32_t stride2,
                                            int32_t kernel_size, int32_t pad_size,
                                            int32_t max_displacement);

class CorrelationOp : public OpWithParam<CorrelationParam> {
 public:
  explicit CorrelationOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "correlation"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
