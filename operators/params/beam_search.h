// Parameter records of beam_search (one search step) and beam_search_decode
// (the sentences of the steps' tensor arrays).
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

struct BeamSearchParam : ParamBase {
  const TensorZent* pre_ids{nullptr};
  const TensorZent* pre_scores{nullptr};
  const TensorZent* ids{nullptr};
  const TensorZent* scores{nullptr};
  TensorZent* selected_ids{nullptr};
  TensorZent* selected_scores{nullptr};
  TensorZent* parent_idx{nullptr};
  // The scalars are always read from the model.
  int32_t level{0};
  int32_t beam_size{0};
  int32_t end_id{0};
  bool is_accumulated{false};
};

struct BeamSearchDecodeParam : ParamBase {
  TensorArray* ids{nullptr};
  TensorArray* scores{nullptr};
  TensorZent* sentence_ids{nullptr};
  TensorZent* sentence_scores{nullptr};
  // The scalars are always read from the model.
  int32_t beam_size{0};
  int32_t end_id{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
