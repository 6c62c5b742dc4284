// top_k: the "k" largest values of each row of X (last axis), and their columns.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class TopkOp : public OpWithParam<TopkParam> {
 public:
  explicit TopkOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "topk"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
