// Host kernel of write_back: the tensor x deep-copied into y, or, on the
// array path, every element of array_x shared into the element of array_y
// at its position when that one holds no data (array_y takes array_x's
// length). Tensors on targets other than host, x86 and ARM are not copied.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/framework.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class WriteBackCompute : public HostKernel<operators::WriteBackParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
