// The sparse 1x1 convolution operator ("sparse_conv2d").
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sparse_conv.h"

namespace morvik {
namespace zent {
namespace operators {

class SparseConvOp : public OpWithParam<SparseConvParam> {
 public:
  explicit SparseConvOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sparse_conv2d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
