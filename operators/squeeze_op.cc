#include "operators/squeeze_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/xshape_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SqueezeOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  for (const int a : param_.axes) {
    CHECK_LT(a, static_cast<int>(param_.X->dims().size()))
        << "The squeeze axis should be less than input tensor's rank.";
  }
  return true;
}

bool SqueezeOp::InferShapeImpl() const {
  const DDim& in = param_.X->dims();
  const int rank = static_cast<int>(in.size());
  std::vector<bool> squeezed(in.size(), false);
  if (param_.axes.empty()) {
    for (int i = 0; i < rank; ++i) squeezed[i] = in[i] == 1;
  } else {
    for (const int a : param_.axes) {
      const int current = a < 0 ? a + rank : a;
      CHECK_GE(current, 0) << "Invalid axis, the negative axis is out of range.";
      // The shape check saw the first input only; later ranks may be lower.
      CHECK_LT(current, rank) << "The squeeze axis should be less than input tensor's rank.";
      if (!squeezed[current] && in[current] == 1) squeezed[current] = true;
    }
  }
  std::vector<int64_t> out;
  for (int i = 0; i < rank; ++i) {
    if (!squeezed[i]) out.push_back(in[i]);
  }
  param_.Out->Resize(DDim(std::move(out)));
  return true;
}

bool SqueezeOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

bool SqueezeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  OptionalAttr(op_desc, "axes", &param_.axes);
  CHECK(param_.X) << "Input(X) of SqueezeOp should not be null.";
  CHECK(param_.Out) << "Output(Out) of SqueezeOp should not be null.";
  OptionalAttr(op_desc, "inplace", &param_.inplace);
  watched_inputs_.push_back(param_.X);
  watched_outputs_.push_back(param_.Out);
  return true;
}

bool Squeeze2Op::InferShapeImpl() const {
  SqueezeOp::InferShapeImpl();
  if (param_.XShape != nullptr) param_.XShape->Resize(XShapeDims(param_.X->dims()));
  return true;
}

bool Squeeze2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  SqueezeOp::AttachImpl(op_desc, scope);
  if (op_desc.Output("XShape").empty()) {
    LOG(INFO) << "MorvikZentV2.12 remove XShape OutputTensor for SqueezeOp.";
    return true;
  }
  param_.XShape = BindOptionalOutput(op_desc, scope, "XShape");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(squeeze_op) {
  using morvik::zent::RegisterOperator;
  RegisterOperator<morvik::zent::operators::SqueezeOp>("squeeze");
  RegisterOperator<morvik::zent::operators::Squeeze2Op>("squeeze2");
}
