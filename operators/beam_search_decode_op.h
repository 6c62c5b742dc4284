// beam_search_decode: the whole sentences of the per-step ids and scores a
// beam search collected in two tensor arrays. The kernel sizes both
// outputs.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/beam_search.h"

namespace morvik {
namespace zent {
namespace operators {

class BeamSearchDecodeOpZent : public OpWithParam<BeamSearchDecodeParam> {
 public:
  explicit BeamSearchDecodeOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "BeamSearchDecode"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
