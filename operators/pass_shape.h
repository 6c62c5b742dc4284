// What the copying operators (io_copy, write_back) pass from a source tensor
// to its destination before the kernel copies the data: dims and LoD
// (unless both are one tensor), precision and the persistable flag.
#pragma once

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace operators {

inline void PassShape(const TensorZent& in, TensorZent* out) {
  if (out != &in) {
    out->Resize(in.dims());
    out->set_lod(in.lod());
  }
  out->set_precision(in.precision());
  out->set_persistable(in.persistable());
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
