// The fully connected operator "fc": the input flattened to a matrix at a
// column boundary, times a 2-D weight, plus an optional bias and activation.
#pragma once

#include <string>

#include "core/dim.h"
#include "core/op_zent.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

// {product of dims[0, k), product of dims[k, rank)}; both ranges are clamped
// to the rank and an empty range gives 1.
DDim FlattenDimsTo2D(const DDim& dims, int k);

class FcOpZent : public OpZent {
 public:
  explicit FcOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "fc"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const FcParam& param() const { return param_; }

 private:
  FcParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
