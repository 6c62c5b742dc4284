// "shuffle_channel": reorders the channels of an NCHW tensor in groups; the
// output has the input's shape.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ShuffleChannelOpZent : public OpWithParam<ShuffleChannelParam> {
 public:
  explicit ShuffleChannelOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "shuffle_channel"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
