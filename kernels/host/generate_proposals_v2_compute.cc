/*
 * Hands the kernel's parameter record to the shared proposal run and registers the kernel; the
 * record's type selects the version 2 branches at compile time.
 */
#include "kernels/host/generate_proposals_v2_compute.h"

#include "kernels/host/generate_proposals_run.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void GenerateProposalsV2Compute::Run() { RunGenerateProposals(Param()); }

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(generate_proposals_v2_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  // The int64 binding agrees with the segment ends and the int32 one with the counts, which the
  // shared run writes as int32 for this version.
  kernels::host::RegisterHostKernel<kernels::host::GenerateProposalsV2Compute>(
      "generate_proposals_v2", "def", {f, f, f, f, f, f, f, i64, i32});
}

}  // namespace zent
}  // namespace morvik
