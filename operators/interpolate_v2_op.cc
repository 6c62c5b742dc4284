#include "operators/interpolate_v2_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

InterpolateV2Op::InterpolateV2Op(const std::string& type) : InterpolateOpBase(type) {}

void InterpolateV2Op::AttachScale(const fbs::OpDescView& op_desc) {
  const std::vector<float> scale = Attr<std::vector<float>>(op_desc, "scale");
  if (scale.empty()) return;
  param_.scale_values = scale;
  param_.scale = scale.front();
}

bool InterpolateV2Op::SizeFromScale(int h, int w, int* out_h, int* out_w) const {
  float scale_h = 0.f;
  float scale_w = 0.f;
  if (param_.Scale != nullptr) {
    const std::vector<float> scale = ReadFloatValues(param_.Scale, 2, "Scale");
    scale_h = scale[0];
    scale_w = scale[1];
  } else if (!param_.scale_values.empty()) {
    const std::vector<float>& scale = param_.scale_values;
    CHECK_GE(scale.size(), 2u) << "Attr(scale) of Op(interpolate) must hold a height and a "
                                  "width factor";
    scale_h = scale[0];
    scale_w = scale[1];
    CHECK_GT(scale_h, 0) << "scale_h must be greater 0.";
    CHECK_GT(scale_w, 0) << "scale_w must be greater 0.";
  } else {
    return false;
  }
  *out_h = arm_semantics::CvtTruncS32(scale_h * static_cast<float>(h));
  *out_w = arm_semantics::CvtTruncS32(scale_w * static_cast<float>(w));
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(interpolate_v2_op) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::InterpolateV2Op;
  RegisterOperator<InterpolateV2Op>("bilinear_interp_v2");
  RegisterOperator<InterpolateV2Op>("nearest_interp_v2");
}
