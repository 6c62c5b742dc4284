/*
 * Binds and validates box_coder, and offers the kernels a separate variance check that works on
 * the parameters alone. The code type and axis decide which dims of TargetBox must match PriorBox,
 * the output dims and the tensor that supplies the LoD. CheckShape covers the pointers and the
 * prior boxes; the rank of TargetBox is tested in InferShapeImpl, because it depends on the code
 * type.
 */
#include "operators/box_coder_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// The prior box must be bound, as its dims are read before anything else.
BoxVarianceSource CheckBoxCoderVariance(const BoxCoderParam& param) {
  const DDim& prior_dims = param.prior_box->dims();
  CHECK(prior_dims.size() == 2 && prior_dims[1] == 4)
      << "box_coder: PriorBox is " << prior_dims << ", not [M, 4]";
  // A bound tensor wins over the list: the function returns here without looking at
  // param.variance.
  if (param.prior_box_var != nullptr) {
    CHECK(param.prior_box_var->dims() == prior_dims)
        << "box_coder: PriorBoxVar is " << param.prior_box_var->dims() << ", PriorBox "
        << prior_dims;
    return BoxVarianceSource::kTensor;
  }
  if (param.variance.empty()) return BoxVarianceSource::kNone;
  CHECK_GE(param.variance.size(), 4u) << "box_coder: the variance list holds "
                                      << param.variance.size() << " values, not 4";
  return BoxVarianceSource::kList;
}

bool BoxCoderOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.prior_box = BindInput(op_desc, scope, "PriorBox", kVarLabel);
  param_.target_box = BindInput(op_desc, scope, "TargetBox", kVarLabel);
  param_.proposals = BindOutput(op_desc, scope, "OutputBox", kVarLabel);
  // May stay null; CheckShape and CheckBoxCoderVariance both treat that as a valid case.
  param_.prior_box_var = BindOptionalInput(op_desc, scope, "PriorBoxVar");
  param_.code_type = Attr<std::string>(op_desc, "code_type");
  param_.box_normalized = Attr<bool>(op_desc, "box_normalized");
  OptionalAttr(op_desc, "axis", &param_.axis);
  OptionalAttr(op_desc, "variance", &param_.variance);
  watched_inputs_.push_back(param_.prior_box);
  watched_inputs_.push_back(param_.target_box);
  watched_outputs_.push_back(param_.proposals);
  return true;
}

bool BoxCoderOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.prior_box);
  CHECK_OR_FALSE(param_.target_box);
  CHECK_OR_FALSE(param_.proposals);
  const DDim& prior_box_dims = param_.prior_box->dims();
  CHECK_OR_FALSE(prior_box_dims.size() == 2);
  CHECK_OR_FALSE(prior_box_dims[1] == 4);
  if (param_.prior_box_var != nullptr) {
    const DDim& box_var_dim = param_.prior_box_var->dims();
    CHECK_OR_FALSE(box_var_dim.size() == 2);
    CHECK_OR_FALSE(box_var_dim == prior_box_dims);
  }
  return true;
}

// Shape faults here are fatal: the kernel would otherwise run on them.
bool BoxCoderOpZent::InferShapeImpl() const {
  const std::string& code_type = param_.code_type;
  const int axis = param_.axis;
  const DDim& prior_box_dims = param_.prior_box->dims();
  const DDim& target_box_dims = param_.target_box->dims();
  CHECK(code_type == "encode_center_size" || code_type == "decode_center_size");
  const bool decode = code_type == "decode_center_size";
  if (!decode) {
    CHECK(target_box_dims.size() == 2);
    CHECK(target_box_dims[1] == 4);
    // Encoding pairs each target with each prior: 20 targets {20, 4} and 100 priors {100, 4} give
    // {20, 100, 4}.
    param_.proposals->Resize({target_box_dims[0], prior_box_dims[0], 4});
  } else {
    CHECK(target_box_dims.size() == 3);
    CHECK(axis == 0 || axis == 1);
    // The axis tells which target dimension runs over the priors. With 100 priors, axis 0 accepts
    // {20, 100, 4} and axis 1 accepts {100, 20, 4}.
    if (axis == 0) {
      CHECK(target_box_dims[1] == prior_box_dims[0]);
    } else {
      CHECK(target_box_dims[0] == prior_box_dims[0]);
    }
    CHECK(target_box_dims[2] == prior_box_dims[1]);
    param_.proposals->Resize(target_box_dims);
  }
  // When decoding with axis 1, the output's first dimension counts priors, so the LoD comes from
  // PriorBox. In the other cases the first dimension is that of TargetBox.
  const TensorZent* lod_source = (decode && axis == 1) ? param_.prior_box : param_.target_box;
  if (lod_source != param_.proposals) param_.proposals->set_lod(lod_source->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(box_coder_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::BoxCoderOpZent>("box_coder");
}
