// io_copy and io_copy_once: a tensor, a tensor array or both copied into an
// output variable between the memories of two targets. The operator binds
// and checks the pairs and passes shape information on; the copy is a
// kernel's (none is registered here). io_copy_once runs only on the first
// run of a program.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace operators {

class IoCopyOp : public OpWithParam<IoCopyParam> {
 public:
  explicit IoCopyOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "io_copy_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class IoCopyOnceOp : public IoCopyOp {
 public:
  explicit IoCopyOnceOp(const std::string& type) : IoCopyOp(type) {}

  bool RunsOnce() const override { return true; }
  std::string OpDebugName() const override { return "io_copy_once_op"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
