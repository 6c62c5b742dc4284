/*
 * Attaches, validates and shapes the correlation of two feature maps. AttachImpl copies tensor
 * pointers and attributes into param_, CheckShape tests them, and InferShapeImpl passes them to
 * CorrelationOutputShape. That order matters: shape inference dereferences the tensors, indexes
 * four dims and divides by both strides without testing them again.
 */
#include "operators/correlation_op.h"

#include <cmath>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

std::vector<int64_t> CorrelationOutputShape(int64_t batch, int64_t height, int64_t width,
                                            int32_t stride1, int32_t stride2,
                                            int32_t kernel_size, int32_t pad_size,
                                            int32_t max_displacement) {
  // Integer division keeps only whole steps of stride2 on either side of zero. With
  // max_displacement 20 and stride2 2, d is 10 and the output has 21 * 21 = 441 channels.
  const int64_t d = max_displacement / stride2;
  const int64_t border = static_cast<int64_t>(max_displacement) + (kernel_size - 1) / 2;
  // The border is taken off both sides after padding, and a partial last step counts because of
  // the ceil. Size 47, pad_size 20, max_displacement 20 and kernel_size 1 leave a span of 47, so
  // stride1 2 gives 23.5, rounded up to 24. Integer division would yield 23.
  const auto extent = [&](int64_t size) {
    const float span = static_cast<float>(size + 2 * static_cast<int64_t>(pad_size) - 2 * border);
    return static_cast<int64_t>(std::ceil(span / static_cast<float>(stride1)));
  };
  return {batch, (2 * d + 1) * (2 * d + 1), extent(height), extent(width)};
}

bool CorrelationOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Absent variables bind null; CheckShape stops on them.
  param_.input1 = scope->FindTensor(FirstInputName(op_desc, "Input1"));
  param_.input2 = scope->FindTensor(FirstInputName(op_desc, "Input2"));
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Output"));
  param_.output = out != nullptr ? out->GetMutable<TensorZent>() : nullptr;
  param_.pad_size = Attr<int32_t>(op_desc, "pad_size");
  param_.kernel_size = Attr<int32_t>(op_desc, "kernel_size");
  param_.max_displacement = Attr<int32_t>(op_desc, "max_displacement");
  param_.stride1 = Attr<int32_t>(op_desc, "stride1");
  param_.stride2 = Attr<int32_t>(op_desc, "stride2");
  param_.corr_type_multiply = Attr<int32_t>(op_desc, "corr_type_multiply");
  return true;
}

bool CorrelationOp::CheckShape() const {
  CHECK(param_.input1);
  CHECK(param_.input2);
  CHECK(param_.output);
  const DDim& x_dims = param_.input1->dims();
  const DDim& y_dims = param_.input2->dims();
  CHECK_EQ(x_dims.size(), 4UL) << "Input(X) of CorrelationOp must be 4 dims. But received dims is: "
                               << x_dims;
  CHECK_EQ(y_dims.size(), 4UL) << "Input(Y) of CorrelationOp must be 4 dims. But received dims is: "
                               << y_dims;
  // The shape divides by the strides and the kernel normalises by
  // kernel_size squared.
  CHECK_GE(param_.kernel_size, 1) << "correlation: kernel_size must be 1 or more";
  CHECK_GE(param_.stride1, 1) << "correlation: stride1 must be 1 or more";
  CHECK_GE(param_.stride2, 1) << "correlation: stride2 must be 1 or more";
  return true;
}

bool CorrelationOp::InferShapeImpl() const {
  // Only Input1 supplies batch, height and width; its channel count, x[1], does not affect the
  // output dims.
  const DDim& x = param_.input1->dims();
  param_.output->Resize(CorrelationOutputShape(x[0], x[2], x[3], param_.stride1, param_.stride2,
                                               param_.kernel_size, param_.pad_size,
                                               param_.max_displacement));
  return true;
}

MORVIK_REGISTER_OPERATORS(correlation_op) { RegisterOperator<CorrelationOp>("correlation"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
