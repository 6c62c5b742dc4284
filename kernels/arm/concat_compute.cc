/*
 * Joins tensors along one axis by copying contiguous blocks of memory. ConcatCompute::Run resolves
 * the axis, has CheckJoinFits verify the shapes, finds the common precision, and dispatches to
 * ConcatFunc for that element type. ConcatFunc copies whole inputs back to back for a short list
 * on axis 0 and otherwise falls through to concat_func, which interleaves blocks. Neither copy
 * routine checks that the shapes fit, so the check has to come first.
 */
#include "kernels/arm/concat_compute.h"

#include "core/kernel_registry.h"
#include "core/target_wrapper.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/concat_split.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Dims {2, 3, 4} give {24, 12, 4}; rank 0 gives an empty vector.
std::vector<int64_t> stride_numel(const DDim& dims) {
  std::vector<int64_t> strides(dims.size());
  int64_t product = 1;
  // The test happens before the decrement, so the unsigned index ends the loop at 0 without
  // wrapping inside the body.
  for (size_t i = dims.size(); i-- > 0;) {
    product *= dims[i];
    strides[i] = product;
  }
  return strides;
}

template <typename T>
void concat_func(const std::vector<TensorZent*>& inputs, int axis, TensorZent* output) {
  const DDim& first = inputs.front()->dims();
  const int rank = static_cast<int>(first.size());
  // post and pre come from the first input alone, which holds for the others because their extents
  // off the axis must match.
  const int64_t post = first.count(axis + 1, rank);
  const int64_t pre = first.count(0, axis);
  T* out = output->mutable_data<T>();
  const int64_t out_axis = static_cast<int32_t>(output->dims()[axis]);
  int64_t offset = 0;
  for (const TensorZent* input : inputs) {
    CheckHolds<T>(input, "concat input");
    const int64_t a = input->dims()[axis];
    const T* in = input->data<T>();
    for (int64_t k = 0; k < pre; ++k) {
      // Joining {2, 3, 4} and {2, 5, 4} on axis 1 into {2, 8, 4} has pre 2, post 4 and out_axis 8.
      // For the second input offset is 3, so its block k = 1 moves 20 elements from position 20 to
      // (8 + 3) * 4 = 44.
      host::memcpy(out + (k * out_axis + offset) * post, in + k * a * post,
                   static_cast<size_t>(a * post) * sizeof(T));
    }
    offset += a;
  }
}

template <typename T>
void ConcatFunc(std::vector<TensorZent*> inputs, int axis, TensorZent* output) {
  // On axis 0 there is a single outer block, so both paths place the data alike; the choice
  // affects how the copying is done, not the result.
  if (axis != 0 || inputs.size() >= 10) {
    concat_func<T>(inputs, axis, output);
    return;
  }
  int64_t offset = 0;
  for (const TensorZent* input : inputs) {
    CheckHolds<T>(input, "concat input");
    const std::vector<int64_t> in_stride = stride_numel(input->dims());
    const std::vector<int64_t> out_stride = stride_numel(output->dims());
    T* out = output->mutable_data<T>();
    CHECK(in_stride.size() == out_stride.size());
    // A rank 0 tensor has no strides yet holds one element, hence the 1.
    const int64_t count = in_stride.empty() ? 1 : in_stride[0];
    host::memcpy(out + offset, input->data<T>(), static_cast<size_t>(count) * sizeof(T));
    offset += count;
  }
}

// The template bodies live in this source file, so other files can link against just these four
// element types. A new case in Run's switch needs its ConcatFunc instance as well.
template void concat_func<float>(const std::vector<TensorZent*>&, int, TensorZent*);
template void concat_func<int32_t>(const std::vector<TensorZent*>&, int, TensorZent*);
template void concat_func<int64_t>(const std::vector<TensorZent*>&, int, TensorZent*);
template void concat_func<bool>(const std::vector<TensorZent*>&, int, TensorZent*);
template void ConcatFunc<float>(std::vector<TensorZent*>, int, TensorZent*);
template void ConcatFunc<int32_t>(std::vector<TensorZent*>, int, TensorZent*);
template void ConcatFunc<int64_t>(std::vector<TensorZent*>, int, TensorZent*);
template void ConcatFunc<bool>(std::vector<TensorZent*>, int, TensorZent*);

