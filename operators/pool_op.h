// The pooling operator ("pool2d"): max or average pooling with explicit,
// "SAME" or "VALID" padding, global and adaptive forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dim.h"
#include "core/op_zent.h"
#include "operators/params/pool.h"

namespace morvik {
namespace zent {
namespace operators {

class PoolOpZent : public OpZent {
 public:
  explicit PoolOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "pool2d"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const PoolParam& param() const { return param_; }

 private:
  PoolParam param_;
};

// The "paddings" attribute as the pooling operators keep it, shared with
// their kernels: four entries, a two-entry list {p0, p1} becoming
// {p0, p0, p1, p1}; another length is fatal.
std::shared_ptr<std::vector<int32_t>> PoolPaddings(std::vector<int32_t> paddings);

// Resolves "SAME" and "VALID" in place, then zeroes every padding under
// global or adaptive pooling.
void UpdatePadding(std::vector<int32_t>* paddings, bool global_pooling, bool adaptive,
                   const std::string& padding_algorithm, const DDim& x_dims,
                   const std::vector<int32_t>& strides, const std::vector<int32_t>& ksize);

// Output extent of a pooling window, computed in 64 bits: fatal when it is
// not positive or does not fit 32 bits.
int32_t PoolOutputSize(int32_t in, int32_t ksize, int32_t pad_begin, int32_t pad_end,
                       int32_t stride, bool ceil_mode);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
