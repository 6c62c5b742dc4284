// "ctc_align": Output shaped like Input (the kernel packs it for a LoD
// input); OutputLength [N, 1] for a padded input with InputLength.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence_decoding.h"

namespace morvik {
namespace zent {
namespace operators {

class CtcAlignOpZent : public OpWithParam<CtcAlignParam> {
 public:
  explicit CtcAlignOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "ctc_align"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
