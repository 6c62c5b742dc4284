/*
 * Attaches a slice whose source and destination may each be a tensor or a tensor array, and whose
 * bounds may come from attributes, a list of variables or a single tensor. AttachImpl records
 * which forms are present and checks the bound counts it can know. InferShapeImpl then computes a
 * shape for tensor inputs from the attribute bounds, using the shared rules for extents and
 * dropped axes, and leaves array inputs alone.
 */
#include "operators/slice_op.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/slice_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// A bound list from its variables: a tensor array named first is kept as
// the array itself (its elements move when it grows); otherwise the tensor
// of each name, in order. Returns the number of bounds it holds now.
size_t BindBoundList(const fbs::OpDescView& op_desc, const Scope* scope, const char* param,
                     std::vector<const TensorZent*>* list, const TensorArray** array) {
  // Clearing both results first keeps pointers from an earlier attach from surviving. The caller
  // must have made sure the parameter lists a name, since front() needs one.
  list->clear();
  *array = nullptr;
  const std::vector<std::string> names = op_desc.Input(param);
  Variable* first = FindVariable(scope, names.front());
  if (first != nullptr && first->IsType<TensorArray>()) {
    *array = first->GetMutable<TensorArray>();
    return (*array)->size();
  }
  for (const std::string& name : names) {
    list->push_back(FindVariable(scope, name, kVarLabel)->GetMutable<TensorZent>());
  }
  return list->size();
}

}  // namespace

bool SliceOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Raw lookups: "Input" and "Out" each hold a tensor or a tensor array, and
  // an absent one ends in "Check failed: param_.X" / "param_.Out".
  Variable* in = FindVariable(scope, FirstInputName(op_desc, "Input"));
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  // One of X and XTensorList is set and the other stays null; InferShapeImpl chooses its path by
  // that. Out and OutTensorList follow the same rule.
  param_.X = nullptr;
  param_.XTensorList = nullptr;
  if (in != nullptr && in->IsType<TensorArray>()) {
    param_.XTensorList = in->GetMutable<TensorArray>();
    CHECK(param_.XTensorList);
  } else {
    param_.X = in != nullptr ? in->GetMutable<TensorZent>() : nullptr;
    CHECK(param_.X);
  }
  param_.Out = nullptr;
  param_.OutTensorList = nullptr;
  if (out != nullptr && out->IsType<TensorArray>()) {
    param_.OutTensorList = out->GetMutable<TensorArray>();
    CHECK(param_.OutTensorList);
  } else {
    param_.Out = out != nullptr ? out->GetMutable<TensorZent>() : nullptr;
    CHECK(param_.Out);
  }

  param_.axes = Attr<std::vector<int>>(op_desc, "axes");
  CHECK(!param_.axes.empty()) << "slice names no axis";
  if (!OptionalAttr(op_desc, "infer_flags", &param_.infer_flags)) {
    // Without the attribute each axis gets flag 1, meaning its bounds are taken from starts and
    // ends.
    param_.infer_flags.assign(param_.axes.size(), 1);
  }
  OptionalAttr(op_desc, "decrease_axis", &param_.decrease_axis);
  OptionalAttr(op_desc, "starts", &param_.starts);
  OptionalAttr(op_desc, "ends", &param_.ends);
  // The counts begin with the attributes and are replaced when a variable list is given, so the
  // checks against axes below apply to the source in use.
  size_t starts_size = param_.starts.size();
  size_t ends_size = param_.ends.size();

  if (ListsInput(op_desc, "StartsTensorList")) {
    starts_size = BindBoundList(op_desc, scope, "StartsTensorList", &param_.StartsTensorList,
                                &param_.StartsTensorArray);
    if (starts_size == 0) {
      LOG(FATAL) << "Check failed: (param_.StartsTensorList.size() > 0u): 0!>0 "
                 << "StartsTensorList size can't be zero";
    }
  }
  if (ListsInput(op_desc, "EndsTensorList")) {
    ends_size = BindBoundList(op_desc, scope, "EndsTensorList", &param_.EndsTensorList,
                              &param_.EndsTensorArray);
    if (ends_size == 0) {
      LOG(FATAL) << "Check failed: (param_.EndsTensorList.size() > 0u): 0!>0 "
                 << "EndsTensorList size can't be zero";
    }
  }
  // A single tensor holds all the starts, and their number is not read here, so the count is
  // compared with axes only when this input is absent.
  if (ListsInput(op_desc, "StartsTensor")) {
    param_.StartsTensor = FindVariable(scope, op_desc.Input("StartsTensor").front(), kVarLabel)
                              ->GetMutable<TensorZent>();
  } else {
    CHECK_EQ(starts_size, param_.axes.size())
        << "The size of starts must be equal to the size of axes.";
  }
  if (ListsInput(op_desc, "EndsTensor")) {
    param_.EndsTensor = FindVariable(scope, op_desc.Input("EndsTensor").front(), kVarLabel)
                            ->GetMutable<TensorZent>();
  } else {
    CHECK_EQ(ends_size, param_.axes.size())
        << "The size of ends must be equal to the size of axes.";
  }

  // The shape follows from X's dims and the attributes alone.
  watched_inputs_.clear();
  watched_outputs_.clear();
  // Only the tensor to tensor form has a shape to watch; with an array on either side both lists
  // stay empty.
  if (param_.X != nullptr && param_.Out != nullptr) {
    watched_inputs_.push_back(param_.X);
    watched_outputs_.push_back(param_.Out);
  }
  return true;
}

