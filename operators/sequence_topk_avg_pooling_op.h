// "sequence_topk_avg_pooling": per channel, the average of the k largest
// values for each k of topks. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceTopkAvgPoolingOpZent : public OpWithParam<SequenceTopkAvgPoolingParam> {
 public:
  explicit SequenceTopkAvgPoolingOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_topk_avg_pooling"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
