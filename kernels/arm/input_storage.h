// The check of a kernel that reads an input as elements of a type the model
// chose (through the kernel alias or the input's recorded precision): the
// input's buffer must hold its numel elements from the input's offset, or
// the read would run past it. Views (offset, no byte count of their own)
// pass when the shared buffer holds them.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

inline void CheckInputStorage(const TensorZent& x, size_t element_size, const char* kernel) {
  if (x.numel() == 0) return;
  const uint64_t needed = static_cast<uint64_t>(x.numel()) * element_size;
  CHECK(x.buffer()->space() >= x.offset() + needed)
      << kernel << " reads " << needed << " bytes at offset " << x.offset()
      << " of a buffer of " << x.buffer()->space() << " bytes";
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
