// "nearest_interp" and "bilinear_interp": resize the two spatial axes of an
// NCHW tensor. The output size comes from the first source present: the
// size tensors "SizeTensor", the size tensor "OutSize", a scale (tensor
// "Scale" or attribute "scale"), the attributes "out_h" and "out_w". The
// second version ("*_interp_v2", interpolate_v2_op.h) differs only in the
// scale, which InterpolateOpBase leaves to the version's class.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/interpolate.h"

namespace morvik {
namespace zent {
namespace operators {

class InterpolateOpBase : public OpWithParam<InterpolateParam> {
 public:
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "interpolate"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 protected:
  explicit InterpolateOpBase(const std::string& type);
  // Reads the attribute "scale", which is present.
  virtual void AttachScale(const fbs::OpDescView& op_desc) = 0;
  // The output size from the scale of an h x w input; false when no scale
  // decides and "out_h", "out_w" do.
  virtual bool SizeFromScale(int h, int w, int* out_h, int* out_w) const = 0;
};

// One factor for both axes: the "Scale" tensor's, else the attribute's; a
// factor that is not positive leaves the size to "out_h", "out_w".
class InterpolateOp : public InterpolateOpBase {
 public:
  explicit InterpolateOp(const std::string& type);

 protected:
  void AttachScale(const fbs::OpDescView& op_desc) override;
  bool SizeFromScale(int h, int w, int* out_h, int* out_w) const override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
