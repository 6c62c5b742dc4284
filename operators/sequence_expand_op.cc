/*
 * Works out how many rows Out needs when groups of X are repeated by the sequence lengths found in
 * one LoD level of Y. AttachImpl stores the tensors and ref_level, and CheckShape rejects levels
 * that do not exist or do not pair with X. InferShapeImpl checks again with fatal tests, then sums
 * the repeated group sizes.
 */
#include "operators/sequence_expand_op.h"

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

bool SequenceExpandOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.ref_level = Attr<int32_t>(op_desc, "ref_level");
  return true;
}

bool SequenceExpandOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  const LoD& x_lod = param_.X->lod();
  const LoD& y_lod = param_.Y->lod();
  // A local copy, so param_ keeps its -1 and InferShapeImpl resolves the level by itself.
  int ref_level = param_.ref_level;
  CHECK_OR_FALSE(x_lod.size() <= 1);
  CHECK_OR_FALSE(y_lod.size() > 0);
  // Has to pass before y_lod is indexed below. A Y with two levels accepts 0, 1 and -1, where -1
  // stands for the last level and becomes 1.
  CHECK_OR_FALSE(ref_level == -1 ||
                 (ref_level >= 0 && ref_level < static_cast<int>(y_lod.size())));
  if (ref_level == -1) ref_level = static_cast<int>(y_lod.size()) - 1;
  if (!x_lod.empty()) CHECK_EQ_OR_FALSE(x_lod[0].size(), y_lod[ref_level].size());
  return true;
}

bool SequenceExpandOp::InferShapeImpl() const {
  // Sizes are taken from the LoDs only once they are well formed and pair
  // up, which is checked here where they are read.
  const TensorZent& x = *param_.X;
  const LoD& x_lod = x.lod();
  const LoD& y_lod = param_.Y->lod();
  CHECK(!x.dims().empty()) << "sequence_expand: X has rank 0";
  CHECK_LE(x_lod.size(), 1u) << "sequence_expand: X has more than one LoD level";
  CHECK(!y_lod.empty()) << "sequence_expand: Y has no LoD";
  CHECK(param_.ref_level == -1 ||
        (param_.ref_level >= 0 && static_cast<size_t>(param_.ref_level) < y_lod.size()))
      << "sequence_expand: ref_level " << param_.ref_level << " of a Y of " << y_lod.size()
      << " LoD levels";
  // X's offsets must cover its rows exactly, while Y may have rows beyond its last offset.
  CheckLoD(x_lod, x.dims()[0], LoDRows::kExact, "X");
  const int64_t y_rows = param_.Y->dims().empty() ? 0 : param_.Y->dims()[0];
  CheckLoD(y_lod, y_rows, LoDRows::kAtMost, "Y");
  const size_t level =
      param_.ref_level == -1 ? y_lod.size() - 1 : static_cast<size_t>(param_.ref_level);
  const std::vector<uint64_t> offsets = y_lod[level];
  DDim out_dims = x.dims();
  // With fewer than two offsets there is no sequence to repeat by, and Out keeps the dimensions of
  // X.
  if (offsets.size() >= 2) {
    const size_t seqs = offsets.size() - 1;
    if (x_lod.empty()) {
      CHECK_EQ(static_cast<uint64_t>(x.dims()[0]), seqs)
          << "sequence_expand: X rows do not match the sequences of Y's level " << level;
    } else {
      CHECK_EQ(x_lod[0].size(), offsets.size())
          << "sequence_expand: X's LoD does not match Y's level " << level;
    }
    int64_t rows = 0;
    for (size_t i = 0; i < seqs; ++i) {
      const auto repeat = static_cast<int64_t>(offsets[i + 1] - offsets[i]);
      // A group is one sequence of X, or one row when X has no LoD. Group offsets {0, 2, 3} with Y
      // offsets {0, 2, 5} give 2 * 2 + 3 * 1 = 7 rows; two plain rows give 2 + 3 = 5.
      const int64_t group = x_lod.empty() ? 1 : static_cast<int64_t>(x_lod[0][i + 1] - x_lod[0][i]);
      // The limit is divided instead of multiplying first, so the test itself cannot overflow. An
      // empty group adds no rows and is let through before the division by zero.
      CHECK(group == 0 || repeat <= (std::numeric_limits<int64_t>::max() - rows) / group)
          << "sequence_expand: the output row count overflows";
      rows += repeat * group;
    }
    out_dims[0] = rows;
  }
  param_.Out->Resize(out_dims);
  param_.Out->set_lod(x_lod);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_expand_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceExpandOp>("sequence_expand");
}
