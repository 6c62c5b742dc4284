/*
 * Binds the two tensors and the factor, refuses an input whose channels do not divide by the
 * factor's square, and sizes the output from the dims that passed.
 */
#include "operators/pixel_shuffle_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool PixelShuffleOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Out", kVarLabel);
  OptionalAttr(op_desc, "upscale_factor", &param_.upscale_factor);
  return true;
}

bool PixelShuffleOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  // A zero factor has to be refused before its square becomes the divisor of the modulo below.
  CHECK_OR_FALSE(param_.upscale_factor);
  const DDim& x_dims = param_.x->dims();
  CHECK_EQ_OR_FALSE(x_dims.size(), 4);
  // r * r in 64 bits: a wrapped 32-bit square could be 0.
  const int64_t upscale_factor = param_.upscale_factor;
  CHECK_EQ_OR_FALSE(x_dims[1] % (upscale_factor * upscale_factor), 0);
  return true;
}

bool PixelShuffleOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const int64_t r = param_.upscale_factor;
  int64_t h = 0;
  int64_t w = 0;
  CHECK(!__builtin_mul_overflow(x_dims[2], r, &h) && !__builtin_mul_overflow(x_dims[3], r, &w))
      << "pixel_shuffle: " << x_dims << " times " << r << " overflows 64 bits";
  // With r = 3, [1, 36, 4, 5] becomes [1, 4, 12, 15], the same 180 elements. The channel division
  // is exact only for dims that pass CheckShape.
  param_.output->Resize({x_dims[0], x_dims[1] / (r * r), h, w});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(pixel_shuffle_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::PixelShuffleOpZent>("pixel_shuffle");
}
