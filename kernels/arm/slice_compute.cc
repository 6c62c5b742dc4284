/*
 * Cuts a range out of a tensor along the named axes, or a run of elements out of a tensor array.
 * Run first collects starts and ends as 64-bit values from whichever source is bound, then
 * branches. An array input is sliced by element position and returns early; a tensor input has its
 * bounds normalized per axis, its output shape derived from them and its elements copied by the
 * math routine. Both branches count negative bounds from the end, clamp to the extent and refuse
 * an empty result.
 */
#include "kernels/arm/slice_compute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backends/arm/math/slice/slice.h"
#include "kernels/operand_checks.h"
#include "operators/params/slice.h"
#include "operators/slice_dims.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// Logged without stopping for int8, uint8 and int16 bounds, which are still read and widened.
constexpr char kDtypeWarning[] =
    "slice StartsTensor or EndsTensor :The dtype of Tensor must be int32 or int64";

// The values of a narrow integer tensor, each as its own type.
template <typename I>
std::vector<int64_t> NarrowValues(const TensorZent* t, const char* what) {
  CHECK(t->IsInitialized()) << what << " has no data";
  CheckHolds<I>(t, what);
  std::vector<int64_t> values(static_cast<size_t>(t->numel()));
  for (size_t i = 0; i < values.size(); ++i) {
    I v;
    // The values are read as raw bytes, and the assignment below widens by the type I: the byte
    // 0xFF becomes -1 as int8_t and 255 as uint8_t.
    std::memcpy(&v, t->data<char>() + i * sizeof(I), sizeof(I));
    values[i] = v;
  }
  return values;
}

// Every value of a bound tensor as a 64-bit integer.
std::vector<int64_t> get_new_data_from_tensor(const TensorZent* t, const char* what) {
  CHECK(t) << what << " is not bound";
  switch (t->precision()) {
    case PrecisionType::kInt32:
    case PrecisionType::kInt64:
      return operators::ReadAllInt64Values(t, what);
    case PrecisionType::kInt8:
      LOG(WARNING) << kDtypeWarning;
      return NarrowValues<int8_t>(t, what);
    case PrecisionType::kUInt8:
      LOG(WARNING) << kDtypeWarning;
      return NarrowValues<uint8_t>(t, what);
    case PrecisionType::kInt16:
      LOG(WARNING) << kDtypeWarning;
      return NarrowValues<int16_t>(t, what);
    default:
      LOG(WARNING) << kDtypeWarning;
      return operators::ReadAllInt64Values(t, what);  // fatal for this type
  }
}

// One value per tensor of one element.
std::vector<int64_t> get_new_data_from_tensorlist(const std::vector<const TensorZent*>& list,
                                                  const char* what) {
  std::vector<int64_t> values;
  for (const TensorZent* tensor : list) {
    CHECK(tensor) << what << " is not bound";
    // The exact shape guarantees one value, which is what front() takes.
    CHECK_EQ(tensor->dims(), DDim({1})) << "shape of dim tensor should be [1]";
    values.push_back(get_new_data_from_tensor(tensor, what).front());
  }
  return values;
}

// The elements of a bound tensor array as they stand now.
std::vector<const TensorZent*> ArrayElements(const TensorArray& array) {
  // The list points into the array, so it is valid only while the array is neither resized nor
  // destroyed. Bounds uses it up within one call.
  std::vector<const TensorZent*> list;
  for (const TensorZent& t : array) list.push_back(&t);
  return list;
}

// The bounds in force: a single tensor, else a list (or the array that
// holds it), else the attribute.
std::vector<int64_t> Bounds(const TensorZent* tensor, const std::vector<const TensorZent*>& list,
                            const TensorArray* array, const std::vector<int>& attr,
                            const char* what) {
  // The first source present wins and the others are not consulted. An empty list falls through to
  // the next source, but a bound array without elements yields no bounds, which the size checks in
  // Run reject.
  if (tensor != nullptr) return get_new_data_from_tensor(tensor, what);
  if (!list.empty()) return get_new_data_from_tensorlist(list, what);
  if (array != nullptr) return get_new_data_from_tensorlist(ArrayElements(*array), what);
  return std::vector<int64_t>(attr.begin(), attr.end());
}

