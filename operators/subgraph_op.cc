#include "operators/subgraph_op.h"

#include <algorithm>
#include <string>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The scale of the variable at `position` of argument `arg`: the first value
// of the attribute "<arg><position>_scale", -1 when there is none (or it
// holds no value).
float ScaleAt(const fbs::OpDescView& op_desc, const std::string& arg, size_t position) {
  const std::string name = arg + std::to_string(position) + "_scale";
  if (!op_desc.ContainsAttr(name)) return -1.f;
  const std::vector<float> scales = Attr<std::vector<float>>(op_desc, name);
  return scales.empty() ? -1.f : scales.front();
}

}  // namespace

bool SubgraphOp::InferShapeImpl() const {
  for (const std::string& input : param_.input_data_names) {
    const LoD& lod = param_.exec_scope->Var(input)->GetMutable<TensorZent>()->lod();
    if (lod.empty()) continue;
    for (const std::string& output : param_.output_data_names) {
      param_.exec_scope->Var(output)->GetMutable<TensorZent>()->set_lod(lod);
    }
    break;
  }
  return CheckShape();
}

bool SubgraphOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input_names = op_desc.Input("Inputs");
  param_.output_names = op_desc.Output("Outputs");
  for (const std::string& input_name : param_.input_names) {
    CHECK(scope->FindVar(input_name));
    scope->FindVar(input_name)->GetMutable<TensorZent>();
  }
  for (const std::string& output_name : param_.output_names) {
    CHECK(scope->FindVar(output_name));
    scope->FindVar(output_name)->GetMutable<TensorZent>();
  }
  param_.input_data_names = Attr<std::vector<std::string>>(op_desc, "input_data_names");
  param_.output_data_names = Attr<std::vector<std::string>>(op_desc, "output_data_names");
  param_.input_data_scales.clear();
  param_.output_data_scales.clear();
  for (const std::string& name : param_.input_data_names) {
    auto it = std::find(param_.input_names.begin(), param_.input_names.end(), name);
    CHECK(it != param_.input_names.end());
    param_.input_data_scales.push_back(
        ScaleAt(op_desc, "Inputs", static_cast<size_t>(it - param_.input_names.begin())));
  }
  for (const std::string& name : param_.output_data_names) {
    auto it = std::find(param_.output_names.begin(), param_.output_names.end(), name);
    CHECK(it != param_.output_names.end());
    param_.output_data_scales.push_back(
        ScaleAt(op_desc, "Outputs", static_cast<size_t>(it - param_.output_names.begin())));
  }
  CHECK(param_.program_desc);
  param_.block_idx = Attr<int32_t>(op_desc, "sub_block");
  CHECK_GE(param_.block_idx, 0);
  param_.exec_scope = scope;
  CHECK(param_.exec_scope);
  return true;
}

MORVIK_REGISTER_OPERATORS(subgraph_op) { RegisterOperator<SubgraphOp>("subgraph"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
