// "fetch": entry `col` of the fetch list takes the program variable's tensor
// by sharing its buffer; the list grows to col + 1 entries when shorter and
// its other entries are left as they are.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class FetchCompute : public HostKernel<operators::FetchParam> {
 public:
  // `col` comes from the model: a negative one is fatal.
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
