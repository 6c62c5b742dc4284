/*
 * Fills the inherited param_ of pad2d from the model, checks it and sizes the output; no element
 * is padded here. AttachImpl writes the record, CheckShape tests it, and InferShapeImpl relies on
 * both, since it indexes four dims and four paddings without checks of its own. Kernels receive
 * the record through BindParamToKernel, so it has to be filled before that call.
 */
#include "operators/pad2d_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The padded extent in 32-bit arithmetic, wrapping as the device does.
int64_t Padded(int64_t extent, int before, int after) {
  // Narrowing comes first so that both additions run in 32 bits: 5 with 1 and 2 gives 8, while
  // 2147483647 with 1 and 0 wraps to -2147483648.
  const int32_t narrowed = static_cast<int32_t>(extent);
  return arm_semantics::WrapAdd(arm_semantics::WrapAdd(narrowed, static_cast<int32_t>(before)),
                      static_cast<int32_t>(after));
}

}  // namespace

Pad2dOpZent::Pad2dOpZent(const std::string& type) : OpWithParam(type) {}

bool Pad2dOpZent::CheckShape() const {
  CHECK_GT_OR_FALSE(param_.X->dims().size(), 1UL);
  CHECK_OR_FALSE(param_.Out);
  CHECK(param_.mode == "constant" || param_.mode == "reflect" || param_.mode == "edge")
      << "Invilid mode.";
  CHECK_EQ(param_.paddings.size(), 4UL);
  // Shape inference reads four dims.
  CHECK_EQ(param_.X->dims().size(), 4UL) << "The input of pad2d must be four-dimensional.";
  return true;
}

// Paddings are ordered top, bottom, left, right: NCHW dims {1, 3, 4, 5} with {1, 2, 3, 4} give {1,
// 3, 7, 12}. The method is const yet can resize Out, because the record holds only a pointer to
// it.
bool Pad2dOpZent::InferShapeImpl() const {
  const DDim& x = param_.X->dims();
  const std::vector<int>& p = param_.paddings;
  if (param_.data_format == "NCHW") {
    param_.Out->Resize({x[0], x[1], Padded(x[2], p[0], p[1]), Padded(x[3], p[2], p[3])});
  } else if (param_.data_format == "NHWC") {
    param_.Out->Resize({x[0], Padded(x[1], p[0], p[1]), Padded(x[2], p[2], p[3]), x[3]});
  }
  return true;
}

bool Pad2dOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.mode = Attr<std::string>(op_desc, "mode");
  param_.pad_value = Attr<float>(op_desc, "pad_value");
  // The presence of "variable_padding" selects the value of
  // "variable_paddings"; without it, fixed paddings.
  bool variable_paddings = false;
  if (op_desc.ContainsAttr("variable_padding")) {
    OptionalAttr(op_desc, "variable_paddings", &variable_paddings);
  }
  if (variable_paddings) {
    // Read now: the tensor must hold its values when the program is built.
    const TensorZent* paddings = BindInput(op_desc, scope, "Paddings", kVarLabel);
    CHECK_GE(paddings->dims().size(), 4UL)
        << "Paddings size must be four: " << paddings->dims().size();
    param_.paddings = ReadInt32Values(paddings, 4, "Paddings");
  } else {
    // The list is stored at whatever length the model gives; the size check in CheckShape is what
    // makes p[0] to p[3] readable later.
    param_.paddings = Attr<std::vector<int>>(op_desc, "paddings");
  }
  param_.data_format = Attr<std::string>(op_desc, "data_format");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(pad2d_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::Pad2dOpZent>("pad2d");
}
