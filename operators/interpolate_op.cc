#include "operators/interpolate_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace operators {

InterpolateOpBase::InterpolateOpBase(const std::string& type) : OpWithParam(type) {}

// Listed optional inputs must name variables of the scope; a parameter
// listed without names leaves its field as it was.
bool InterpolateOpBase::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string x = FirstInputName(op_desc, "X");
  if (!op_desc.Input("OutSize").empty()) {
    param_.OutSize = BindInput(op_desc, scope, "OutSize", kVarLabel);
  }
  if (op_desc.ContainsInput("SizeTensor")) {
    param_.SizeTensor.clear();
    if (!op_desc.Input("SizeTensor").empty()) {
      param_.SizeTensor = BindInputList(op_desc, scope, "SizeTensor", kVarLabel);
    }
  }
  if (!op_desc.Input("Scale").empty()) {
    param_.Scale = BindInput(op_desc, scope, "Scale", kVarLabel);
  }
  param_.X = FindVariable(scope, x, kVarLabel)->GetMutable<TensorZent>();
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  if (op_desc.ContainsAttr("scale")) AttachScale(op_desc);
  OptionalAttr(op_desc, "out_w", &param_.out_w);
  OptionalAttr(op_desc, "out_h", &param_.out_h);
  OptionalAttr(op_desc, "align_mode", &param_.align_mode);
  param_.align_corners = Attr<bool>(op_desc, "align_corners");
  param_.interp_method = Attr<std::string>(op_desc, "interp_method");
  return true;
}

bool InterpolateOpBase::CheckShape() const {
  const TensorZent* X = param_.X;
  CHECK_OR_FALSE(X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool InterpolateOpBase::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  CHECK_EQ(x_dims.size(), 4u) << "Input(X) of Op(interpolate) must be a 4-D NCHW tensor";
  const int n = static_cast<int>(x_dims[0]);
  const int c = static_cast<int>(x_dims[1]);
  const int h = static_cast<int>(x_dims[2]);
  const int w = static_cast<int>(x_dims[3]);
  int out_h = param_.out_h;
  int out_w = param_.out_w;
  const std::vector<TensorZent*>& SizeTensor = param_.SizeTensor;
  if (!SizeTensor.empty()) {
    CHECK_EQ(SizeTensor.size(), 2u)
        << "Input(SizeTensor)'size of Op(interpolate) must be 2. Attr(out_shape)'s length must "
           "be 2 for 4-D input tensor.";
    out_h = ReadFirstInt32(SizeTensor[0], "SizeTensor[0]");
    out_w = ReadFirstInt32(SizeTensor[1], "SizeTensor[1]");
  } else if (param_.OutSize != nullptr) {
    const DDim& OutSize_dims = param_.OutSize->dims();
    CHECK_EQ(OutSize_dims.size(), 1u) << "Input(OutSize)'s dims size must be 1";
    CHECK_EQ(OutSize_dims[0], 2) << "OutSize's dim[0] must be 2";
    const std::vector<int32_t> size = ReadInt32Values(param_.OutSize, 2, "OutSize");
    out_h = size[0];
    out_w = size[1];
  } else {
    int scaled_h = 0;
    int scaled_w = 0;
    if (SizeFromScale(h, w, &scaled_h, &scaled_w)) {
      out_h = scaled_h;
      out_w = scaled_w;
    }
  }
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  param_.Out->Resize({n, c, out_h, out_w});
  return true;
}

InterpolateOp::InterpolateOp(const std::string& type) : InterpolateOpBase(type) {}

void InterpolateOp::AttachScale(const fbs::OpDescView& op_desc) {
  param_.scale = Attr<float>(op_desc, "scale");
}

bool InterpolateOp::SizeFromScale(int h, int w, int* out_h, int* out_w) const {
  float scale = param_.scale;
  if (param_.Scale != nullptr) {
    const DDim& Scale_dims = param_.Scale->dims();
    CHECK_EQ(Scale_dims.size(), 1) << "Scale's dimension size must be 1.";
    scale = ReadFirstValue<float>(param_.Scale, "Scale");
  }
  if (!(scale > 0)) return false;
  *out_h = arm_semantics::CvtTruncS32(static_cast<float>(h) * scale);
  *out_w = arm_semantics::CvtTruncS32(static_cast<float>(w) * scale);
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
