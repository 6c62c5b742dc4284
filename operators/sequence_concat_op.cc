// "sequence_concat": sequence batches concatenated sequence by sequence. No
// kernel of this library runs it.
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

class SequenceConcatOp : public OpWithParam<SequenceConcatParam> {
 public:
  explicit SequenceConcatOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override {
    CHECK_GT(param_.X.size(), 1) << "The number of input sequences is at least two.";
    CHECK_OR_FALSE(param_.Out);
    return true;
  }

  std::string OpDebugName() const override { return "sequence_concat"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override {
    param_.X = BindInputList(op_desc, scope, "X", kVarLabel);
    param_.Out = BindOutput(op_desc, scope, "Out");
    CHECK(param_.Out) << "Output(Out) of Sequence Concat Op should not be null.";
    return true;
  }
};

MORVIK_REGISTER_OPERATORS(sequence_concat_op) {
  RegisterOperator<SequenceConcatOp>("sequence_concat");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
