/*
 * Publishes a program tensor in one slot of the fetch list by sharing its buffer, growing the list
 * first when that slot does not exist yet.
 */
#include "kernels/host/fetch_compute.h"

#include <cstddef>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void FetchCompute::Run() {
  auto& param = Param();
  CHECK_GE(param.col, 0) << "fetch column must not be negative";
  CHECK(param.input->HoldsElements())
      << "fetch: the tensor " << param.input->dims() << " holds no data for its elements";
  // The cast has to follow the sign check: -1 would become the largest size_t, and col + 1 would
  // then wrap to 0.
  const size_t col = static_cast<size_t>(param.col);
  if (param.fetch_list->size() <= col) CheckedResize(param.fetch_list, col + 1, "fetch list");
  (*param.fetch_list)[col].ShareBufferWith(*param.input);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(fetch_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::FetchCompute>("fetch", "def",
                                                                 {HostTensor(), HostTensor()});
}

}  // namespace zent
}  // namespace morvik
