/*
 * Binds the tensors and window settings of a max pooling, validates them and derives one shape for
 * both the pooled values and the mask. AttachImpl stores everything in param_, with the paddings
 * already expanded. CheckShape ties the number of window sizes to the rank of X, and
 * InferShapeImpl relies on that when it indexes extents, strides and paddings by the same counter.
 */
#include "operators/max_pool_with_index_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/pool_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool MaxPoolWithIndexOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", "scope->FindVar(x)");
  param_.output = BindOutput(op_desc, scope, "Out", "scope->FindVar(out)");
  param_.mask = BindOutput(op_desc, scope, "Mask", "scope->FindVar(mask)");
  param_.ksize = Attr<std::vector<int32_t>>(op_desc, "ksize");
  param_.global_pooling = Attr<bool>(op_desc, "global_pooling");
  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  const std::vector<int32_t> paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");
  OptionalAttr(op_desc, "adaptive", &param_.adaptive);
  param_.paddings = PoolPaddings(paddings);
  return true;
}

bool MaxPoolWithIndexOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const DDim& x_dims = param_.x->dims();
  const std::vector<int32_t>& ksize = param_.ksize;
  const std::vector<int32_t>& strides = param_.strides;
  const std::vector<int32_t>& paddings = *param_.paddings;
  CHECK_OR_FALSE(x_dims.size() == 4 || x_dims.size() == 5);
  // One window size per spatial axis: a rank 4 X needs two entries in ksize, a rank 5 X three. The
  // strides must match that count because the shape loop indexes both lists together.
  CHECK_OR_FALSE(x_dims.size() - ksize.size() == 2U);
  CHECK_OR_FALSE(ksize.size() == strides.size());
  CHECK_OR_FALSE(paddings.size() == 4L);
  return true;
}

bool MaxPoolWithIndexOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  std::vector<int64_t> shape = {x_dims[0], x_dims[1]};
  const std::vector<int32_t>& ksize = param_.ksize;
  if (param_.adaptive) {
    // In adaptive mode ksize is itself the output size: X {2,8,32,32} with ksize {7,7} gives
    // {2,8,7,7}, and strides and paddings play no part.
    shape.insert(shape.end(), ksize.begin(), ksize.end());
  } else {
    const std::vector<int32_t>& paddings = *param_.paddings;
    for (size_t i = 0; i < ksize.size(); ++i) {
      const int64_t stride = param_.strides[i];
      // Must precede the division below, as integer division by zero is undefined.
      CHECK_NE(stride, 0) << "max_pool2d_with_index: strides[" << i << "] is 0";
      // Worked in 64 bits. An extent of 32 with ksize 3, padding 1 and stride 2 gives (32 - 3 + 2)
      // / 2 + 1 = 16; the division drops the remainder.
      const int64_t extent = (x_dims[i + 2] - ksize[i] + 2 * int64_t{paddings[i]}) / stride + 1;
      CHECK(extent >= 0 && extent <= std::numeric_limits<int32_t>::max())
          << "max_pool2d_with_index: output extent " << extent << " of spatial axis " << i
          << " from " << x_dims << ", ksize " << ksize[i] << ", padding " << paddings[i]
          << ", stride " << stride;
      shape.push_back(extent);
    }
  }
  param_.output->Resize(shape);
  param_.mask->Resize(shape);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(max_pool_with_index_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::MaxPoolWithIndexOpZent>(
      "max_pool2d_with_index");
}
