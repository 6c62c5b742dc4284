// "sampling_id": one class index per row of a [rows, classes] X.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace operators {

class SamplingIdOp : public OpWithParam<SamplingIdParam> {
 public:
  explicit SamplingIdOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sampling_id_op"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
