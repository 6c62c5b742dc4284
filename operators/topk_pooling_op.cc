// "topk_pooling": the top_k largest values of each feature map. No kernel of
// this library runs it.
#include <cstdint>
#include <string>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/params/search.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

class TopkPoolingOp : public OpWithParam<TopkPoolingParam> {
 public:
  explicit TopkPoolingOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.X);
    CHECK_OR_FALSE(param_.Y);
    CHECK_OR_FALSE(param_.Out);
    return true;
  }

  bool InferShapeImpl() const override {
    DDim out = param_.X->dims();
    CHECK_GE(out.size(), 2UL) << "topk_pooling: X needs a channel dimension";
    out[1] *= param_.top_k;
    param_.Out->Resize(out);
    if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
    return true;
  }

  std::string OpDebugName() const override { return "topk_pooling"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
    param_.Y = scope->FindTensor(FirstInputName(op_desc, "Y"));
    param_.Out = BindOutput(op_desc, scope, "Out");
    param_.top_k = Attr<int32_t>(op_desc, "top_k");
    param_.feat_map_num = Attr<int32_t>(op_desc, "feat_map_num");
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(topk_pooling_op) { RegisterOperator<TopkPoolingOp>("topk_pooling"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
