// "crf_decoding": ViterbiPath [T, 1] with the LoD of Emission [T, D], or
// [N, S] for a padded Emission [N, S, D] with Length.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence_decoding.h"

namespace morvik {
namespace zent {
namespace operators {

class CrfDecodingOpZent : public OpWithParam<CrfDecodingParam> {
 public:
  explicit CrfDecodingOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "crf_decoding"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
