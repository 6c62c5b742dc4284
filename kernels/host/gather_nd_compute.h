// gather_nd on the host: for every coordinate tuple in the last dimension of
// index, the sub-tensor of x it addresses, copied as one block. The element
// type follows x's precision (float, double, int64, int32, int8, uint8,
// bool), the index width index's (int32, int64). Every coordinate is
// checked against its extent before anything is written.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class GatherNdCompute : public HostKernel<operators::GatherNdParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
