// "__vrx__bigru": the accelerator's bidirectional GRU layer with the
// multiplications that feed it. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXBiGRUOp : public OpWithParam<BiGRUParam> {
 public:
  explicit VRXBiGRUOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "BiGRU Op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
