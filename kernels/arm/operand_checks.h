// Checks of the tensors a kernel reads. The model chooses the kernel and
// supplies the data, so a kernel checks that an operand holds its elements
// as the kernel's element type before it reads them: a model naming the
// kernel of a wider type would otherwise read past the data.
#pragma once

#include <cstddef>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Fatal when `t` holds fewer bytes than its elements of T take.
template <typename T>
void CheckHolds(const TensorZent* t, const char* name) {
  CHECK_GE(t->memory_size(), static_cast<size_t>(t->numel()) * sizeof(T))
      << name << " " << t->dims() << " holds fewer bytes than its elements of " << sizeof(T)
      << " bytes";
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
