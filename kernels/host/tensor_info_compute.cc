/*
 * Three small kernels write facts about their input, taken from dims or counts and never from
 * element data. Each Run checks the capacity of its output through CheckOutputHolds before it
 * takes a writable pointer, so no output is resized here.
 */
#include "kernels/host/tensor_info_compute.h"

#include <cstdint>
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Out must have room for `count` elements (its dims come from the
// operator's shape inference).
void CheckOutputHolds(const TensorZent* out, int64_t count, const char* op) {
  // A larger Out passes, and its entries past count are left unwritten.
  CHECK_GE(out->numel(), count) << op << ": Out " << out->dims() << " has no room for " << count
                                << " elements";
}

}  // namespace

void ShapeCompute::Run() {
  operators::ShapeParam& param = Param();
  const DDim& dims = param.X->dims();
  // One entry per dimension is needed, so a rank-0 X asks for no room and the loop writes nothing.
  CheckOutputHolds(param.Out, static_cast<int64_t>(dims.size()), "shape");
  int32_t* out = param.Out->mutable_data<int32_t>();
  for (size_t i = 0; i < dims.size(); ++i) out[i] = arm_semantics::WrapNarrow<int32_t>(dims[i]);
}

void IsEmptyCompute::Run() {
  operators::IsEmptyParam& param = Param();
  CheckOutputHolds(param.Out, 1, "is_empty");
  // One zero extent is enough for true: {3, 0, 2} has no elements.
  param.Out->mutable_data<bool>()[0] = param.X->numel() == 0;
}

void LoDArrayLengthCompute::Run() {
  operators::LoDArrayLengthParam& param = Param();
  CheckOutputHolds(param.out, 1, "lod_array_length");
  // Counts the tensors in the array, whatever their sizes; an empty array gives 0.
  param.out->mutable_data<int64_t>()[0] = static_cast<int64_t>(param.x->size());
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(tensor_info_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  // Shared by shape and is_empty for X, whose element type does not matter to them.
  const KernelBindingType any = HostTensor();
  RegisterHostKernel<kernels::host::LoDArrayLengthCompute>(
      "lod_array_length", "def",
      {TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW),
       HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW)});
  RegisterHostKernel<kernels::host::ShapeCompute>("shape", "def",
                                                  {any, HostTensor(PrecisionType::kInt32)});
  RegisterHostKernel<kernels::host::IsEmptyCompute>("is_empty", "def",
                                                    {any, HostTensor(PrecisionType::kBool)});
}

}  // namespace zent
}  // namespace morvik
