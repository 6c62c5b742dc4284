// Parameter records of the sequence decoders: crf_decoding (Viterbi paths
// of a linear-chain CRF) and ctc_align (CTC outputs without blanks and
// repeats).
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

struct CrfDecodingParam : ParamBase {
  const TensorZent* emission{nullptr};    // [T, D] with a LoD, or [N, S, D] with length
  const TensorZent* transition{nullptr};  // [D + 2, D]: start, end, then tag to tag
  const TensorZent* label{nullptr};
  const TensorZent* length{nullptr};
  TensorZent* viterbi_path{nullptr};
};

struct CtcAlignParam : ParamBase {
  const TensorZent* input{nullptr};
  const TensorZent* input_length{nullptr};
  TensorZent* output{nullptr};
  TensorZent* output_length{nullptr};
  int32_t blank{0};
  bool merge_repeated{true};
  int32_t padding_value{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
