// "fake_dequantize_max_abs": a node of quantisation-aware training. No kernel
// computes it here; the operator only carries it.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class FakeDequantizeMaxAbsOpZent : public OpZent {
 public:
  explicit FakeDequantizeMaxAbsOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override { return true; }
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "fake_dequantize_max_abs"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  FakeDequantizeMaxAbsParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
