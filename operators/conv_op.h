// The convolution operators ("conv2d", "conv3d", "depthwise_conv2d"), and the
// padding and activation rules they share with the transposed convolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dim.h"
#include "operators/op_with_param.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace operators {

class ConvOpZent : public OpWithParam<ConvParam> {
 public:
  explicit ConvOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  using OpZent::AttachInput;
  bool AttachInput(const OpDescAPI& op_desc, Scope* scope) override;
  std::string OpDebugName() const override { return "conv2d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

 private:
  std::string padding_algorithm_;
};

// Begin and end padding of one spatial extent under "SAME": the output
// extent is ceil(in / stride) and the odd unit of padding goes to the end.
void SamePadding(int64_t in, int32_t stride, int32_t kernel, int32_t* begin, int32_t* end);

// Resolves "SAME" (paddings from the input size, dilations 1) and "VALID"
// (no padding) in place; any other algorithm leaves both lists alone.
void UpdatePaddingAndDilation(std::vector<int32_t>* paddings, std::vector<int32_t>* dilations,
                              const std::vector<int32_t>& strides,
                              const std::string& padding_algorithm, const DDim& in_dims,
                              const DDim& filter_dims);

// Fatal unless `extent` (computed in 64 bits) is positive and fits 32 bits.
int32_t CheckedExtent(int64_t extent, const char* op);

// Fatal unless the algorithm is "EXPLICIT", "SAME" or "VALID".
void CheckPaddingAlgorithm(const std::string& algorithm, const char* op);

// Output extent of a convolution, computed in 64 bits: fatal when it is not
// positive or does not fit 32 bits.
int32_t ConvOutputSize(int32_t in, int32_t filter, int32_t dilation, int32_t pad_begin,
                       int32_t pad_end, int32_t stride);

// The output extent of one spatial dimension (ConvOutputSize and the
// transposed convolution's).
using ConvExtentFn = int32_t (*)(int32_t in, int32_t filter, int32_t dilation, int32_t pad_begin,
                                 int32_t pad_end, int32_t stride);

// Resolves the padding algorithm on the record's shared paddings and
// dilations for its input and filter dims, then appends one output extent
// per stride to *shape.
void AppendConvExtents(const ConvParam& param, const std::string& padding_algorithm,
                       ConvExtentFn extent, std::vector<int64_t>* shape);

// Paddings given once per spatial dimension, {a, b} or {a, b, c}, become a
// begin and end pair each: {a, a, b, b}.
std::vector<int32_t> ExpandPaddings(const std::vector<int32_t>& paddings);

// Fatal unless every stride and `groups` are positive, there is one dilation
// per stride and two paddings per stride. `op` names the operator family in
// the messages.
void CheckConvGeometry(const ConvParam& param, const char* op);

// The type and attributes of a fused "relu6", "leaky_relu", "hard_swish" or
// "hard_sigmoid" into *act; false, leaving it alone, for another name.
bool ReadActivationAttrs(const fbs::OpDescView& op_desc, const std::string& name,
                         ActivationParam* act);

// The fused activation of a convolution: when "with_act" is present and
// true, marks the block active and fills it from "act_type" and its
// attributes. `extended` also accepts "hard_swish", "hard_sigmoid" and
// "prelu". Returns false, with the name in *act_type, for an "act_type"
// outside the accepted names; the caller reports it.
bool BindFusedActivation(const fbs::OpDescView& op_desc, Scope* scope, bool extended,
                         ConvParam* param, std::string* act_type);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
