// "sequence_arithmetic" and "search_seq_arithmetic" (one class): X op Y over
// 2-D sequence batches. No kernel of this library runs them.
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

class SequenceArithmeticOp : public OpWithParam<SequenceArithmeticParam> {
 public:
  explicit SequenceArithmeticOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.X);
    CHECK_OR_FALSE(param_.Y);
    CHECK_EQ(param_.X->dims().size(), 2) << "Input X should a 2-D Tensor";
    CHECK_EQ(param_.Y->dims().size(), 2) << "Input Y should a 2-D Tensor";
    CHECK_OR_FALSE(param_.Out);
    return true;
  }

  bool InferShapeImpl() const override {
    if (param_.Out != param_.X) {
      param_.Out->Resize(param_.X->dims());
      param_.Out->set_lod(param_.X->lod());
    }
    return true;
  }

  std::string OpDebugName() const override { return "sequence_arithmetic"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
    param_.Y = scope->FindTensor(FirstInputName(op_desc, "Y"));
    param_.Out = BindOutput(op_desc, scope, "Out");
    param_.op_type = Attr<int32_t>(op_desc, "op_type");
    CHECK(param_.X);
    CHECK(param_.Y);
    CHECK(param_.Out);
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(sequence_arithmetic_op) {
  RegisterOperator<SequenceArithmeticOp>("sequence_arithmetic");
  RegisterOperator<SequenceArithmeticOp>("search_seq_arithmetic");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
