// Parameter record of the padding of LoD text batches into groups.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// search_group_padding: shapes only, for an input {rows, width} with LoD.
struct SearchGroupPaddingParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out_emb_padding{nullptr};
  TensorZent* out_new{nullptr};
  TensorZent* out_padding{nullptr};
  int32_t pad_id{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
