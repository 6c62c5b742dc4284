// expand on the host: the output repeats X times[a] times along each axis
// a, the counts from ExpandTimes, else expand_times_tensor, else the
// attribute. One class for every element type, chosen from X's precision
// (float, int32, bool, int64, double).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class ExpandCompute : public HostKernel<operators::ExpandParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
