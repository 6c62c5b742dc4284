// "shuffle_channel": reorders the channels of an NCHW tensor in groups; the
// output has the input's shape.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ShuffleChannelOpZent : public OpZent {
 public:
  explicit ShuffleChannelOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "shuffle_channel"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  ShuffleChannelParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
