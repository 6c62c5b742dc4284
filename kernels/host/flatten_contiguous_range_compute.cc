/*
 * Copies X's contents into Out while Out keeps the shape and LoD it had on entry.
 */
#include "kernels/host/flatten_contiguous_range_compute.h"

#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void FlattenContiguousRangeCompute::Run() {
  const operators::FlattenContiguousRangeParam& param = Param();
  // Both are held as copies, not references, and set again after CopyDataFrom, so a change the
  // copy makes to them does not last.
  const DDim dims = param.out->dims();
  const LoD lod = param.out->lod();
  param.out->CopyDataFrom(*param.x);
  param.out->Resize(dims);
  param.out->set_lod(lod);
}

MORVIK_REGISTER_KERNELS(flatten_contiguous_range_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kAny, DataLayoutType::kAny);
  RegisterHostKernel<FlattenContiguousRangeCompute>("flatten_contiguous_range", "def", {t, t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
