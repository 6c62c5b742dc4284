// Operators whose shapes follow a value held in a tensor (an axis, a
// section extent) read it here: the tensor comes from the model or from an
// earlier operator, so its size is checked before the read.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// The first int32 value of `t`; fatal when `t` holds none.
inline int32_t FirstInt32Value(const TensorZent& t) {
  CHECK(t.numel() >= 1 && t.memory_size() >= sizeof(int32_t) && t.IsInitialized())
      << "a value tensor of dims " << t.dims() << " and " << t.memory_size()
      << " bytes holds no int32 value";
  return *t.data<int32_t>();
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
