// crop: the box of X at the offsets with Out's shape, which the reference
// input Y or the "shape" attribute gives.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class CropOpZent : public OpWithParam<CropParam> {
 public:
  explicit CropOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "crop"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
