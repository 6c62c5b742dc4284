// The transposed convolutions ("conv2d_transpose",
// "depthwise_conv2d_transpose"), filling the convolution's record.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace operators {

class ConvTransposeOpZent : public OpWithParam<ConvParam> {
 public:
  explicit ConvTransposeOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "conv_transpose"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  std::string padding_algorithm_;
};

// Output extent of a transposed convolution before output_size and
// output_padding, in wrapping 32-bit arithmetic.
int32_t ConvTransposeOutputSize(int32_t in, int32_t filter, int32_t dilation, int32_t pad_begin,
                                int32_t pad_end, int32_t stride);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
