// The per-axis target of expand, expand_v2 and tile, read where the model
// put it: every value of one tensor when it is bound, else the first value
// of each tensor of a list, else the attribute's list. Tensor values are
// read through operators/tensor_values.h, so a tensor that is unbound,
// empty, short or of another element type is fatal, naming it.
#pragma once

#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace operators {

template <typename TensorPtr>
std::vector<int> ReadTargetList(const TensorZent* whole, const std::vector<TensorPtr>& list,
                                const std::vector<int>& attribute, const std::string& whole_name,
                                const std::string& list_name) {
  if (whole != nullptr) return ReadAllInt32Values(whole, whole_name);
  if (!list.empty()) {
    std::vector<int> values;
    values.reserve(list.size());
    for (const TensorZent* t : list) values.push_back(ReadFirstInt32(t, list_name));
    return values;
  }
  return attribute;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
