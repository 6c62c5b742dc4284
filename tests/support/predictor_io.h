// Feeding a predictor's inputs and reading its outputs in model tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "api/dizir_api.h"

namespace morvik {
namespace zent {
namespace test {

// Input i takes the dims and the values (of T).
template <typename T>
void FeedInput(DizirPredictor& predictor, int i, const std::vector<T>& values,
               const std::vector<int64_t>& dims) {
  TensorZent* t = predictor.GetInput(i);
  t->Resize(dims);
  std::copy(values.begin(), values.end(), t->mutable_data<T>());
}

// A tensor's elements as T.
template <typename T>
std::vector<T> ElementsOf(const TensorZent* t) {
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
