// What a kernel may read of an operand, for host and ARM kernels alike. The
// model chooses the kernel and supplies the data, so a kernel checks that an
// operand holds its elements as the kernel's element type before it reads
// them: a model naming the kernel of a wider type would otherwise read past
// the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// The bytes `t` may be read through: its recorded byte count, or, for a view
// made by TensorZent::Slice (which records none), what its buffer holds past
// the view's offset.
inline size_t ReadableBytes(const TensorZent* t) {
  if (t->memory_size() > 0) return t->memory_size();
  const size_t space = t->buffer()->space();
  return space > t->offset() ? space - t->offset() : 0;
}

// Fatal when `t` holds fewer bytes than its elements of T take.
template <typename T>
void CheckHolds(const TensorZent* t, const char* name) {
  const int64_t numel = t->numel();
  CHECK_GE(numel, 0) << name << " " << t->dims() << " has negative extents";
  CHECK_GE(ReadableBytes(t) / sizeof(T), static_cast<size_t>(numel))
      << name << " " << t->dims() << " holds fewer bytes than its elements of " << sizeof(T)
      << " bytes";
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
