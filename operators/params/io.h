// Parameter records of the operators that move tensors without computing:
// feed, fetch, io_copy and layout.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// "feed": entry `col` of the feed list goes to `out`.
struct FeedParam : ParamBase {
  TensorArray* feed_list{nullptr};
  TensorZent* out{nullptr};
  int32_t col{0};
};

// "fetch": `input` goes to entry `col` of the fetch list.
struct FetchParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorArray* fetch_list{nullptr};
  int32_t col{0};
};

// io_copy, io_copy_once: a tensor, a tensor array or both. Each input is
// bound only when the description lists it with a variable name.
struct IoCopyParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorArray* x_array{nullptr};
  TensorZent* y{nullptr};
  TensorArray* y_array{nullptr};
  int32_t process_type{0};
};

// layout, layout_once: NCHW <-> NHWC, the direction named by the kernel.
struct LayoutParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* y{nullptr};
  int32_t process_type{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
