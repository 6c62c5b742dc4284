// top_k_v2: the k largest values along "axis" of X, k from "k" or the tensor "K", and their positions.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class TopkV2Op : public OpZent {
 public:
  explicit TopkV2Op(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "topk_v2"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  const TopkParam& param() const { return param_; }

 private:
  TopkParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
