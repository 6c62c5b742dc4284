/*
 * Attaches the calibration operators through one shared template and sizes the output of the
 * variant that writes a separate tensor. Both AttachImpl overloads of CalibOpZent reach
 * AttachCalibParam, which fills the parameters from the scope. The scale is the one value that
 * needs the concrete description type, so it takes a detour through ReadScale.
 */
#include "operators/calib_op.h"

#include <cstdio>
#include <vector>

#include "model_parser/flatbuffers/op_desc.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// An argument without names gives an empty string, since front() on an empty vector is undefined.
std::string FirstName(const std::vector<std::string>& names) {
  return names.empty() ? std::string() : names.front();
}

// The generic interface carries no attribute values; a model's description
// does.
float ReadScale(const OpDescAPI& op_desc) {
  // The pointer form of dynamic_cast yields null for another description type, which lets the
  // CHECK report it instead of throwing std::bad_cast.
  const auto* view = dynamic_cast<const fbs::OpDescView*>(&op_desc);
  CHECK(view) << "the attribute scale can only be read from a model's description";
  return view->GetAttr<float>("scale");
}

}  // namespace

template <typename P>
void AttachCalibParam(const OpDescAPI& op_desc, Scope* scope, bool look_up_output,
                      bool output_is_input, const char* op_class, P* param) {
  P& param_ = *param;
  // Raw lookups: both description forms come here, and the messages name x_var.
  Variable* x_var = scope->FindVar(FirstName(op_desc.Input("Input")));
  // Stays null when the lookup is skipped, so a caller passing look_up_output as false must pass
  // output_is_input as true; otherwise the null pointer would be used below.
  Variable* output_var = nullptr;
  if (look_up_output) output_var = scope->FindVar(FirstName(op_desc.Output("Out")));
  CHECK(x_var);
  if (look_up_output) CHECK(output_var);
  param_.input = &x_var->Get<TensorZent>();
  param_.output = output_is_input ? x_var->GetMutable<TensorZent>()
                                  : output_var->GetMutable<TensorZent>();
  // A description without "scale" leaves param_.scale as it was and does not need to be an
  // fbs::OpDescView.
  if (op_desc.ContainsAttr("scale")) param_.scale = ReadScale(op_desc);
  CHECK(param_.input) << "Input(X) of " << op_class << " should not be null.";
  CHECK(param_.output) << "Output(Out) of " << op_class << " should not be null.";
}

// The template body lives in this source file, so other sources can link against these two
// instantiations; a further parameter type needs its own line here.
template void AttachCalibParam<CalibParam>(const OpDescAPI&, Scope*, bool, bool, const char*,
                                           CalibParam*);
template void AttachCalibParam<CalibInplaceParam>(const OpDescAPI&, Scope*, bool, bool,
                                                  const char*, CalibInplaceParam*);

bool CalibOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  return true;
}

bool CalibOpZent::InferShapeImpl() const {
  if (param_.output != param_.input) {
    param_.output->Resize(param_.input->dims());
    param_.output->set_lod(param_.input->lod());
  }
  return true;
}

bool CalibOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachCalibParam(op_desc, scope, true, false, "CalibOp", &param_);
  return true;
}

bool CalibOpZent::AttachImpl(const OpDescAPI& op_desc, Scope* scope) {
  std::printf("attach calib op\n");
  std::fflush(stdout);
  AttachCalibParam(op_desc, scope, true, false, "CalibOp", &param_);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(calib_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CalibOpZent>("calib");
  // CalibOnceOp inherits attaching and shape inference, and differs in RunsOnce and its debug
  // name.
  morvik::zent::RegisterOperator<morvik::zent::operators::CalibOnceOp>("calib_once");
}
