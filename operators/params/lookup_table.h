// Parameter records of the embedding lookups: lookup_table, lookup_table_v2
// and sequence_reverse_embedding share LookupTableParam; lookup_table_dequant
// has its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// Row id of W is copied to the next row of Out; an id equal to padding_idx
// (when it is not -1) gives a row of zeros.
struct LookupTableParam : ParamBase {
  const TensorZent* W{nullptr};
  const TensorZent* Ids{nullptr};
  TensorZent* Out{nullptr};
  int64_t padding_idx{-1};
  // Copies of optional attributes; the operators do not use them.
  bool is_test{true};
  std::string entry_config;
  std::string entry{"none"};
};

// W rows are [min, max, codes...]: two float words, then the row's unsigned
// 8-bit codes packed four to a float word; code c decodes as
// min + c * (max - min) / 256.
struct LookupTableDequantParam : ParamBase {
  TensorZent* W{nullptr};
  TensorZent* Ids{nullptr};
  TensorZent* Out{nullptr};
  int64_t padding_idx{-1};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
