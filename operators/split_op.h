// "split": cuts one tensor into a list along one axis, into equal parts or
// parts of the given extents.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class SplitOp : public OpWithParam<SplitParam> {
 public:
  explicit SplitOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "split"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // The shapes follow the values of the axis and section tensors, which the
  // cache does not compare.
  bool UsesShapeCache() const override {
    return param_.axis_tensor == nullptr && param_.sections_tensor_list.empty();
  }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
