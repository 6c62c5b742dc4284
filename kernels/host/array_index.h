// The position that write_to_array and read_from_array take from their
// one-element index tensor.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// I's value (int32, or int64 within the int32 range); fatal when negative.
inline int32_t ArrayIndex(const TensorZent* index, const char* op_type) {
  const int32_t id = operators::ReadFirstInt32(index, std::string(op_type) + " I");
  CHECK_GE(id, 0) << op_type << ": a negative array index";
  return id;
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
