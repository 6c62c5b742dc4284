/*
 * Hands the kernel's parameter record to the shared proposal run and registers the kernel; the
 * record's type selects the version 1 branches at compile time.
 */
#include "kernels/host/generate_proposals_compute.h"

#include "kernels/host/generate_proposals_run.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void GenerateProposalsCompute::Run() { RunGenerateProposals(Param()); }

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(generate_proposals_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  // The two int64 bindings agree with the int64 segment ends and counts that the shared run writes
  // for this version.
  kernels::host::RegisterHostKernel<kernels::host::GenerateProposalsCompute>(
      "generate_proposals", "def", {f, f, f, f, f, f, f, i64, i64});
}

}  // namespace zent
}  // namespace morvik
