#include "operators/split_op.h"

#include <algorithm>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SplitOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.num = Attr<int32_t>(op_desc, "num");
  param_.sections = Attr<std::vector<int32_t>>(op_desc, "sections");
  param_.x = BindInput(op_desc, scope, "X");
  param_.axis_tensor = BindOptionalInput(op_desc, scope, "AxisTensor");
  // Each section tensor is read on every inference: a named variable the
  // scope lacks is fatal here.
  param_.sections_tensor_list.clear();
  for (const std::string& name : op_desc.Input("SectionsTensorList")) {
    param_.sections_tensor_list.push_back(
        FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  param_.output = BindOutputList(op_desc, scope, "Out", kVarLabel);
  for (TensorZent* out : param_.output) watched_outputs_.push_back(out);
  watched_inputs_.push_back(param_.x);
  return true;
}

bool SplitOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  const size_t x_rank = param_.x->dims().size();
  CHECK_GE(param_.axis, -static_cast<int>(x_rank));
  CHECK_LT(param_.axis, static_cast<int>(x_rank));
  return true;
}

bool SplitOp::InferShapeImpl() const {
  const DDim& in_dims = param_.x->dims();
  const int rank = static_cast<int>(in_dims.size());
  int axis = param_.axis_tensor != nullptr ? ReadFirstInt32(param_.axis_tensor, "AxisTensor") : param_.axis;
  CHECK(axis >= -rank && axis < rank)
      << "split axis " << axis << " is outside [" << -rank << ", " << rank << ")";
  if (axis < 0) axis += rank;

  const std::vector<int32_t>& sections = param_.sections;
  const int infer_num =
      static_cast<int>(std::count(sections.begin(), sections.end(), -1));
  CHECK_LT(infer_num, 2);

  const size_t outs = param_.output.size();
  std::vector<DDim> parts;
  if (!sections.empty() && !param_.sections_tensor_list.empty()) {
    CHECK_LE(param_.sections_tensor_list.size(), outs)
        << "split has more section tensors than outputs";
    for (const TensorZent* t : param_.sections_tensor_list) {
      DDim part = in_dims;
      part[axis] = ReadFirstInt32(t, "SectionsTensorList");
      parts.push_back(part);
    }
  } else if (param_.num < 1) {
    if (!sections.empty()) {
      CHECK_GE(sections.size(), outs) << "split has fewer sections than outputs";
      // A -1 entry takes what the others leave; recomputed on every run, as
      // the extent along the axis may change.
      int64_t known = 0;
      for (int32_t s : sections) known += s == -1 ? 0 : s;
      for (size_t j = 0; j < outs; ++j) {
        DDim part = in_dims;
        part[axis] = sections[j] == -1 ? in_dims[axis] - known : sections[j];
        parts.push_back(part);
      }
    }
  } else {
    const int32_t extent = static_cast<int32_t>(in_dims[axis] / param_.num);
    for (size_t j = 0; j < outs; ++j) {
      DDim part = in_dims;
      part[axis] = extent;
      parts.push_back(part);
    }
  }

  for (size_t j = 0; j < parts.size(); ++j) param_.output[j]->Resize(parts[j]);
  if (axis != 0) {
    for (TensorZent* out : param_.output) {
      if (out != param_.x) out->set_lod(param_.x->lod());
    }
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(split_op) { RegisterOperator<SplitOp>("split"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
