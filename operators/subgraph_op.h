// subgraph: stands for a sub-block of the program that runs as a whole. The
// operator collects the block index, the variables crossing its border with
// their scales and the program description into SubgraphParam, and passes
// the LoD of the first data input that has one to the data outputs. No
// kernel for it is registered here.
#pragma once

#include <memory>
#include <string>

#include "operators/op_with_param.h"
#include "operators/params/framework.h"

namespace morvik {
namespace zent {
namespace operators {

class SubgraphOp : public OpWithParam<SubgraphParam> {
 public:
  explicit SubgraphOp(const std::string& type) : OpWithParam(type) {}
  ~SubgraphOp() override = default;

  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "subgraph"; }
  void SetProgramDesc(std::shared_ptr<const fbs::ProgramDescView> program_desc) override {
    param_.program_desc = std::move(program_desc);
  }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
