// The extent of unfold's output along one axis, shared by the operator's
// shape inference and the kernel.
#pragma once

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// (in + pad_before + pad_after - (dilation*(kernel-1) + 1)) / stride + 1 in
// 64 bits, truncating toward zero; a kernel size, stride or dilation below 1
// is fatal.
inline int64_t UnfoldOutputExtent(int64_t in, int64_t pad_before, int64_t pad_after, int64_t kernel,
                                  int64_t stride, int64_t dilation) {
  CHECK_GE(kernel, 1) << "unfold: a kernel size must be at least 1";
  CHECK_GE(stride, 1) << "unfold: a stride must be at least 1";
  CHECK_GE(dilation, 1) << "unfold: a dilation must be at least 1";
  return (in + pad_before + pad_after - (dilation * (kernel - 1) + 1)) / stride + 1;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
