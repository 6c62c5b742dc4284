// Parameter records of the framework operators around sub-blocks:
// write_back and subgraph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/scope.h"
#include "core/tensor.h"
#include "core/variable.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// write_back: the tensor x copied into y, or (tensor_array_copy, set when
// the attribute is present whatever its value) the array array_x shared
// into array_y. Only the pair in use is bound.
struct WriteBackParam : ParamBase {
  bool tensor_array_copy{false};
  const TensorZent* x{nullptr};
  TensorZent* y{nullptr};
  TensorArray* array_x{nullptr};
  TensorArray* array_y{nullptr};
};

// subgraph: block block_idx of program_desc, run as a whole in exec_scope.
// The scales are -1 where the description has none; one scale per data
// name.
struct SubgraphParam : ParamBase {
  std::vector<std::string> input_names;
  std::vector<std::string> output_names;
  std::vector<std::string> input_data_names;
  std::vector<std::string> output_data_names;
  std::vector<float> input_data_scales;
  std::vector<float> output_data_scales;
  int32_t block_idx{-1};
  std::shared_ptr<const fbs::ProgramDescView> program_desc;
  Scope* exec_scope{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
