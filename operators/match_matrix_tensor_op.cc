// No kernel of this library runs it.
#include "operators/match_matrix_tensor_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The sizes are 32-bit values: every step must fit, or the model is refused.
int64_t Fits32(int64_t v, const char* what) {
  // The value is handed back unchanged when it fits, so that calls can be nested inside a larger
  // expression.
  CHECK(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      << "match_matrix_tensor: " << what << " " << v << " does not fit 32 bits";
  return v;
}

int64_t Offset(uint64_t offset) {
  // The test comes before the cast, while the value is still unsigned. Offsets that pass lie
  // between 0 and the 32-bit maximum, so the difference of two of them cannot overflow.
  CHECK_LE(offset, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      << "match_matrix_tensor: a LoD offset does not fit 32 bits";
  return static_cast<int64_t>(offset);
}

}  // namespace

bool MatchMatrixTensorOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.y);
  CHECK_OR_FALSE(param_.w);
  CHECK_OR_FALSE(param_.out);
  CHECK_OR_FALSE(param_.tmp);
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  const DDim& w_dims = param_.w->dims();
  const int32_t dim_t = param_.dim_t;
  CHECK_OR_FALSE(x_dims.size() == 2);
  CHECK_OR_FALSE(y_dims.size() == 2);
  CHECK_OR_FALSE(w_dims.size() == 3);
  // The weight is [width of X, dim_t, width of Y], so its outer extents must meet the two inputs
  // and its middle one the attribute.
  CHECK_OR_FALSE(x_dims[1] == w_dims[0] && y_dims[1] == w_dims[2] && w_dims[1] == dim_t);
  return true;
}

bool MatchMatrixTensorOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  const LoD& x_lod = param_.x->lod();
  CHECK_OR_FALSE(!x_lod.empty());
  const std::vector<uint64_t>& x_lod_0 = x_lod[0];
  // Two offsets delimit one sequence, so a shorter list describes none.
  CHECK_OR_FALSE(x_lod_0.size() >= 2);
  // The last offset is the end of the last sequence and has to equal the row count.
  CHECK_OR_FALSE(x_dims[0] == x_lod_0.back());
  const LoD& y_lod = param_.y->lod();
  CHECK_OR_FALSE(!y_lod.empty());
  const std::vector<uint64_t>& y_lod_0 = y_lod[0];
  CHECK_OR_FALSE(y_lod_0.size() >= 2);
  CHECK_OR_FALSE(y_dims[0] == y_lod_0.back());
  // Sequence i of X is matched with sequence i of Y, so both need the same number of sequences.
  CHECK_OR_FALSE(x_lod_0.size() == y_lod_0.size());
  int64_t total = 0;
  // Sums, over the pairs, the product of their lengths. Offsets {0, 2, 5} for X and {0, 3, 4} for
  // Y give 2 * 3 + 3 * 1 = 9, and with dim_t 3 the output has 27 rows.
  for (size_t i = 1; i < x_lod_0.size(); ++i) {
    const int64_t x_len = Fits32(Offset(x_lod_0[i]) - Offset(x_lod_0[i - 1]), "a length");
    const int64_t y_len = Fits32(Offset(y_lod_0[i]) - Offset(y_lod_0[i - 1]), "a length");
    // Both lengths fit 32 bits, so their 64-bit product cannot overflow before it is tested.
    total = Fits32(total + Fits32(y_len * x_len, "a sequence product"), "the total");
  }
  param_.out->Resize({Fits32(int64_t{param_.dim_t} * total, "the output rows"), 1});
  const int64_t x_rows = Fits32(x_dims[0], "the rows of X");
  const int64_t x_width = Fits32(x_dims[1], "the width of X");
  // The first product is tested before the second multiplication, which keeps that one within 64
  // bits. With dim_t 3 and X [5, 8] the result is 3 * 5 * 8 = 120.
  const int64_t tmp = Fits32(Fits32(int64_t{param_.dim_t} * x_rows, "dim_t times rows") * x_width,
                             "the intermediate size");
  param_.tmp->Resize({tmp, 1});
  return true;
}

bool MatchMatrixTensorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.w = BindInput(op_desc, scope, "W", kVarLabel);
  param_.y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.tmp = BindOutput(op_desc, scope, "Tmp", kVarLabel);
  param_.dim_t = Attr<int32_t>(op_desc, "dim_t");
  OptionalAttr(op_desc, "fuse_relu", &param_.fuse_relu);
  return true;
}

MORVIK_REGISTER_OPERATORS(match_matrix_tensor_op) {
  RegisterOperator<MatchMatrixTensorOpZent>("match_matrix_tensor");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
