// reduce_sum, reduce_prod, reduce_max, reduce_min, reduce_all, reduce_any,
// reduce_mean: one class; the kernel registered under each type reduces.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class ReduceOp : public OpWithParam<ReduceParam> {
 public:
  explicit ReduceOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "reduce"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
