/*
 * Computes the padded shape of a batch of sequences with different lengths. CheckShape tests just
 * that the four tensors are bound; the checks on rank, pad value, LoD and sizes are in
 * InferShapeImpl and are fatal. That method finds the longest sequence from the offsets, settles
 * the padded length, then resizes both Out and Length.
 */
#include "operators/sequence_pad_op.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/lod_check.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequencePadOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.PadValue = BindInput(op_desc, scope, "PadValue", kVarLabel);
  param_.Length = BindOutput(op_desc, scope, "Length", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.padded_length = Attr<int32_t>(op_desc, "padded_length");
  return true;
}

bool SequencePadOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.PadValue);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.Length);
  return true;
}

bool SequencePadOp::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  CHECK_GE(x_dims.size(), 2)
      << "The rank of SequencePad OP Input(x) can't be less than 2. But the rank we received is "
      << x_dims.size();
  // The step is the shape of one row of X. The rank check above leaves it at least one dimension.
  const DDim time_step_dims = x_dims.Slice(1, x_dims.size());
  const DDim& pad_value_dims = param_.PadValue->dims();
  // For X of [5, 4] the pad value may be of shape [1], one value for all positions, or [4], a full
  // row.
  CHECK_EQ((pad_value_dims == DDim({1})) || (pad_value_dims == time_step_dims), true)
      << "The SequencePad OP Input(PadValue) must be a scalar or a tensor whiose shape equals to "
         "time steps in sequences";
  const LoD& x_lod = param_.X->lod();
  CHECK_EQ(x_lod.empty(), false) << "The SequencePad OP Input(X) must hold lod info.";
  const std::vector<uint64_t>& x_lod_0 = x_lod[0];
  // Two offsets are the least that describe one sequence, so seq_num below is at least 1.
  CHECK_GE(x_lod_0.size(), 2) << "The size of SequencePadOp Input(X)'s lod info can't be less "
                                 "than 2. But the size we received is "
                              << x_lod_0.size();
  CHECK_EQ(x_dims[0], static_cast<int64_t>(x_lod_0.back()))
      << "The SequencePadOp Input(X)'s lod info mismatches the actual tensor shape. The 1st "
         "dimension of Input(X)'s lod info is "
      << x_lod_0.back() << ", the 1st dimension of actual tensor shape is " << x_dims[0];
  // The lengths below are taken from the offsets: they must be well formed.
  CheckLoD(x_lod, x_dims[0], LoDRows::kExact, "X");
  // Tested before the cast, which would otherwise cut a larger count down to 32 bits.
  CHECK_LE(x_lod_0.size() - 1, static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      << "sequence_pad: too many sequences";
  const auto seq_num = static_cast<int32_t>(x_lod_0.size() - 1);
  int32_t max_seq_len = 0;
  for (int32_t i = 0; i < seq_num; ++i) {
    // The subtraction is unsigned, so a decreasing pair of offsets would wrap to a huge length;
    // the LoD check above has to run first.
    const uint64_t len = x_lod_0[i + 1] - x_lod_0[i];
    CHECK_LE(len, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        << "sequence_pad: a sequence of " << len << " rows";
    max_seq_len = std::max(max_seq_len, static_cast<int32_t>(len));
  }
  int32_t real_padded_length = param_.padded_length;
  // A padded_length of -1 means the longest sequence. Offsets {0, 2, 5} hold lengths 2 and 3, so
  // -1 gives 3, a value of 6 stays 6, and 2 is fatal. Other negative values fail too, as
  // max_seq_len is at least 0.
  if (real_padded_length == -1) {
    real_padded_length = max_seq_len;
  } else {
    CHECK_GE(real_padded_length, max_seq_len)
        << "The SequencePadOp Attr(padded_length) should be greater than or equal to the length "
           "of the longest original sequence. But the padded_length we received is "
        << real_padded_length << ", the length of the longest original sequence is "
        << max_seq_len;
  }
  std::vector<int64_t> out_dims = {seq_num, real_padded_length};
  // Widened before the multiplication, since the product of two 32-bit values may need 64 bits.
  int64_t count = int64_t{seq_num} * real_padded_length;
  for (size_t i = 0; i < time_step_dims.size(); ++i) {
    const int64_t d = time_step_dims[i];
    // A zero dimension skips the division and makes the count 0. Dividing the limit tests the
    // product before it is formed.
    CHECK(d == 0 || count <= std::numeric_limits<int64_t>::max() / d)
        << "sequence_pad: the element count of Out overflows";
    count *= d;
    out_dims.push_back(d);
  }
  // X of [5, 4] with offsets {0, 2, 5} and a padded length of 3 gives Out [2, 3, 4] and Length
  // [2].
  param_.Out->Resize(out_dims);
  param_.Length->Resize({seq_num});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_pad_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequencePadOp>("sequence_pad");
}
