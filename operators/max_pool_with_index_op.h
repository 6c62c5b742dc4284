// "max_pool2d_with_index": max pooling that also gives, in "Mask", the
// position of each maximum within its input plane. The two-entry paddings
// {p0, p1} become {p0, p0, p1, p1}; the shape rule reads entries 0 and 1
// for height and width.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/pool.h"

namespace morvik {
namespace zent {
namespace operators {

class MaxPoolWithIndexOpZent : public OpWithParam<PoolParam> {
 public:
  explicit MaxPoolWithIndexOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "max_pool2d_with_index"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
