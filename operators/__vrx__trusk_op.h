// The accelerator's fused text-matching blocks ("__vrx__trusk_" types): embedding,
// GRNN and attention blocks, a match-convolution top-k block and the final merge.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

// The slots every block of this unit shares: nothing to check.
template <typename ParamT>
class VRXTruskOp : public OpWithParam<ParamT> {
 public:
  // Derived blocks inherit this constructor through their using-declarations, so the type string
  // given at creation reaches the base class unchanged.
  explicit VRXTruskOp(const std::string& type) : OpWithParam<ParamT>(type) {}
  // Accepts every param, so a block with preconditions on its tensors has to override this or test
  // them in its own InferShapeImpl.
  bool CheckShape() const override { return true; }
  using OpZent::AttachImpl;
};

// Instantiating the template with this block's own param type gives it a param_ holding just its
// slots.
class VRXTruskBidEmbGrnnAttOp : public VRXTruskOp<VRXTruskBidEmbGrnnAttParam> {
 public:
  using VRXTruskOp::VRXTruskOp;
  // Being const, it can't rebind param_ and can only act on the tensors that AttachImpl stored
  // there.
  bool InferShapeImpl() const override;
  // Fixed text, independent of the type string passed to the constructor.
  std::string OpDebugName() const override { return "VRXTruskBidEmbGrnnAttOp"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

// A sibling of VRXTruskBidEmbGrnnAttOp, not a subclass: a change to the binding or shape code of
// one doesn't reach the other.
class VRXTruskBidEmbGrnnAttOp2 : public VRXTruskOp<VRXTruskBidEmbGrnnAttParam2> {
 public:
  using VRXTruskOp::VRXTruskOp;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXTruskBidEmbGrnnAttOp2"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class VRXTruskBidEmbAttOp : public VRXTruskOp<VRXTruskBidEmbAttParam> {
 public:
  using VRXTruskOp::VRXTruskOp;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXTruskBidEmbAttOp"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class VRXTruskMatchConvTopkOp : public VRXTruskOp<VRXTruskMatchConvTopkParam> {
 public:
  using VRXTruskOp::VRXTruskOp;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXTruskMatchConvTopkOp"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

// Like the other blocks it inherits the accepting CheckShape, so shape inference is its own first
// place to reject input.
class VRXTruskMergeAllOp : public VRXTruskOp<VRXTruskMergeAllParam> {
 public:
  using VRXTruskOp::VRXTruskOp;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXTruskMergeAllOp"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
