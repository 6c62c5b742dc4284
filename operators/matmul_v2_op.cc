/*
 * Binds two operands and their product under the attribute names of the second matmul version and
 * infers the output dims. CheckShape tests the contracted extents case by case. InferShapeImpl
 * avoids such cases: it widens a vector operand to a matrix, applies one rule, and leaves the
 * added extent out of the result.
 */
#include "operators/matmul_v2_op.h"

#include <vector>

#include "operators/matrix_contraction.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool MatMulV2OpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // The three lists are tested for a name before any lookup.
  FirstInputName(op_desc, "X");
  FirstInputName(op_desc, "Y");
  FirstOutputName(op_desc, "Out");
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.transpose_X = Attr<bool>(op_desc, "trans_x");
  param_.transpose_Y = Attr<bool>(op_desc, "trans_y");
  // Here alpha is optional, while matmul requires it.
  OptionalAttr(op_desc, "alpha", &param_.alpha);
  watched_inputs_.push_back(param_.X);
  watched_inputs_.push_back(param_.Y);
  watched_outputs_.push_back(param_.Out);
  ReadInt8Block(op_desc, {"X0_scale", "Y0_scale", "Out0_scale"}, &param_);
  return true;
}

namespace {

void CheckNoRankZero(const DDim& x_dims, const DDim& y_dims) {
  // InferShapeImpl reads the last two extents after widening rank 1 to rank 2. A rank-0 operand
  // would stay empty and be indexed out of range, so it is stopped here.
  CHECK(!x_dims.empty() && !y_dims.empty())
      << "a rank-0 operand: not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
}

}  // namespace

// The expressions are spelled out in each CHECK_EQ: their text is the line.
bool MatMulV2OpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  const size_t rx = x_dims.size();
  const size_t ry = y_dims.size();
  const bool tx = param_.transpose_X;
  const bool ty = param_.transpose_Y;
  CheckNoRankZero(x_dims, y_dims);
  if (rx >= 2 && ry >= 2) {
    CheckMatrixContraction(x_dims, y_dims, tx, ty);
  } else if (rx >= 3 && ry == 1 && tx) {
    // Transposing X moves the contracted extent from the last place to the one before it: X [2, 4,
    // 3] with Y [4] passes.
    CHECK_EQ(x_dims[x_dims.size() - 2], y_dims[0])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (rx >= 3 && ry == 1) {
    CHECK_EQ(x_dims[x_dims.size() - 1], y_dims[0])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (rx == 1 && ry == 1) {
    // Transposing a vector changes nothing, so the flags play no part for two vectors.
    CHECK_EQ(x_dims[0], y_dims[0])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (rx == 1 && ry >= 3 && ty) {
    // For a vector X the contracted extent of Y is normally the second to last, and the last one
    // when Y is transposed.
    CHECK_EQ(x_dims[0], y_dims[y_dims.size() - 1])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  } else if (rx == 1 && ry >= 3) {
    CHECK_EQ(x_dims[0], y_dims[y_dims.size() - 2])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  }
  return true;
}

bool MatMulV2OpZent::InferShapeImpl() const {
  std::vector<int64_t> dim_x = param_.X->dims().Vectorize();
  std::vector<int64_t> dim_y = param_.Y->dims().Vectorize();
  // The flags are recorded before the inserts below, which make both sizes at least 2 and would
  // hide which operand was a vector.
  const bool x_widened = dim_x.size() == 1;
  const bool y_widened = dim_y.size() == 1;
  // A vector X becomes a row and a vector Y a column: [4] turns into [1, 4] or [4, 1].
  if (x_widened) dim_x.insert(dim_x.begin(), 1);
  if (y_widened) dim_y.push_back(1);
  const size_t nx = dim_x.size();
  const size_t ny = dim_y.size();
  // For a widened operand this value may be the contracted extent when its flag is set, but it is
  // then never pushed to the output.
  const int64_t m = param_.transpose_X ? dim_x[nx - 1] : dim_x[nx - 2];
  const int64_t n = param_.transpose_Y ? dim_y[ny - 2] : dim_y[ny - 1];
  // On equal ranks X supplies the batch extents.
  const std::vector<int64_t>& batch = nx < ny ? dim_y : dim_x;
  std::vector<int64_t> out(batch.begin(), batch.end() - 2);
  // X [2, 3, 4] with Y [4] has batch [2], pushes 3 and skips the column, giving [2, 3]. X [4] with
  // Y [2, 4, 5] skips the row and gives [2, 5].
  if (!x_widened) out.push_back(m);
  if (!y_widened) out.push_back(n);
  // Two vectors push neither extent, so this makes the dot product a one-element tensor instead of
  // rank 0.
  if (x_widened && y_widened) out.push_back(1);
  param_.Out->Resize(DDim(std::move(out)));
  return true;
}

MORVIK_REGISTER_OPERATORS(matmul_v2_op) { RegisterOperator<MatMulV2OpZent>("matmul_v2"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
