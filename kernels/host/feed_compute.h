// "feed": the program variable takes entry `col` of the feed list by sharing
// its buffer (dims, LoD, precision and offset too); no element is copied.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class FeedCompute : public HostKernel<operators::FeedParam> {
 public:
  // `col` comes from the model: one outside the list is fatal.
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
