// Parameter records of feed and fetch.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// "feed": entry `col` of the feed list goes to `out`.
struct FeedParam : ParamBase {
  std::vector<TensorZent>* feed_list{nullptr};
  TensorZent* out{nullptr};
  int32_t col{0};
};

// "fetch": `input` goes to entry `col` of the fetch list.
struct FetchParam : ParamBase {
  const TensorZent* input{nullptr};
  std::vector<TensorZent>* fetch_list{nullptr};
  int32_t col{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
