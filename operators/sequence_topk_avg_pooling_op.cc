// "sequence_topk_avg_pooling": per channel, the average of the k largest
// values for each k of topks. No kernel of this library runs it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/params/search.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceTopkAvgPoolingOpZent : public OpWithParam<SequenceTopkAvgPoolingParam> {
 public:
  explicit SequenceTopkAvgPoolingOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.X);
    CHECK_OR_FALSE(param_.ROW);
    CHECK_OR_FALSE(param_.COLUMN);
    CHECK_OR_FALSE(param_.Out);
    CHECK_OR_FALSE(param_.pos);
    return true;
  }

  bool InferShapeImpl() const override {
    CHECK_GE(param_.ROW->dims().size(), 1UL) << "sequence_topk_avg_pooling: ROW has rank 0";
    param_.Out->Resize({param_.ROW->dims()[0],
                        static_cast<int64_t>(param_.topks.size()) * param_.channel_num});
    if (param_.Out != param_.ROW) param_.Out->set_lod(param_.ROW->lod());
    return true;
  }

  std::string OpDebugName() const override { return "sequence_topk_avg_pooling"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.X = BindInput(op_desc, scope, "X", kVarLabel);
    param_.ROW = BindInput(op_desc, scope, "ROW", kVarLabel);
    param_.COLUMN = BindInput(op_desc, scope, "COLUMN", kVarLabel);
    param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
    param_.pos = BindOutput(op_desc, scope, "pos", kVarLabel);
    param_.channel_num = Attr<int32_t>(op_desc, "channel_num");
    param_.topks = Attr<std::vector<int>>(op_desc, "topks");
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(sequence_topk_avg_pooling_op) {
  RegisterOperator<SequenceTopkAvgPoolingOpZent>("sequence_topk_avg_pooling");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
