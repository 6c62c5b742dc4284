#include "operators/unsqueeze_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "operators/xshape_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool UnsqueezeOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool UnsqueezeOp::UsesShapeCache() const {
  return !param_.axes.empty() ||
         (param_.axes_tensor == nullptr && param_.axes_tensor_vct.empty());
}

std::vector<int> UnsqueezeOp::Positions() const {
  if (!param_.axes.empty()) return param_.axes;
  if (param_.axes_tensor != nullptr) return ReadAllInt32Values(param_.axes_tensor, "AxesTensor");
  if (param_.axes_tensor_vct.empty()) LOG(FATAL) << "Input axis error";
  std::vector<int> positions;
  for (const TensorZent* t : param_.axes_tensor_vct) {
    positions.push_back(ReadFirstInt32(t, "AxesTensorList"));
  }
  return positions;
}

bool UnsqueezeOp::InferShapeImpl() const {
  const std::vector<int> positions = Positions();
  const DDim& in = param_.X->dims();
  const int64_t output_size = static_cast<int64_t>(in.size()) + positions.size();
  CHECK_LE(output_size, 6) << "The output tensor's rank should be less than 6.";

  // 1 marks an inserted axis.
  std::vector<int> inserted(output_size, 0);
  int cur_output_size = static_cast<int>(in.size());
  for (const int p : positions) {
    const int64_t cur = p < 0 ? int64_t{p} + cur_output_size + 1 : p;
    CHECK((cur >= 0) && (cur <= cur_output_size))
        << "The unsqueeze dims must be within range of current rank.";
    // Entries from cur_output_size on are still unused, so the shift starts
    // below it.
    for (int64_t j = cur_output_size - 1; j >= cur; --j) {
      if (inserted[j] == 1) {
        inserted[j + 1] = 1;
        inserted[j] = 0;
      }
    }
    inserted[cur] = 1;
    ++cur_output_size;
  }

  std::vector<int64_t> out(output_size, 1);
  size_t next = 0;
  for (int64_t i = 0; i < output_size; ++i) {
    if (inserted[i] == 0) out[i] = in[next++];
  }
  param_.Out->Resize(DDim(std::move(out)));
  return true;
}

bool UnsqueezeOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

bool UnsqueezeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  OptionalAttr(op_desc, "axes", &param_.axes);
  param_.axes_tensor = BindOptionalInput(op_desc, scope, "AxesTensor");
  if (param_.axes_tensor != nullptr) VLOG(5) << "load AxesTensor";
  param_.axes_tensor_vct.clear();
  for (const std::string& name : op_desc.Input("AxesTensorList")) {
    // An optional list: names without a variable are skipped.
    if (Variable* var = FindVariable(scope, name)) {
      param_.axes_tensor_vct.push_back(var->GetMutable<TensorZent>());
    }
  }
  CHECK(param_.X) << "Input(X) of UnsqueezeOp should not be null.";
  CHECK(param_.Out) << "Output(Out) of UnsqueezeOp should not be null.";
  OptionalAttr(op_desc, "inplace", &param_.inplace);
  watched_inputs_.push_back(param_.X);
  watched_outputs_.push_back(param_.Out);
  return true;
}

bool Unsqueeze2Op::InferShapeImpl() const {
  UnsqueezeOp::InferShapeImpl();
  if (param_.XShape != nullptr) param_.XShape->Resize(XShapeDims(param_.X->dims()));
  return true;
}

bool Unsqueeze2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  UnsqueezeOp::AttachImpl(op_desc, scope);
  param_.XShape = BindOptionalOutput(op_desc, scope, "XShape");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(unsqueeze_op) {
  using morvik::zent::RegisterOperator;
  RegisterOperator<morvik::zent::operators::UnsqueezeOp>("unsqueeze");
  RegisterOperator<morvik::zent::operators::Unsqueeze2Op>("unsqueeze2");
}
