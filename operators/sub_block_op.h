// The base of the operators that run a sub-block of the program ("while",
// "conditional_block"): they keep the program description handed over
// before attaching, bind the block index and the attach scope, infer
// nothing and check that condition, description and scope are bound.
// ParamT has the fields cond, block_idx, program_desc and exec_scope.
#pragma once

#include <memory>
#include <string>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

template <typename ParamT>
class SubBlockOp : public OpWithParam<ParamT> {
 public:
  explicit SubBlockOp(const std::string& type) : OpWithParam<ParamT>(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.cond);
    CHECK_OR_FALSE(param_.program_desc);
    CHECK_OR_FALSE(param_.exec_scope);
    return true;
  }
  bool InferShapeImpl() const override { return true; }
  bool InferType() override { return true; }
  void SetProgramDesc(std::shared_ptr<const fbs::ProgramDescView> program_desc) override {
    param_.program_desc = std::move(program_desc);
  }

 protected:
  using OpWithParam<ParamT>::param_;

  // The last steps of attaching, in this order: the description, the
  // block index ("sub_block", >= 0), the scope.
  void BindSubBlock(const fbs::OpDescView& op_desc, Scope* scope) {
    CHECK(param_.program_desc);
    param_.block_idx = Attr<int32_t>(op_desc, "sub_block");
    CHECK_GE(param_.block_idx, 0);
    param_.exec_scope = scope;
    CHECK(param_.exec_scope);
  }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
