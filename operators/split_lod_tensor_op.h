// "split_lod_tensor": OutTrue and OutFalse shaped like X until the kernel
// gives each the rows its mask entries select.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lod_split_merge.h"

namespace morvik {
namespace zent {
namespace operators {

class SplitLodTensorOpZent : public OpWithParam<SplitLodTensorParam> {
 public:
  explicit SplitLodTensorOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "split_lod_tensor"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
