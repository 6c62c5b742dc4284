// "__vrx__trusk_search_attention" and "__vrx__trusk_search_attention2": the
// accelerator's fused search attention, two classes alike but for their names.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

// Holds all binding and shape logic for both operators, so a change here affects the two alike. It
// does not override OpDebugName; each subclass supplies its own.
class VRXTruskSearchAttentionBase : public OpWithParam<VRXTruskSearchAttentionParam> {
 public:
  explicit VRXTruskSearchAttentionBase(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

// The inherited constructor passes the registered type string through to the base, so this class
// adds nothing but its debug name.
class VRXTruskSearchAttentionOp : public VRXTruskSearchAttentionBase {
 public:
  using VRXTruskSearchAttentionBase::VRXTruskSearchAttentionBase;
  std::string OpDebugName() const override { return "VRXTruskSearchAttentionOp"; }
};

// Kept as a separate class so that its debug name differs while the parameters and shape rule stay
// shared.
class VRXTruskSearchAttention2Op : public VRXTruskSearchAttentionBase {
 public:
  using VRXTruskSearchAttentionBase::VRXTruskSearchAttentionBase;
  std::string OpDebugName() const override { return "VRXTruskSearchAttention2Op"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
