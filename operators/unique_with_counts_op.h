// unique_with_counts: the distinct values of X, the position of every
// element among them and their counts; shape inference sizes all three
// outputs like X and the kernel trims them.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace operators {

class UniqueWithCountsOp : public OpWithParam<UniqueWithCountsParam> {
 public:
  explicit UniqueWithCountsOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "unique_with_counts"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
