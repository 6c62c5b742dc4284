// "bilinear_interp_v2" and "nearest_interp_v2": as the first version
// (interpolate_op.h), with one scale factor per spatial axis: the first two
// values of the "Scale" tensor, used as they are, else the first two of the
// attribute "scale", which must be positive.
#pragma once

#include <string>

#include "operators/interpolate_op.h"

namespace morvik {
namespace zent {
namespace operators {

class InterpolateV2Op : public InterpolateOpBase {
 public:
  explicit InterpolateV2Op(const std::string& type);

 protected:
  void AttachScale(const fbs::OpDescView& op_desc) override;
  bool SizeFromScale(int h, int w, int* out_h, int* out_w) const override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
