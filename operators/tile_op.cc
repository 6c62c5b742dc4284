/*
 * Infers the output shape of tile by multiplying the extents of X by their repeat counts.
 * AttachImpl binds one source for the counts, and ReadTargetList reads that source at every
 * inference, so counts held in tensors may change between runs. The two lists are brought to one
 * length and multiplied entry by entry, with -1 standing for an extent that stays open.
 */
#include "operators/tile_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/target_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TileOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  return true;
}

bool TileOp::InferShapeImpl() const {
  std::vector<int> repeat_times =
      ReadTargetList(param_.RepeatTimes, param_.repeat_times_tensor, param_.repeat_times,
                     "RepeatTimes", "repeat_times_tensor");
  const std::vector<int64_t> x_dims = param_.X->dims().data();
  // Without any counts each axis gets -1, which leaves its output extent open.
  if (repeat_times.empty()) repeat_times.assign(x_dims.size(), -1);
  CHECK_GE(x_dims.size(), 1) << "The rank of the input 'x' for tile op "
                             << "must be positive integers, but the value received is "
                             << x_dims.size();
  CHECK_LE(x_dims.size(), 6) << "The rank of the input 'x' for tile op "
                             << "must not be greater than 6, but the value received is "
                             << x_dims.size();
  CHECK_LE(repeat_times.size(), 6)
      << "The size of the shape of input 'repeat_times' for tile op "
      << "must not be greater than 6, but the value received is " << repeat_times.size();
  CHECK_GE(repeat_times.size(), 1)
      << "The size of the shape of input 'repeat_times' for tile op "
      << "must be positive integers, but the value received is " << repeat_times.size();
  // Align at the ends, padding the shorter list with -1 (open extents).
  std::vector<int64_t> in = x_dims;
  // Counts of [2] for an X of [3, 4] become [-1, 2], and the result is [-1, 8].
  if (in.size() > repeat_times.size()) {
    repeat_times.insert(repeat_times.begin(), in.size() - repeat_times.size(), -1);
  } else {
    in.insert(in.begin(), repeat_times.size() - in.size(), -1);
  }
  std::vector<int64_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Open entries are taken out first: a count of -1 would fail the check for positive counts,
    // and an extent of -1 must not be multiplied.
    if (in[i] == -1 || repeat_times[i] == -1) {
      out[i] = -1;
      continue;
    }
    CHECK_GT(repeat_times[i], 0) << "Every element of the input 'repeat_times' for tile op must be "
                                 << "greater than 1, but the value given is ";
    // The builtin stores the product in out[i] and returns true on overflow, so this check is also
    // the assignment.
    CHECK(!__builtin_mul_overflow(in[i], static_cast<int64_t>(repeat_times[i]), &out[i]))
        << "the tiled extent " << in[i] << " x " << repeat_times[i] << " overflows";
  }
  param_.Out->Resize(out);
  // The LoD divides the rows of axis 0, so it is passed on only if their number is unchanged.
  // x_dims is a copy, so the comparison still sees the old extent when Out is X.
  if (out[0] == x_dims[0] && param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

bool TileOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  const std::vector<std::string> repeat_times = op_desc.Input("RepeatTimes");
  const std::vector<std::string> repeat_times_tensor = op_desc.Input("repeat_times_tensor");
  // The first source listed wins, in the order in which ReadTargetList looks: whole tensor, list,
  // attribute.
  if (!repeat_times.empty()) {
    param_.RepeatTimes = BindInput(op_desc, scope, "RepeatTimes");
  } else if (!repeat_times_tensor.empty()) {
    param_.repeat_times_tensor = BindInputList(op_desc, scope, "repeat_times_tensor", kVarLabel);
  } else {
    OptionalAttr(op_desc, "repeat_times", &param_.repeat_times);
  }
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

MORVIK_REGISTER_OPERATORS(tile_op) { RegisterOperator<TileOp>("tile"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
