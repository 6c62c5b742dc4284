// Parameter record of the print operator.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// print: Out is a copy of In; the kernel writes In's description to
// standard output during its first `first_n` runs (every run when
// first_n <= 0), unless the phase filter silences it.
struct PrintParam : ParamBase {
  const TensorZent* in{nullptr};  // "In"
  TensorZent* out{nullptr};       // "Out"
  // The variable name of "In".
  std::string name;
  int32_t first_n{-1};
  std::string message;
  // Elements printed; -1 prints every one.
  int32_t summarize{20};
  bool print_tensor_name{true};
  bool print_tensor_type{true};
  bool print_tensor_shape{true};
  bool print_tensor_lod{true};
  bool print_tensor_layout{true};
  // "FORWARD" or "BACKWARD" print in that direction only; any other text in
  // both.
  std::string print_phase;
  bool is_forward{true};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
