/*
 * Sizes Out and OutIndex from the elements that the tensor array holds when shape inference runs.
 * The use_stack attribute picks the rule: stacking inserts a new axis of extent n, concatenation
 * sums the extents along an existing one. AttachImpl keeps a pointer to the array and not its
 * elements, so each inference sees the current contents.
 */
#include "operators/tensor_array_to_tensor_op.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/lod_check.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TensorArrayToTensorOpZent::CheckShape() const {
  CHECK_GE_OR_FALSE(param_.X->size(), 1UL);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

// The array is emptied by every run of the kernel and refilled by the
// loop, so every inference checks what the kernel will index.
bool TensorArrayToTensorOpZent::InferShapeImpl() const {
  const TensorArray& array = *param_.X;
  CHECK(!array.empty()) << "tensor_array_to_tensor: the array X is empty";
  const int64_t n = static_cast<int64_t>(array.size());
  const DDim& first = array.front().dims();
  const int64_t r = static_cast<int64_t>(first.size());
  // Equal ranks come first because the concatenation loop indexes the dims of every element with 0
  // .. r - 1.
  for (const TensorZent& t : array) {
    CHECK_EQ(static_cast<int64_t>(t.dims().size()), r)
        << "tensor_array_to_tensor: elements of different ranks";
  }
  const int32_t axis = param_.axis;
  if (param_.use_stack) {
    // The stacked tensor has rank r + 1, so a negative axis counts back from there and p == r
    // appends the new axis. For r = 2, axis -1 gives p = 2 and axis -3 gives p = 0.
    const int64_t p = axis >= 0 ? axis : axis + r + 1;
    CHECK(p >= 0 && p <= r) << "tensor_array_to_tensor: stacking axis " << axis
                            << " outside the rank " << r;
    std::vector<int64_t> dims = first.Vectorize();
    // Three elements of [4, 5] with p = 1 give [4, 3, 5].
    dims.insert(dims.begin() + p, n);
    param_.Out->Resize(dims);
  } else {
    // A negative axis is not wrapped here but fatal. Elements of rank 0 fail too, so out_dims[0]
    // exists below.
    CHECK(axis >= 0 && axis < r) << "tensor_array_to_tensor: concatenation axis " << axis
                                 << " outside the rank " << r;
    std::vector<int64_t> out_dims = first.Vectorize();
    // Starts at 1 since out_dims already holds the first element: [2, 3] and [4, 3] on axis 0 give
    // [6, 3].
    for (int64_t i = 1; i < n; ++i) {
      const DDim& input_dims_i = array[i].dims();
      for (int64_t j = 0; j < r; ++j) {
        if (j == axis) {
          out_dims[j] += input_dims_i[j];
        } else if (out_dims[j] != input_dims_i[j]) {
          LOG(INFO) << "out_dims[j] == input_dims_i[j] check failed!";
          LOG(INFO) << out_dims[j] << " != " << input_dims_i[j];
          LOG(FATAL) << "tensor_array_to_tensor: element " << i << " " << input_dims_i
                     << " does not match the first element " << first << " off axis " << axis;
        }
      }
    }
    // Two open extents of -1 add up to -2, which is stored as -1 again.
    if (out_dims[axis] < 0) out_dims[axis] = -1;
    param_.Out->Resize(out_dims);
    if (param_.Out != &array.front()) {
      const LoD& lod = array.front().lod();
      CheckLoD(lod, out_dims[0], LoDRows::kAtMost, "the first element of the array");
      param_.Out->set_lod(lod);
    }
  }
  // Only the leading extent becomes the element count; further extents of OutIndex are kept.
  std::vector<int64_t> index_dims = param_.OutIndex->dims().Vectorize();
  if (index_dims.empty()) {
    index_dims = {n};
  } else {
    index_dims[0] = n;
  }
  param_.OutIndex->Resize(index_dims);
  return true;
}

bool TensorArrayToTensorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string out = FirstOutputName(op_desc, "Out");
  const std::string out_index = FirstOutputName(op_desc, "OutIndex");
  const std::string x = FirstInputName(op_desc, "X");
  param_.X = FindVariable(scope, x, kVarLabel)->GetMutable<TensorArray>();
  param_.Out = FindVariable(scope, out, "scope->FindVar(out)")->GetMutable<TensorZent>();
  param_.OutIndex = FindVariable(scope, out_index, kVarLabel)->GetMutable<TensorZent>();
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.use_stack = Attr<bool>(op_desc, "use_stack");
  return true;
}

MORVIK_REGISTER_OPERATORS(tensor_array_to_tensor_op) {
  RegisterOperator<TensorArrayToTensorOpZent>("tensor_array_to_tensor");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
