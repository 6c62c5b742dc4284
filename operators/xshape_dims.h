// The dims of the auxiliary output "XShape" of reshape2, squeeze2,
// unsqueeze2 and transpose2: the input's dims behind one leading 0.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dim.h"

namespace morvik {
namespace zent {
namespace operators {

inline DDim XShapeDims(const DDim& input_dims) {
  std::vector<int64_t> dims;
  dims.reserve(input_dims.size() + 1);
  dims.push_back(0);
  dims.insert(dims.end(), input_dims.data().begin(), input_dims.data().end());
  return DDim(std::move(dims));
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