// A run of the input array's elements into the output array, or its first
// element into the output tensor.
void DealTensorArray(const operators::SliceParam& param, const std::vector<int64_t>& starts,
                     const std::vector<int64_t>& ends, bool out_is_array) {
  // Only the first start and end count here, as an array has a single axis. With 5 elements, start
  // -2 and end 10 become 3 and 5, which picks elements 3 and 4.
  const int64_t in_size = static_cast<int64_t>(param.XTensorList->size());
  int64_t start = starts[0] < 0 ? starts[0] + in_size : starts[0];
  int64_t end = ends[0] < 0 ? ends[0] + in_size : ends[0];
  start = std::max<int64_t>(start, 0);
  end = std::min(std::max<int64_t>(end, 0), in_size);
  // start has no upper clamp; since end is at most in_size, a start at or past the end of the
  // array is caught here.
  CHECK_GT(end, start) << "end should greater than start";
  // Copies first: the output array may be the input array.
  const TensorArray picked(param.XTensorList->begin() + start, param.XTensorList->begin() + end);
  if (out_is_array) {
    param.OutTensorList->resize(picked.size());
    for (size_t i = 0; i < picked.size(); ++i) {
      TensorZent& out = (*param.OutTensorList)[i];
      out.set_lod(picked[i].lod());
      // An element without memory passes on its LoD only, as there is nothing to copy.
      if (picked[i].memory_size() != 0) {
        out.CopyDataFrom(picked[i]);
      } else {
        VLOG(4) << "WARNING: The input tensor 'x_tensor' holds no memory, so nothing has been "
                   "written to output array["
                << i << "].";
      }
    }
    return;
  }
  CHECK(param.Out) << "slice of a tensor array writes a tensor or a tensor array";
  param.Out->CopyDataFrom(picked[0]);
}

}  // namespace

template <typename T, PrecisionType PType>
void SliceCompute<T, PType>::Run() {
  auto& param = this->Param();
  const std::vector<int> axes = param.axes;
  const std::vector<int> decrease_axis = param.decrease_axis;
  const std::vector<int> infer_flags = param.infer_flags;
  CHECK(!axes.empty()) << "slice names no axis";
  // The bounds are read again on each run, since bound tensors may hold new values. Both vectors
  // are local and are normalized in place further down.
  std::vector<int64_t> starts = Bounds(param.StartsTensor, param.StartsTensorList,
                                       param.StartsTensorArray, param.starts, "slice starts");
  std::vector<int64_t> ends = Bounds(param.EndsTensor, param.EndsTensorList, param.EndsTensorArray,
                                     param.ends, "slice ends");
  CHECK_EQ(starts.size(), axes.size()) << "The size of starts must be equal to the size of axes.";
  CHECK_EQ(ends.size(), axes.size()) << "The size of ends must be equal to the size of axes.";
  CHECK_LE(decrease_axis.size(), infer_flags.size())
      << "decrease_axis has more entries than infer_flags";

  if (param.X == nullptr && param.XTensorList != nullptr) {
    // A bound Out tensor takes precedence: the array output is used only when Out is null.
    DealTensorArray(param, starts, ends, param.Out == nullptr && param.OutTensorList != nullptr);
    return;
  }
  CHECK(param.X) << "slice has no input";
  CHECK(param.Out) << "slice of a tensor writes a tensor, not a tensor array";
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "slice Input");
  const std::vector<int64_t> in_dims = x->dims().Vectorize();
  const int rank = static_cast<int>(in_dims.size());
  std::vector<int64_t> out_dims = in_dims;
  for (size_t i = 0; i < axes.size(); ++i) {
    const int a = axes[i];
    CHECK(a >= 0 && a < rank) << "slice axis " << a << " outside [0, " << rank << ")";
    const int64_t dim = out_dims[a];
    // An axis without a positive extent keeps its dimension and its bounds as they were given, and
    // skips the check for an empty range.
    if (dim <= 0) continue;
    // Normalized bounds lie within [0, dim], so this keeps them exact when they are narrowed to 32
    // bits below.
    CHECK_LE(dim, INT32_MAX) << "slice extent beyond the int32 range";
    // Picking the last index with start -1 and end -1 + 1 = 0 would read as an empty range, since
    // 0 counts from the front. For an axis that is also dropped and flagged -1, the end is raised
    // to a large value that the clamp cuts back: an extent of 4 gives [3, 4), one element.
    if (starts[i] == -1 && ends[i] == 0 && i < infer_flags.size() && infer_flags[i] == -1 &&
        std::find(decrease_axis.begin(), decrease_axis.end(), a) != decrease_axis.end()) {
      ends[i] = 10000000;
    }
    // With an extent of 5, start -3 and end 100 become 2 and 5, for an output extent of 3. A start
    // at or past the extent is not clamped but fails the check below.
    int64_t start = starts[i] < 0 ? starts[i] + dim : starts[i];
    int64_t end = ends[i] < 0 ? ends[i] + dim : ends[i];
    start = std::max<int64_t>(start, 0);
    end = std::min(std::max<int64_t>(end, 0), dim);
    CHECK_GT(end, start) << "end should greater than start";
    out_dims[a] = end - start;
    // The normalized values replace the given ones because the copy at the end of Run reads them
    // from these vectors.
    starts[i] = start;
    ends[i] = end;
  }
  // Dropping axes changes only the shape of Out; the copy below works from in_dims and the bounds.
  if (!decrease_axis.empty()) {
    out_dims = operators::DecreaseSliceDims(out_dims, decrease_axis, nullptr,
                                            {"decrease dim should be 1", false, ""}, true);
  }
  // The shape depends on bounds read in this run, so it has to be set here, before the output
  // buffer is requested.
  param.Out->Resize(out_dims);
  T* out = param.Out->template mutable_data<T>();
  std::vector<int> starts32, ends32;
  for (size_t i = 0; i < axes.size(); ++i) {
    // Bounds of an axis skipped above were not normalized and may exceed 32 bits; saturating turns
    // 10000000000 into 2147483647 instead of wrapping it.
    starts32.push_back(zent::arm_semantics::SaturateNarrow<int32_t>(starts[i]));
    ends32.push_back(zent::arm_semantics::SaturateNarrow<int32_t>(ends[i]));
  }
  zent::arm::math::slice<T>(x->data<T>(), in_dims, axes, starts32, ends32, out);
}

