/*
 * Rebuilds whole beam paths from parent links. For each batch entry and final beam, Run copies the
 * last step's id and then walks back in time, the parent read at one step giving the beam to read
 * at the step before. The write slot stays at beam j while the read position moves between beams.
 */
#include "kernels/host/gather_tree_compute.h"

#include <cstdint>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void GatherTreeCompute<T>::Run() {
  auto& p = this->Param();
  CheckHolds<T>(p.ids, "gather_tree Ids");
  CheckHolds<T>(p.parents, "gather_tree Parents");
  const DDim& dims = p.ids->dims();
  CHECK_EQ(dims.size(), 3u) << "gather_tree needs Ids of shape [max_time, batch, beam], not "
                            << dims;
  CHECK(p.parents->dims() == dims) << "gather_tree Parents " << p.parents->dims()
                                   << " must have the shape of Ids " << dims;
  CHECK_EQ(p.out->numel(), p.ids->numel()) << "gather_tree Out " << p.out->dims()
                                           << " must have the shape of Ids " << dims;
  const int64_t max_time = dims[0], batch = dims[1], beam = dims[2];
  T* out = p.out->template mutable_data<T>();
  if (max_time == 0) return;
  const T* ids = p.ids->template data<T>();
  const T* parents = p.parents->template data<T>();
  for (int64_t b = 0; b < batch; ++b) {
    for (int64_t j = 0; j < beam; ++j) {
      int64_t pos = ((max_time - 1) * batch + b) * beam + j;
      out[pos] = ids[pos];
      for (int64_t t = max_time - 2; t >= 0; --t) {
        // Links are checked as they are followed, so a parent on no path is not examined, and
        // those of step 0 are not read.
        CheckIndexAt(parents, pos, beam, "gather_tree Parents must name a beam");
        const int64_t row = (t * batch + b) * beam;
        // With batch 1, beam 2, ids {5, 6, 7, 8} and parents {0, 0, 1, 0}, beam 0 ends on 7; its
        // parent 1 leads to ids[1], so out[0] is 6.
        pos = row + static_cast<int64_t>(parents[pos]);
        out[row + j] = ids[pos];
      }
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(gather_tree_compute) {
  using kernels::host::GatherTreeCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  RegisterHostKernel<GatherTreeCompute<int32_t>>("gather_tree", "int32", {i32, i32, i32});
  RegisterHostKernel<GatherTreeCompute<int64_t>>("gather_tree", "int64", {i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik
