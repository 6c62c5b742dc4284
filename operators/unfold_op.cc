#include "operators/unfold_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/op_binding.h"
#include "operators/unfold_extent.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

bool UnfoldOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindOutput(op_desc, scope, "Y", kVarLabel);
  CHECK(param_.X);
  CHECK(param_.Y);
  param_.kernel_sizes = Attr<std::vector<int32_t>>(op_desc, "kernel_sizes");
  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  param_.paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");
  param_.dilations = Attr<std::vector<int32_t>>(op_desc, "dilations");
  return true;
}

bool UnfoldOpZent::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Y);
  const DDim& x_dims = param_.X->dims();
  CHECK_EQ(x_dims.size(), 4);
  return true;
}

bool UnfoldOpZent::InferShapeImpl() const {
  // The rank is checked where the extents are read.
  const DDim& x_dims = param_.X->dims();
  CHECK_EQ(x_dims.size(), 4);
  const std::vector<int32_t>& kernel_sizes = param_.kernel_sizes;
  const std::vector<int32_t>& strides = param_.strides;
  const std::vector<int32_t>& paddings = param_.paddings;
  const std::vector<int32_t>& dilations = param_.dilations;
  CHECK_EQ(kernel_sizes.size(), 2);
  CHECK_EQ(strides.size(), 2);
  CHECK_EQ(paddings.size(), 4);
  CHECK_EQ(dilations.size(), 2);
  const int64_t output_height = UnfoldOutputExtent(x_dims[2], paddings[0], paddings[2],
                                                   kernel_sizes[0], strides[0], dilations[0]);
  const int64_t output_width = UnfoldOutputExtent(x_dims[3], paddings[1], paddings[3],
                                                  kernel_sizes[1], strides[1], dilations[1]);
  CHECK_GT(output_height, 0);
  CHECK_GT(output_width, 0);
  const int64_t rows = x_dims[1] * kernel_sizes[0] * kernel_sizes[1];
  const int64_t columns = output_height * output_width;
  CHECK(output_height <= kInt32Max && output_width <= kInt32Max && rows <= kInt32Max &&
        columns <= kInt32Max)
      << "unfold: the output " << rows << " x " << columns << " does not fit in 32 bits";
  param_.Y->Resize({x_dims[0], rows, columns});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(unfold_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::UnfoldOpZent>("unfold");
}
