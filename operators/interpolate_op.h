// "nearest_interp" and "bilinear_interp": resize the two spatial axes of an
// NCHW tensor. The output size comes from the first source present: the
// size tensors "SizeTensor", the size tensor "OutSize", a scale (tensor
// "Scale" or attribute "scale"), the attributes "out_h" and "out_w". The
// second version ("*_interp_v2", interpolate_v2_op.h) shares everything but
// the scale and uses the helpers below.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/op_params.h"

namespace morvik {
namespace zent {
namespace operators {

class InterpolateOp : public OpZent {
 public:
  explicit InterpolateOp(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "interpolate"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  InterpolateParam param_;
};

namespace interpolate {

// Binds X, Out and the optional OutSize, SizeTensor and Scale.
void AttachTensors(const fbs::OpDescView& op_desc, Scope* scope, InterpolateParam* param);
// Reads the attributes other than "scale".
void AttachAttributes(const fbs::OpDescView& op_desc, InterpolateParam* param);
// X and Out bound (soft checks).
bool CheckBound(const InterpolateParam& param);
// The dims of X, which must have rank 4.
const DDim& InputDims(const InterpolateParam& param);
// The output size from SizeTensor, else OutSize; false when neither is bound.
bool SizeFromTensors(const InterpolateParam& param, int* out_h, int* out_w);
// Out becomes {n, c, out_h, out_w} with the LoD of X.
void SetOutput(const InterpolateParam& param, int out_h, int out_w);

}  // namespace interpolate

}  // namespace operators
}  // namespace zent
}  // namespace morvik
