// "search_seq_softmax": a softmax over each sequence's rows, along axis 1.
// No kernel of this library runs it.
#include <string>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/params/softmax.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchSeqSoftmaxOp : public OpWithParam<SoftmaxParam> {
 public:
  explicit SearchSeqSoftmaxOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.x);
    CHECK_OR_FALSE(param_.output);
    return true;
  }

  bool InferShapeImpl() const override {
    if (param_.output != param_.x) {
      param_.output->Resize(param_.x->dims());
      param_.output->set_lod(param_.x->lod());
    }
    return true;
  }

  std::string OpDebugName() const override { return "search_seq_softmax_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.x = BindInput(op_desc, scope, "X");
    param_.output = BindOutput(op_desc, scope, "Out");
    param_.axis = 1;
    CHECK(param_.x);
    CHECK(param_.output);
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(search_seq_softmax_op) {
  RegisterOperator<SearchSeqSoftmaxOp>("search_seq_softmax");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
