// layout and layout_once: a tensor converted between NCHW and NHWC by the
// kernel, which also sets the output's dims order and precision; the
// operator passes dims and LoD on. layout_once runs only on the first run
// of a program.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace operators {

class LayoutOp : public OpWithParam<LayoutParam> {
 public:
  explicit LayoutOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "layout_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class LayoutOnceOp : public LayoutOp {
 public:
  explicit LayoutOnceOp(const std::string& type) : LayoutOp(type) {}

  bool RunsOnce() const override { return true; }
  std::string OpDebugName() const override { return "layout_once_op"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
