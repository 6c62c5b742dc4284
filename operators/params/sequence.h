// Parameter records of the operators over LoD sequences: expansion,
// padding, masking, reshaping, reversal, pooling and sequence convolution.
// (sequence_softmax's record is in softmax.h, sequence_reverse_embedding
// fills LookupTableParam of lookup_table.h.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// sequence_expand: each row group of X (a single row without LoD) repeated
// as many times as the sequences of Y's level ref_level (-1: the last) say.
struct SequenceExpandParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  int32_t ref_level{-1};
};

// sequence_unpad: the padded batch X [sequences, padded length, ...] packed
// back by Length (one length per sequence).
struct SequenceUnpadParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Length{nullptr};
  TensorZent* Out{nullptr};
};

// sequence_pad: the LoD batch X padded to [sequences, padded_length, step]
// (-1: the longest sequence) with PadValue (one element or one step).
struct SequencePadParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* PadValue{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* Length{nullptr};
  int32_t padded_length{-1};
};

// sequence_mask: Y[i, j] = X[i] > j for j below maxlen (MaxLenTensor's
// value when bound; negative: the largest X), of the type out_dtype codes.
struct SequenceMaskParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* MaxLenTensor{nullptr};
  TensorZent* Y{nullptr};
  int32_t maxlen{-1};
  int32_t out_dtype{0};
};

// sequence_expand_as: row i of x repeated for every row of sequence i of y.
struct SequenceExpandAsParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* y{nullptr};
  TensorZent* out{nullptr};
};

// sequence_reshape: x [N, W] viewed as rows of new_dim elements.
struct SequenceReshapeParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  int32_t new_dim{0};
};

// sequence_reverse: the rows of each sequence of X in reverse order.
struct SequenceReverseParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// sequence_pool: one row per sequence of X's last LoD level. MaxIndex (the
// row of each MAX or MIN element) is bound only when the model names it.
struct SequencePoolParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* MaxIndex{nullptr};
  std::string pool_type{"AVERAGE"};
  float pad_value{0.f};
};

// sequence_conv: row t of Out is the window of contextLength rows of its
// sequence from t + contextStart (zeros outside) times Filter.
struct SequenceConvParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Filter{nullptr};
  TensorZent* Out{nullptr};
  int32_t contextStart{0};
  int32_t contextStride{1};
  int32_t contextLength{0};
};

// sequence_pool_concat: each input pooled by its pool_type, the pooled
// rows side by side.
struct SequencePoolConcatParam : ParamBase {
  std::vector<TensorZent*> X;
  TensorZent* Out{nullptr};
  std::vector<std::string> pool_type;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