// Run is defined in this source, so an element type needs an instantiation here as well as its
// registrations below.
template class SliceCompute<float>;
template class SliceCompute<bool>;
template class SliceCompute<int32_t>;
template class SliceCompute<int64_t>;

namespace {

// One "slice" row: the input (a tensor or a tensor list), four bound
// tensors and the output.
template <typename KernelT>
void RegisterSlice(const char* alias, bool array_input, PrecisionType value,
                   PrecisionType bounds) {
  // All four bound inputs, single tensors and lists for starts and ends, are declared with one
  // integer type.
  const KernelBindingType bound = ArmTensor(bounds);
  const KernelBindingType input =
      array_input ? TensorListTypeOf(TargetType::kARM, value) : ArmTensor(value);
  RegisterArmKernel<KernelT>("slice", alias, {input, bound, bound, bound, bound, ArmTensor(value)});
}

}  // namespace

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(slice_compute) {
  using kernels::arm::RegisterSlice;
  using kernels::arm::SliceCompute;
  constexpr PrecisionType kF = PrecisionType::kFloat;
  constexpr PrecisionType kB = PrecisionType::kBool;
  constexpr PrecisionType kI32 = PrecisionType::kInt32;
  constexpr PrecisionType kI64 = PrecisionType::kInt64;
  // Each pair of rows covers a tensor input and an array input for the same kernel class; the
  // array path does not use the element type T. Float is registered with int32 and with int64
  // bounds, bool with int32 only, and the integer types with int64 only. The registered type does
  // not steer how bounds are read: get_new_data_from_tensor goes by the precision the tensor
  // reports at run time.
  RegisterSlice<SliceCompute<float>>("def", false, kF, kI32);
  RegisterSlice<SliceCompute<float>>("array_def", true, kF, kI32);
  RegisterSlice<SliceCompute<float>>("float_i64_starts_ends", false, kF, kI64);
  RegisterSlice<SliceCompute<float>>("array_float_i64_starts_ends", true, kF, kI64);
  RegisterSlice<SliceCompute<bool>>("bool_slice", false, kB, kI32);
  RegisterSlice<SliceCompute<bool>>("array_bool_slice", true, kB, kI32);
  RegisterSlice<SliceCompute<int32_t>>("int32_slice", false, kI32, kI64);
  RegisterSlice<SliceCompute<int32_t>>("array_int32_slice", true, kI32, kI64);
  RegisterSlice<SliceCompute<int64_t>>("def_int64", false, kI64, kI64);
  RegisterSlice<SliceCompute<int64_t>>("array_def_int64", true, kI64, kI64);
}

}  // namespace zent
}  // namespace morvik
