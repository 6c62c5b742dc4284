// Host kernel of "print" for any element type: Out becomes a copy of In on
// every run; In's description is written to standard output, in one piece
// under a process-wide lock, on the runs the phase filter and the first_n
// budget allow.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/print.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// What FormatTensor writes besides the name, message, place and data.
struct PrintOptions {
  // Elements printed; -1 prints every one, another negative value none.
  int64_t summarize{-1};
  bool print_tensor_type{true};
  bool print_tensor_shape{true};
  bool print_tensor_lod{true};
  bool print_tensor_layout{true};
};

// The description of `tensor`, every line ending in a newline. Elements are
// read only for float, int8, int32, bool, int64 and int16 tensors (the
// caller checks that they are held); other types print as unprintable.
std::string FormatTensor(const PrintOptions& options, const TensorZent& tensor,
                         const std::string& name, const std::string& message);

class PrintCompute : public HostKernel<operators::PrintParam> {
 public:
  void Run() override;

 private:
  // Runs that passed the phase filter, counted up to first_n only.
  int32_t printed_count_{0};
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
