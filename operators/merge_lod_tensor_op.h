// "merge_lod_tensor": Out shaped like InTrue until the kernel merges both
// inputs by the mask.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lod_split_merge.h"

namespace morvik {
namespace zent {
namespace operators {

class MergeLodTensorOpZent : public OpWithParam<MergeLodTensorParam> {
 public:
  explicit MergeLodTensorOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "merge_lod_tensor"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
