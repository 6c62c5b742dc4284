// "pixel_shuffle": depth to space, [N, C * r * r, H, W] to [N, C, H * r,
// W * r] for the "upscale_factor" r.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/pixel_shuffle.h"

namespace morvik {
namespace zent {
namespace operators {

class PixelShuffleOpZent : public OpWithParam<PixelShuffleParam> {
 public:
  explicit PixelShuffleOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "pixel_shuffle"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
