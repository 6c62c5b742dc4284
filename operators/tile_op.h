// tile: repeats X along each axis by the counts of the "RepeatTimes"
// tensor, the "repeat_times_tensor" list or the attribute "repeat_times",
// read again for every shape inference and by the kernel for every run.
#pragma once

#include <string>

#include "core/kernel.h"
#include "core/op_zent.h"
#include "operators/params/tile.h"

namespace morvik {
namespace zent {
namespace operators {

class TileOp : public OpZent {
 public:
  explicit TileOp(const std::string& type) : OpZent(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "tile"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  const TileParam& param() const { return param_; }

 private:
  TileParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
