#include "operators/strided_slice_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/slice_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The tensor of a variable name; null when the scope lacks it (CheckShape
// reports an absent Input or Out).
TensorZent* TensorOf(const Scope* scope, const std::string& name) {
  Variable* var = FindVariable(scope, name);
  return var != nullptr ? var->GetMutable<TensorZent>() : nullptr;
}

void BindList(const fbs::OpDescView& op_desc, const Scope* scope, const char* param,
              std::vector<const TensorZent*>* list) {
  if (!ListsInput(op_desc, param)) return;
  list->clear();
  for (const std::string& name : op_desc.Input(param)) list->push_back(TensorOf(scope, name));
}

}  // namespace

bool StridedSliceOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = TensorOf(scope, FirstInputName(op_desc, "Input"));
  param_.Out = TensorOf(scope, FirstOutputName(op_desc, "Out"));
  OptionalAttr(op_desc, "starts", &param_.starts);
  OptionalAttr(op_desc, "ends", &param_.ends);
  OptionalAttr(op_desc, "strides", &param_.strides);
  OptionalAttr(op_desc, "axes", &param_.axes);
  if (!OptionalAttr(op_desc, "infer_flags", &param_.infer_flags)) {
    param_.infer_flags.assign(param_.axes.size(), 1);
  }
  OptionalAttr(op_desc, "decrease_axis", &param_.decrease_axis);
  const size_t starts_size = param_.starts.size();
  const size_t ends_size = param_.ends.size();
  const size_t strides_size = param_.strides.size();

  BindList(op_desc, scope, "StartsTensorList", &param_.StartsTensorList);
  BindList(op_desc, scope, "EndsTensorList", &param_.EndsTensorList);
  BindList(op_desc, scope, "StridesTensorList", &param_.StridesTensorList);
  param_.bounds_from_tensors = ListsInput(op_desc, "EndsTensor") ||
                               ListsInput(op_desc, "StartsTensor") ||
                               ListsInput(op_desc, "StridesTensor");
  if (ListsInput(op_desc, "EndsTensor")) {
    param_.EndsTensor = BindOptionalInput(op_desc, scope, "EndsTensor");
  } else {
    CHECK_EQ(param_.axes.size(), ends_size)
        << "axes.size(): " << param_.axes.size() << " is not equal to ends_size: " << ends_size;
  }
  if (ListsInput(op_desc, "StartsTensor")) {
    param_.StartsTensor = BindOptionalInput(op_desc, scope, "StartsTensor");
  } else {
    CHECK_EQ(param_.axes.size(), starts_size)
        << "axes.size(): " << param_.axes.size() << " is not equal to starts_size: " << starts_size;
  }
  if (ListsInput(op_desc, "StridesTensor")) {
    param_.StridesTensor = BindOptionalInput(op_desc, scope, "StridesTensor");
  } else {
    CHECK_EQ(param_.axes.size(), strides_size) << "axes.size(): " << param_.axes.size()
                                               << " is not equal to strides_size: " << strides_size;
  }
  return true;
}

bool StridedSliceOp::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  CHECK_OR_FALSE(param_.Out);
  const DDim& in_dims = param_.Input->dims();
  CHECK_LT(in_dims.size(), 7) << "input_dims.size(): " << in_dims.size()
                              << " should be less than 7.";
  return true;
}

bool StridedSliceOp::InferShapeImpl() const {
  const std::vector<int64_t> in_dims = param_.Input->dims().Vectorize();
  std::vector<int64_t> out_dims;
  if (param_.bounds_from_tensors) {
    out_dims.assign(in_dims.size(), -1);
  } else {
    out_dims = StridedSliceOutDims(param_.starts, param_.ends, param_.strides, param_.axes,
                                   param_.infer_flags, in_dims, param_.decrease_axis,
                                   param_.axes.size(), true);
  }
  if (!param_.decrease_axis.empty()) {
    out_dims = DecreaseSliceDims(
        out_dims, param_.decrease_axis, &param_.infer_flags,
        {"the size of decrease dimension should be 1, but received ", true, "."}, true);
  }
  param_.Out->Resize(out_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(strided_slice_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::StridedSliceOp>("strided_slice");
}
