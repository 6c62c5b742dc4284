// index_select: the slices of X along "dim" that the int64 "Index" names.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class Index_selectOpZent : public OpZent {
 public:
  explicit Index_selectOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "index_select"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  const Index_selectParam& param() const { return param_; }

 private:
  Index_selectParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