bool SliceOp::CheckShape() const {
  CHECK(!(param_.X == nullptr && param_.XTensorList == nullptr));
  CHECK(!(param_.Out == nullptr && param_.OutTensorList == nullptr));
  if (param_.X != nullptr) {
    CHECK_LT(param_.X->dims().size(), 7u) << "The rank of input X should be less than 7";
  }
  return true;
}

bool SliceOp::InferShapeImpl() const {
  // Slicing an array selects elements and has no single output shape to infer.
  if (param_.XTensorList != nullptr) return true;
  if (param_.X == nullptr) LOG(FATAL) << "x or x_array must be set.";
  CHECK(param_.Out) << "slice of a tensor writes a tensor, not a tensor array";
  const DDim& in_dims = param_.X->dims();
  std::vector<int64_t> out_dims = in_dims.Vectorize();
  CHECK_EQ(param_.starts.size(), param_.ends.size())
      << "for slice op starts and ends must be equal";
  CHECK(!param_.axes.empty()) << "slice names no axis";
  for (size_t i = 0; i < param_.axes.size(); ++i) {
    CHECK_LT(param_.axes[i], in_dims.size())
        << "The index of dimension in axes must be less than the size of input shape.";
    const int a = param_.axes[i];
    // The flag is tested before the bounds are looked up, because an axis with tensor bounds may
    // have no entry in starts or ends.
    if (i < param_.infer_flags.size() && param_.infer_flags[i] == -1) {
      out_dims[a] = -1;
      continue;
    }
    CHECK(i < param_.starts.size() && i < param_.ends.size())
        << "slice has no start or end for axis " << a;
    const int64_t d = out_dims[a];
    // SliceExtent needs a positive extent, so an empty or unknown axis passes through unchanged.
    if (d <= 0) continue;
    // X [8, 3, 32] with axes {1}, starts {0} and ends {1} gives [8, 1, 32]; listing axis 1 in
    // decrease_axis then gives [8, 32].
    out_dims[a] = SliceExtent(param_.starts[i], param_.ends[i], d);
  }
  if (!param_.decrease_axis.empty()) {
    // Passing the flags exempts axes marked -1 from the extent 1 check, as they hold -1 at this
    // point. The last argument also drops other axes of extent 0.
    out_dims = DecreaseSliceDims(out_dims, param_.decrease_axis, &param_.infer_flags,
                                 {"decrease dim should be 1", false, ""}, true);
  }
  param_.Out->Resize(out_dims);
  // LoD offsets count rows along axis 0, so they are not carried over when the first listed axis
  // is 0.
  if (param_.axes[0] != 0 && param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(slice_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SliceOp>("slice");
}
