#include "operators/interpolate_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace operators {

namespace interpolate {

// Listed optional inputs must name variables of the scope; a parameter
// listed without names leaves its field as it was.
void AttachTensors(const fbs::OpDescView& op_desc, Scope* scope, InterpolateParam* param) {
  const std::string x = FirstInputName(op_desc, "X");
  if (!op_desc.Input("OutSize").empty()) {
    param->OutSize = BindInput(op_desc, scope, "OutSize", kVarLabel);
  }
  if (op_desc.ContainsInput("SizeTensor")) {
    param->SizeTensor.clear();
    if (!op_desc.Input("SizeTensor").empty()) {
      param->SizeTensor = BindInputList(op_desc, scope, "SizeTensor", kVarLabel);
    }
  }
  if (!op_desc.Input("Scale").empty()) {
    param->Scale = BindInput(op_desc, scope, "Scale", kVarLabel);
  }
  param->X = FindVariable(scope, x, kVarLabel)->GetMutable<TensorZent>();
  param->Out = BindOutput(op_desc, scope, "Out", kVarLabel);
}

void AttachAttributes(const fbs::OpDescView& op_desc, InterpolateParam* param) {
  OptionalAttr(op_desc, "out_w", &param->out_w);
  OptionalAttr(op_desc, "out_h", &param->out_h);
  OptionalAttr(op_desc, "align_mode", &param->align_mode);
  param->align_corners = Attr<bool>(op_desc, "align_corners");
  param->interp_method = Attr<std::string>(op_desc, "interp_method");
}

bool CheckBound(const InterpolateParam& param) {
  const TensorZent* X = param.X;
  CHECK_OR_FALSE(X);
  CHECK_OR_FALSE(param.Out);
  return true;
}

const DDim& InputDims(const InterpolateParam& param) {
  const DDim& x_dims = param.X->dims();
  CHECK_EQ(x_dims.size(), 4u) << "Input(X) of Op(interpolate) must be a 4-D NCHW tensor";
  return x_dims;
}

bool SizeFromTensors(const InterpolateParam& param, int* out_h, int* out_w) {
  const std::vector<TensorZent*>& SizeTensor = param.SizeTensor;
  if (!SizeTensor.empty()) {
    CHECK_EQ(SizeTensor.size(), 2u)
        << "Input(SizeTensor)'size of Op(interpolate) must be 2. Attr(out_shape)'s length must "
           "be 2 for 4-D input tensor.";
    *out_h = ReadFirstInt32(SizeTensor[0], "SizeTensor[0]");
    *out_w = ReadFirstInt32(SizeTensor[1], "SizeTensor[1]");
    return true;
  }
  if (param.OutSize != nullptr) {
    const DDim& OutSize_dims = param.OutSize->dims();
    CHECK_EQ(OutSize_dims.size(), 1u) << "Input(OutSize)'s dims size must be 1";
    CHECK_EQ(OutSize_dims[0], 2) << "OutSize's dim[0] must be 2";
    const std::vector<int32_t> size = ReadInt32Values(param.OutSize, 2, "OutSize");
    *out_h = size[0];
    *out_w = size[1];
    return true;
  }
  return false;
}

void SetOutput(const InterpolateParam& param, int out_h, int out_w) {
  const DDim& x_dims = param.X->dims();
  if (param.Out != param.X) param.Out->set_lod(param.X->lod());
  param.Out->Resize({static_cast<int32_t>(x_dims[0]), static_cast<int32_t>(x_dims[1]), out_h,
                     out_w});
}

}  // namespace interpolate

InterpolateOp::InterpolateOp(const std::string& type) : OpZent(type) {}

bool InterpolateOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  interpolate::AttachTensors(op_desc, scope, &param_);
  OptionalAttr(op_desc, "scale", &param_.scale);
  interpolate::AttachAttributes(op_desc, &param_);
  return true;
}

bool InterpolateOp::CheckShape() const { return interpolate::CheckBound(param_); }

bool InterpolateOp::InferShapeImpl() const {
  const DDim& x_dims = interpolate::InputDims(param_);
  const int h = static_cast<int>(x_dims[2]);
  const int w = static_cast<int>(x_dims[3]);
  int out_h = 0;
  int out_w = 0;
  if (!interpolate::SizeFromTensors(param_, &out_h, &out_w)) {
    float scale = param_.scale;
    if (param_.Scale != nullptr) {
      const DDim& Scale_dims = param_.Scale->dims();
      CHECK_EQ(Scale_dims.size(), 1) << "Scale's dimension size must be 1.";
      scale = ReadFirstValue<float>(param_.Scale, "Scale");
    }
    if (scale > 0) {
      out_h = arm::CvtTruncS32(static_cast<float>(h) * scale);
      out_w = arm::CvtTruncS32(static_cast<float>(w) * scale);
    } else {
      out_h = param_.out_h;
      out_w = param_.out_w;
    }
  }
  interpolate::SetOutput(param_, out_h, out_w);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(interpolate_op) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::InterpolateOp;
  RegisterOperator<InterpolateOp>("nearest_interp");
  RegisterOperator<InterpolateOp>("bilinear_interp");
}
