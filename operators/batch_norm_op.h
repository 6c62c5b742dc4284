// "batch_norm" and "sync_batch_norm": per-channel normalisation of an NCHW
// tensor, in inference form or with the four statistics outputs of
// training.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/batch_norm.h"

namespace morvik {
namespace zent {
namespace operators {

class BatchNormOp : public OpWithParam<BatchNormParam> {
 public:
  explicit BatchNormOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "batch_norm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
