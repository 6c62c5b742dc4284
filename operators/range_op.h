// range: the 1-D sequence start, start + step, ... stopping before end, from
// three one-element tensors of one element type.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

// The element count of the range, after checking that step is not 0 and
// points from start towards end (fatal otherwise).
template <typename T>
int64_t GetSize(T start, T end, T step);

class RangeOpZent : public OpZent {
 public:
  explicit RangeOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "range"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const RangeParam& param() const { return param_; }

 private:
  RangeParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
