// beam_search: one step of a beam search inside a decoding loop. The kernel
// sizes the three outputs; shape inference leaves them as they are.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/beam_search.h"

namespace morvik {
namespace zent {
namespace operators {

class BeamSearchOp : public OpWithParam<BeamSearchParam> {
 public:
  explicit BeamSearchOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "beam_search"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
