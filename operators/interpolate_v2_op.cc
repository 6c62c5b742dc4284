#include "operators/interpolate_v2_op.h"

#include <vector>

#include "operators/interpolate_op.h"
#include "operators/op_binding.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

InterpolateV2Op::InterpolateV2Op(const std::string& type) : OpZent(type) {}

bool InterpolateV2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  interpolate::AttachTensors(op_desc, scope, &param_);
  std::vector<float> scale;
  if (OptionalAttr(op_desc, "scale", &scale)) {
    if (!scale.empty()) {
      param_.scale_values = scale;
      param_.scale = scale.front();
    }
  }
  interpolate::AttachAttributes(op_desc, &param_);
  return true;
}

bool InterpolateV2Op::CheckShape() const { return interpolate::CheckBound(param_); }

bool InterpolateV2Op::InferShapeImpl() const {
  const DDim& x_dims = interpolate::InputDims(param_);
  const int h = static_cast<int>(x_dims[2]);
  const int w = static_cast<int>(x_dims[3]);
  int out_h = param_.out_h;
  int out_w = param_.out_w;
  if (!interpolate::SizeFromTensors(param_, &out_h, &out_w)) {
    bool scaled = false;
    float scale_h = 0.f;
    float scale_w = 0.f;
    if (param_.Scale != nullptr) {
      // Used without a sign test.
      const std::vector<float> scale = ReadFloatValues(param_.Scale, 2, "Scale");
      scale_h = scale[0];
      scale_w = scale[1];
      scaled = true;
    } else if (!param_.scale_values.empty()) {
      const std::vector<float>& scale = param_.scale_values;
      CHECK_GE(scale.size(), 2u) << "Attr(scale) of Op(interpolate) must hold a height and a "
                                    "width factor";
      scale_h = scale[0];
      scale_w = scale[1];
      CHECK_GT(scale_h, 0) << "scale_h must be greater 0.";
      CHECK_GT(scale_w, 0) << "scale_w must be greater 0.";
      scaled = true;
    }
    if (scaled) {
      out_h = arm::CvtTruncS32(scale_h * static_cast<float>(h));
      out_w = arm::CvtTruncS32(scale_w * static_cast<float>(w));
    }
  }
  interpolate::SetOutput(param_, out_h, out_w);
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