namespace {

// The inputs joined along axis must fit the output: each of its rank, with
// no negative extent (a reshape of an empty tensor leaves -1, which the
// shape inference adds into the output's extent), its other extents the
// output's, and their extents along axis together at most the output's.
void CheckJoinFits(const std::vector<TensorZent*>& inputs, int axis, const DDim& out) {
  const int rank = static_cast<int>(out.size());
  // Must precede the loops, which index extents with axis.
  CHECK(axis >= 0 && axis < rank) << "concat axis " << axis << " is outside the output " << out;
  int64_t joined = 0;
  for (const TensorZent* input : inputs) {
    const DDim& d = input->dims();
    CHECK(static_cast<int>(d.size()) == rank)
        << "concat input " << d << " differs in rank from the output " << out;
    for (int j = 0; j < rank; ++j) {
      CHECK(d[j] >= 0) << "concat input " << d << " has a negative extent";
      CHECK(j == axis || d[j] == out[j])
          << "concat input " << d << " does not match the output " << out << " off axis " << axis;
    }
    // Extents are known to be non-negative here, so the running sum can fail only by exceeding
    // int64.
    CHECK(!__builtin_add_overflow(joined, d[axis], &joined))
        << "concat inputs' extents along axis " << axis << " overflow";
  }
  // Keeps the copies inside the output, since their destination offset grows by these same
  // extents.
  CHECK(joined <= out[axis]) << "concat inputs join " << joined << " along axis " << axis
                             << ", more than the output " << out << " holds";
}

}  // namespace

void ConcatCompute::Run() {
  operators::ConcatParam& param = Param();
  const std::vector<TensorZent*> inputs = param.x;
  // Guards the front() calls that follow.
  CHECK_GE(inputs.size(), 1);
  int axis = param.axis_tensor != nullptr
                 ? operators::ReadFirstInt32(param.axis_tensor, "AxisTensor")
                 : param.axis;
  // With rank 4, -1 becomes 3; -5 becomes -1 and is then refused by CheckJoinFits.
  if (axis < 0) axis += static_cast<int>(inputs.front()->dims().size());
  CheckJoinFits(inputs, axis, param.output->dims());

  PrecisionType type = PrecisionType::kUnk;
  for (const TensorZent* tensor : inputs) {
    // The first input that has elements fixes the type and later ones must match it. Empty inputs
    // are passed over, so their precision cannot cause a mismatch.
    if (!tensor->IsInitialized() || tensor->numel() < 1) continue;
    if (type == PrecisionType::kUnk) {
      type = tensor->precision();
      continue;
    }
    VLOG(7) << "type: " << PrecisionRepr(type)
            << ", tensor: " << PrecisionRepr(tensor->precision());
    CHECK(type == tensor->precision()) << "The precision of concat inputs should be same.";
  }

  switch (type) {
    case PrecisionType::kFloat:
      ConcatFunc<float>(inputs, axis, param.output);
      break;
    case PrecisionType::kInt32:
      ConcatFunc<int32_t>(inputs, axis, param.output);
      break;
    case PrecisionType::kInt64:
      ConcatFunc<int64_t>(inputs, axis, param.output);
      break;
    case PrecisionType::kBool:
      ConcatFunc<bool>(inputs, axis, param.output);
      break;
    default:
      LOG(FATAL) << "Concat does not implement for the input type:"
                 << static_cast<int>(inputs.front()->precision());
  }
}

MORVIK_REGISTER_KERNELS(concat_compute) {
  RegisterArmKernel<ConcatCompute>(
      "concat", "def",
      {ArmTensor(PrecisionType::kAny), ArmTensor(PrecisionType::kInt32),
       ArmTensor(PrecisionType::kAny)});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
